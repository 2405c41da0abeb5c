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
  },
})
