// Build steps of the web client beyond compiling it.
import { copyFile, mkdir } from 'node:fs/promises'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import type { Plugin } from 'vite'

/** The web client's own version; package.json is the one place it is kept. */
export const WEB_VERSION: string = JSON.parse(
  readFileSync(new URL('../package.json', import.meta.url), 'utf8'),
).version

/**
 * Stamps the build: `version.json` in the output, and the same time and
 * version compiled into the client as `__BUILD_TIME__` and `__WEB_VERSION__`
 * (it reports them in its version handshake and never reads the file).
 */
export function buildStamp(now: Date = new Date()): Plugin {
  const timestamp = now.toISOString() // UTC with milliseconds
  return {
    name: 'tillro-build-stamp',
    config: () => ({
      define: {
        __WEB_VERSION__: JSON.stringify(WEB_VERSION),
        __BUILD_TIME__: JSON.stringify(timestamp),
      },
    }),
    generateBundle() {
      this.emitFile({
        type: 'asset',
        fileName: 'version.json',
        source: JSON.stringify({ timestamp, version: WEB_VERSION }) + '\n',
      })
    },
  }
}

/** Files served under /app/ too, byte for byte the same as at the root: the
 * host page, and the service worker (one file that reads its scope from where
 * it was loaded). */
export const APP_COPIES: readonly string[] = ['index.html', 'sw.js']

/** Writes the /app/ copies into the build output. */
export async function writeAppCopies(outDir: string): Promise<void> {
  await mkdir(join(outDir, 'app'), { recursive: true })
  for (const file of APP_COPIES) await copyFile(join(outDir, file), join(outDir, 'app', file))
}

/** The host page and the service worker are served under /app/ too. */
export function appHostPage(): Plugin {
  return {
    name: 'tillro-app-host-page',
    configureServer(server) {
      // The development server has no build output: /app/sw.js is the root file.
      server.middlewares.use((req, _res, next) => {
        if (req.url === '/app/sw.js' || req.url?.startsWith('/app/sw.js?')) req.url = req.url.slice('/app'.length)
        next()
      })
    },
    async writeBundle(options) {
      const outDir = options.dir
      if (!outDir) throw new Error('tillro-app-host-page: the build has no output folder')
      await writeAppCopies(outDir)
    },
  }
}
