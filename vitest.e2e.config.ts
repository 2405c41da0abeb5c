import { defineConfig } from 'vitest/config'

process.env.TZ = 'Africa/Nairobi'

// Browser and window tests. A test process keeps its modules and its
// Chromium (tests/e2e/support/chromium.ts) from file to file; each file
// starts its own stand-in service with its own seeded data and its own
// static server on free loopback ports, and opens its pages in browser
// contexts of its own, so files run side by side: two test processes, each
// taking the next file when it is done: two keep both cores of a two-core
// machine busy, where one file at a time left much of it idle. Every test
// waits on conditions rather than pauses, so a file slowed by its neighbour
// only takes longer, within the bounds below. `--maxWorkers=1` runs
// them one at a time. The shared web build is made once before the first
// file starts.
export default defineConfig({
  test: {
    include: ['tests/e2e/**/*.test.ts'],
    environment: 'node',
    globalSetup: ['tests/e2e/support/global-setup.ts'],
    maxWorkers: 2,
    isolate: false,
    testTimeout: 60000,
    hookTimeout: 60000,
    // A poll waits on a condition; its bound only says when to give up, and
    // a busy two-core machine can take seconds to ease a colour or answer.
    expect: { poll: { timeout: 15000 } },
  },
})
