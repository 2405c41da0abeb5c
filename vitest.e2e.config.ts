import { defineConfig } from 'vitest/config'

process.env.TZ = 'Africa/Nairobi'

// Browser and window tests: one file at a time, each starting what it needs
// (stand-in service, static server, Chromium) on free loopback ports. The
// files share nothing else but the web build, made once before the first
// file starts; side by side on a busy two-core machine their waits outgrew
// the bounds below, so they stay one at a time.
export default defineConfig({
  test: {
    include: ['tests/e2e/**/*.test.ts'],
    environment: 'node',
    globalSetup: ['tests/e2e/support/global-setup.ts'],
    fileParallelism: false,
    testTimeout: 60000,
    hookTimeout: 60000,
    // A poll waits on a condition; its bound only says when to give up, and
    // a busy two-core machine can take seconds to ease a colour or answer.
    expect: { poll: { timeout: 15000 } },
  },
})
