import { defineConfig } from 'vitest/config'

process.env.TZ = 'Africa/Nairobi'

// The AppImage as users run it (tools/test-appimage.sh builds it and runs
// these under a display of their own): one file at a time, in order, since
// each step of a file builds on the one before.
export default defineConfig({
  test: {
    include: ['tests/appimage/**/*.test.ts'],
    environment: 'node',
    fileParallelism: false,
    sequence: { concurrent: false },
    testTimeout: 300000,
    hookTimeout: 300000,
  },
})
