import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { crossAreaImports, edgeText } from './testing/areaLayers'

const REPO = fileURLToPath(new URL('../', import.meta.url))

// Imports of another area's inner modules that are still allowed, each as
// `importer -> imported`. The list may only shrink: give the other area's
// index what is needed, or move a helper no area owns out of peer/areas/.
const EXCEPTIONS: readonly string[] = []

describe('a stand-in area reaches another only through its index', () => {
  it('holds for the stand-in, beyond the listed exceptions', () => {
    const found = crossAreaImports(REPO).map(edgeText)
    expect(found.filter((e) => !EXCEPTIONS.includes(e))).toEqual([])
    // An exception that no longer occurs is taken off the list, so that it
    // cannot come back unnoticed.
    expect(EXCEPTIONS.filter((e) => !found.includes(e))).toEqual([])
  })

  describe('on a planted stand-in', () => {
    let root: string
    beforeEach(() => {
      root = mkdtempSync(join(tmpdir(), 'area-layers-'))
    })
    afterEach(() => rmSync(root, { recursive: true, force: true }))

    it('finds every import of another area\'s inner module, and only those', () => {
      const files: Record<string, string> = {
        'peer/areas/payments/index.ts': "export { idOf } from './fields'\n",
        'peer/areas/payments/fields.ts': 'export const idOf = 1\n',
        'peer/areas/payments/seed.ts': "import { idOf } from './fields'\nexport const s = idOf\n",
        'peer/areas/portal/index.ts': 'export const p = 1\n',
        'peer/areas/portal/meterPhotos.ts': 'export const PHOTOS = {}\n',
        'peer/areas/area.ts': 'export const installArea = 1\n',
        'peer/media/pictures.ts': 'export const picture = 1\n',
        // reaching in: a value, a type, a re-export, a lazy import, from a test
        'peer/areas/utility/index.ts': "import { PHOTOS } from '../portal/meterPhotos'\nexport const u = PHOTOS\n",
        'peer/areas/utility/rules.ts': "\nimport type { idOf } from '../payments/fields'\nexport type R = typeof idOf\n",
        'peer/areas/operations/carwash.ts': "export * from '../payments/seed'\n",
        'peer/areas/operations/expenses.ts': "export const load = () => import('../payments/fields')\n",
        'peer/areas/rentals/rentals.test.ts': "import { PHOTOS } from '../portal/meterPhotos.js'\nvoid PHOTOS\n",
        // allowed: another area's index (by file or folder), its own modules,
        // the shared area plumbing and helpers outside every area
        'peer/areas/operations/payroll.ts':
          "import { idOf } from '../payments/index'\nimport { p } from '../portal'\nimport { installArea } from '../area'\nimport { picture } from '../../media/pictures'\nimport { s } from './carwash'\nexport const x = [idOf, p, installArea, picture, s]\n",
        // outside every area, the rule does not apply
        'peer/main.ts': "import { s } from './areas/payments/seed'\nvoid s\n",
      }
      for (const [rel, text] of Object.entries(files)) {
        mkdirSync(dirname(join(root, rel)), { recursive: true })
        writeFileSync(join(root, rel), text)
      }
      const found = crossAreaImports(root).map((e) => [e.from, e.line, e.to])
      expect(found.sort()).toEqual([
        ['peer/areas/operations/carwash.ts', 1, 'peer/areas/payments/seed.ts'],
        ['peer/areas/operations/expenses.ts', 1, 'peer/areas/payments/fields.ts'],
        ['peer/areas/rentals/rentals.test.ts', 1, 'peer/areas/portal/meterPhotos.ts'],
        ['peer/areas/utility/index.ts', 1, 'peer/areas/portal/meterPhotos.ts'],
        ['peer/areas/utility/rules.ts', 2, 'peer/areas/payments/fields.ts'],
      ])
    })
  })
})
