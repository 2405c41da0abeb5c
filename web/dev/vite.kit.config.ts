// Builds the kit page on its own, into build/dev-kit, for the screenshot
// test. The app's build (web/vite.config.ts) never includes web/dev/, and
// the development server serves the page at /dev/kit.html.
import { defineConfig, type Plugin } from 'vite'
import vue from '@vitejs/plugin-vue'
import tailwindcss from '@tailwindcss/vite'
import { copyFile } from 'node:fs/promises'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { buildStamp } from '../build-plugins'

const webRoot = fileURLToPath(new URL('..', import.meta.url))
export const KIT_BUILD_DIR = fileURLToPath(new URL('../../build/dev-kit', import.meta.url))

/** The page is also the folder's index, which the test's static server needs. */
function kitAsIndex(): Plugin {
  return {
    name: 'tillro-kit-as-index',
    apply: 'build',
    async writeBundle(options) {
      const outDir = options.dir ?? KIT_BUILD_DIR
      await copyFile(join(outDir, 'dev', 'kit.html'), join(outDir, 'index.html'))
    },
  }
}

export default defineConfig({
  root: webRoot,
  base: '/',
  plugins: [vue(), tailwindcss(), buildStamp(), kitAsIndex()],
  resolve: { alias: { '@': webRoot } },
  build: {
    outDir: KIT_BUILD_DIR,
    emptyOutDir: true,
    copyPublicDir: false,
    rollupOptions: { input: { kit: fileURLToPath(new URL('kit.html', import.meta.url)) } },
  },
})
