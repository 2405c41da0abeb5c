// Build steps of the web client beyond compiling it.
import { copyFile, mkdir } from 'node:fs/promises'
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { brotliCompressSync, constants as zlibConstants } from 'node:zlib'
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

/** The most the entry script may weigh brotli-compressed, as the shell's embedded copy stores it. */
export const MAIN_SCRIPT_BUDGET_BYTES = 120_000

/** An entry script's size raw and brotli-compressed (quality 11, like the embedded copy). */
export function compressedSize(code: string): { raw: number; brotli: number } {
  const bytes = Buffer.from(code, 'utf8')
  const brotli = brotliCompressSync(bytes, {
    params: { [zlibConstants.BROTLI_PARAM_QUALITY]: 11, [zlibConstants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  }).length
  return { raw: bytes.length, brotli }
}

/** What the budget check reads of a built chunk. */
export interface BuiltChunk {
  type: 'chunk' | 'asset'
  fileName: string
  isEntry?: boolean
  code?: string
}

/** The entry scripts over the budget, each with a line that says by how much; empty when all fit. */
export function overBudget(bundle: Record<string, BuiltChunk>, budget = MAIN_SCRIPT_BUDGET_BYTES): string[] {
  const out: string[] = []
  for (const chunk of Object.values(bundle)) {
    if (chunk.type !== 'chunk' || !chunk.isEntry) continue
    const { raw, brotli } = compressedSize(chunk.code ?? '')
    if (brotli > budget) {
      out.push(
        `${chunk.fileName} is ${brotli} bytes brotli-compressed (${raw} raw), over its budget of ${budget}: ` +
          'load what the first screen does not need with its area (a lazy route, store or component)',
      )
    }
  }
  return out
}

/**
 * Fails the build when the entry script outgrows its budget, so every
 * production build (and so `make test`) holds it. A build under another
 * NODE_ENV (the browser tests' build, made from within the test runner)
 * keeps the framework's development checks and is not what users get.
 */
export function mainScriptBudget(budget = MAIN_SCRIPT_BUDGET_BYTES): Plugin {
  let production = true
  return {
    name: 'tillro-main-script-budget',
    apply: 'build',
    configResolved(config) {
      production = config.isProduction
    },
    generateBundle(_options, bundle) {
      if (!production) return
      const over = overBudget(bundle as unknown as Record<string, BuiltChunk>, budget)
      if (over.length > 0) this.error(over.join('\n'))
    },
  }
}
