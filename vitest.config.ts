import { defineConfig } from 'vitest/config'
import vue from '@vitejs/plugin-vue'
import { readdirSync, readFileSync } from 'node:fs'
import { join, relative } from 'node:path'
import { fileURLToPath } from 'node:url'

process.env.TZ = 'Africa/Nairobi'

const ROOT = fileURLToPath(new URL('.', import.meta.url))
/** Every unit test file; the projects below split them. */
export const UNIT_TESTS = ['web/**/*.test.ts', 'peer/**/*.test.ts']

/**
 * What makes a test file need modules of its own: it fills one of the app's
 * registries (areas, module stores, the portal client, ...), sets the active
 * store container, or changes globals or the environment.
 */
const NEEDS_FRESH_MODULES = [/\bregister[A-Z]\w*\(/, /setActivePinia/, /globalThis|vi\.stubGlobal|vi\.stubEnv|process\.env\.\w+\s*=/]
/** A file that runs in a browser-like environment. */
const NEEDS_DOCUMENT = /@vitest-environment/

/** The test files under `dirs` (relative to the root), split by what they need. */
function testFilesByNeed(dirs: string[]): { fresh: string[]; document: string[] } {
  const fresh: string[] = []
  const document: string[] = []
  for (const dir of dirs) {
    for (const e of readdirSync(join(ROOT, dir), { withFileTypes: true, recursive: true })) {
      if (!e.isFile() || !e.name.endsWith('.test.ts')) continue
      const path = join(e.parentPath, e.name)
      const text = readFileSync(path, 'utf8')
      if (NEEDS_FRESH_MODULES.some((p) => p.test(text))) fresh.push(relative(ROOT, path))
      else if (NEEDS_DOCUMENT.test(text)) document.push(relative(ROOT, path))
    }
  }
  return { fresh: fresh.sort(), document: document.sort() }
}

const { fresh, document } = testFilesByNeed(['web', 'peer'])

export default defineConfig({
  plugins: [vue()],
  resolve: { alias: { '@': fileURLToPath(new URL('web', import.meta.url)) } },
  test: {
    environment: 'node',
    testTimeout: 20000,
    pool: 'threads',
    projects: [
      {
        // Most files: each worker keeps its modules from one test file to
        // the next instead of loading and evaluating them afresh for every
        // file, which cost about a third of the suite's time. These files set
        // up what they use in their own hooks (a stand-in per test, a fake
        // clock restored after each), so none relies on fresh modules.
        extends: true,
        test: { name: 'shared', include: UNIT_TESTS, exclude: [...fresh, ...document], isolate: false },
      },
      {
        // Files in a browser-like environment share their workers' modules
        // too (the environment alone costs a second a file to load afresh);
        // the document they share is emptied after each file.
        extends: true,
        test: { name: 'document', include: document, isolate: false, setupFiles: ['web/testing/freshDocument.ts'] },
      },
      {
        extends: true,
        test: { name: 'fresh', include: fresh, isolate: true },
      },
    ],
  },
})
