import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'
import tailwindcss from '@tailwindcss/vite'
import { fileURLToPath } from 'node:url'
import { appHostPage, buildStamp, mainScriptBudget } from './build-plugins'

const webRoot = fileURLToPath(new URL('.', import.meta.url))

export default defineConfig({
  root: webRoot,
  base: '/',
  plugins: [vue(), tailwindcss(), buildStamp(), appHostPage(), mainScriptBudget()],
  resolve: { alias: { '@': webRoot } },
  build: {
    outDir: fileURLToPath(new URL('../build/web', import.meta.url)),
    emptyOutDir: true,
    assetsDir: 'assets',
    rollupOptions: {
      input: { app: fileURLToPath(new URL('index.html', import.meta.url)) },
      // The kit's parts do nothing when loaded: the entry script carries
      // the ones its own screens use, not every part its index names.
      treeshake: { moduleSideEffects: [{ test: /\/web\/foundation\/kit\/.*\.(vue|ts)$/, sideEffects: false }] },
      output: {
        entryFileNames: 'assets/[name]-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/[name]-[hash][extname]',
      },
    },
  },
  server: { port: 5173, strictPort: true },
})
