import { defineConfig } from 'vitest/config'
import vue from '@vitejs/plugin-vue'
import { fileURLToPath } from 'node:url'

process.env.TZ = 'Africa/Nairobi'

export default defineConfig({
  plugins: [vue()],
  resolve: { alias: { '@': fileURLToPath(new URL('web', import.meta.url)) } },
  test: {
    include: ['web/**/*.test.ts', 'peer/**/*.test.ts'],
    environment: 'node',
    testTimeout: 20000,
  },
})
