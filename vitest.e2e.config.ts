import { defineConfig } from 'vitest/config'

process.env.TZ = 'Africa/Nairobi'

// Browser and window tests. Each file starts what it needs (stand-in
// service, static server, Chromium) on free loopback ports and keeps its
// files in temporary folders and screenshots under names of its own, so
// files run side by side; most of their time is spent waiting on the
// browser, so more files than cores run at once (tools/test-all.sh says how
// many). The shared web build is made once before any file starts.
export default defineConfig({
  test: {
    include: ['tests/e2e/**/*.test.ts'],
    environment: 'node',
    globalSetup: ['tests/e2e/support/global-setup.ts'],
    testTimeout: 60000,
    hookTimeout: 60000,
    // A poll waits on a condition; its bound only says when to give up, and
    // a busy two-core machine can take seconds to ease a colour or answer.
    expect: { poll: { timeout: 15000 } },
  },
})
