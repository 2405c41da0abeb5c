import { defineConfig } from 'vitest/config'

process.env.TZ = 'Africa/Nairobi'

// Browser and window tests: one file at a time, each starting what it needs
// (stand-in service, static server, Chromium) on free loopback ports.
export default defineConfig({
  test: {
    include: ['tests/e2e/**/*.test.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 60000,
    hookTimeout: 60000,
    // A poll waits on a condition; its bound only says when to give up, and
    // a busy two-core machine can take seconds to ease a colour or answer.
    expect: { poll: { timeout: 15000 } },
  },
})
