// Builds the point-of-sale documents page on its own, into
// build/dev-pos-print, for the screenshot test. The app's build
// (web/vite.config.ts) never includes web/dev/, and the development server
// serves the page at /dev/pos-print.html.
import { defineConfig, type Plugin } from 'vite'
import vue from '@vitejs/plugin-vue'
import tailwindcss from '@tailwindcss/vite'
import { copyFile } from 'node:fs/promises'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { buildStamp } from '../build-plugins'

const webRoot = fileURLToPath(new URL('..', import.meta.url))
export const POS_PRINT_BUILD_DIR = fileURLToPath(new URL('../../build/dev-pos-print', import.meta.url))

/** The page is also the folder's index, which the test's static server needs. */
function pageAsIndex(): Plugin {
  return {
    name: 'tillro-pos-print-as-index',
    apply: 'build',
    async writeBundle(options) {
      const outDir = options.dir ?? POS_PRINT_BUILD_DIR
      await copyFile(join(outDir, 'dev', 'pos-print.html'), join(outDir, 'index.html'))
    },
  }
}

export default defineConfig({
  root: webRoot,
  base: '/',
  plugins: [vue(), tailwindcss(), buildStamp(), pageAsIndex()],
  resolve: { alias: { '@': webRoot } },
  build: {
    outDir: POS_PRINT_BUILD_DIR,
    emptyOutDir: true,
    copyPublicDir: false,
    rollupOptions: { input: { posPrint: fileURLToPath(new URL('pos-print.html', import.meta.url)) } },
  },
})
