import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { connectionReach, crossAreaImports, edgeText, webImportsBeyond, type SharedModule } from './testing/areaLayers'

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

// What the stand-in shares with the web client: the wire (the typed-object
// codec, the message codes and the records both sides send), the one
// toolkit of date and money texts, and a few formats that are not checks.
// Every check and working of the service is its own code beside these.
const SHARED_WITH_WEB: readonly SharedModule[] = [
  { path: 'web/foundation/sfs/', why: 'the typed-object codec' },
  { path: 'web/foundation/messageCodes.ts', why: 'the message codes' },
  { path: 'web/foundation/business/types.ts', why: 'module types and store operations as the wire numbers them' },
  { path: 'web/foundation/business/dataRequest.ts', why: 'the range request record' },
  { path: 'web/foundation/records/', why: 'the foundation\'s wire records and their field readers' },
  { path: 'web/pos/core/records/', why: 'the point of sale\'s wire records' },
  { path: 'web/payments/records.ts', why: 'the payments wire records' },
  { path: 'web/payments/enums.ts', why: 'payment statuses, modes and subtypes as the wire numbers them' },
  { path: 'web/rentals/records.ts', why: 'the rentals wire records' },
  { path: 'web/utility/records.ts', why: 'the water utility\'s wire records' },
  { path: 'web/operations/carwash/records.ts', why: 'the car wash\'s wire records' },
  { path: 'web/operations/payroll/records.ts', why: 'the payroll wire records' },
  { path: 'web/operations/expenses/records.ts', why: 'the expenses wire records' },
  { path: 'web/admin/assistant/records.ts', why: 'the assistant\'s wire records' },
  { path: 'web/pos/core/receipts/receiptData.ts', why: 'the receipt document the service sends to print', typeOnly: true },
  { path: 'web/foundation/format/', why: 'the one toolkit of date, money and upload path texts', except: ['web/foundation/format/textLimits.ts'] },
  { path: 'web/foundation/camera/webp.ts', why: 'the WebP image codec the demo pictures are written with' },
  { path: 'web/build-plugins.ts', why: 'the version the web build is stamped with' },
]

describe('the stand-in takes from the web client only what both sides share', () => {
  it('holds for the stand-in', () => {
    expect(webImportsBeyond(REPO, SHARED_WITH_WEB).map(edgeText)).toEqual([])
  })

  describe('on a planted stand-in', () => {
    let root: string
    beforeEach(() => {
      root = mkdtempSync(join(tmpdir(), 'web-imports-'))
    })
    afterEach(() => rmSync(root, { recursive: true, force: true }))

    it('finds a check, a page\'s logic, a form\'s limits and a value taken from a type-only module, and only those', () => {
      const files: Record<string, string> = {
        'web/foundation/sfs/index.ts': 'export class SFSObject {}\n',
        'web/foundation/format/date.ts': 'export const formatDateTime = 1\n',
        'web/foundation/format/textLimits.ts': 'export const NAME_MAX = 100\n',
        'web/pos/core/records/index.ts': 'export class PosTicket {}\n',
        'web/pos/core/receipts/receiptData.ts': 'export interface ReceiptData { total: number }\nexport const EMPTY = {}\n',
        'web/pos/backoffice/posSettingsForm.ts': 'export const checkSave = 1\n',
        'web/rentals/tenants/statement.ts': 'export const tenantStatementRows = 1\n',
        'web/testing/until.ts': 'export const until = 1\n',
        // reaching into the client: a check, page logic (by a deeper path and by a re-export), limits, a value of a type-only module
        'peer/areas/pos/settings.ts': "import { checkSave } from '../../../web/pos/backoffice/posSettingsForm'\nexport const s = checkSave\n",
        'peer/areas/rentals/ledger.ts': "\nexport { tenantStatementRows } from '../../../web/rentals/tenants/statement'\n",
        'peer/limits.ts': "import { NAME_MAX } from '../web/foundation/format/textLimits'\nexport const n = NAME_MAX\n",
        'peer/areas/pos/receipts.ts': "import { EMPTY } from '../../../web/pos/core/receipts/receiptData'\nexport const e = EMPTY\n",
        // allowed: the codec, the records, the date texts, a type of the receipt document
        'peer/areas/pos/sales.ts':
          "import { SFSObject } from '../../../web/foundation/sfs/index'\nimport { PosTicket } from '../../../web/pos/core/records/index'\nimport { formatDateTime } from '../../../web/foundation/format/date'\nimport type { ReceiptData } from '../../../web/pos/core/receipts/receiptData'\nexport const x: [unknown, unknown, unknown, ReceiptData | null] = [SFSObject, PosTicket, formatDateTime, null]\n",
        // tests and test support may use the client's modules
        'peer/areas/pos/settings.test.ts': "import { checkSave } from '../../../web/pos/backoffice/posSettingsForm'\nvoid checkSave\n",
        'peer/testing/testPeer.ts': "import { until } from '../../web/testing/until'\nvoid until\n",
      }
      for (const [rel, text] of Object.entries(files)) {
        mkdirSync(dirname(join(root, rel)), { recursive: true })
        writeFileSync(join(root, rel), text)
      }
      const found = webImportsBeyond(root, SHARED_WITH_WEB).map((e) => [e.from, e.line, e.to])
      expect(found.sort()).toEqual([
        ['peer/areas/pos/receipts.ts', 1, 'web/pos/core/receipts/receiptData.ts'],
        ['peer/areas/pos/settings.ts', 1, 'web/pos/backoffice/posSettingsForm.ts'],
        ['peer/areas/rentals/ledger.ts', 2, 'web/rentals/tenants/statement.ts'],
        ['peer/limits.ts', 1, 'web/foundation/format/textLimits.ts'],
      ])
    })
  })
})

describe('the stand-in never loads the client\'s connection, not even through a shared module', () => {
  // reads every client module the stand-in loads: give a loaded machine time
  it('holds for the stand-in', () => {
    expect(connectionReach(REPO).map((chain) => chain.join(' -> '))).toEqual([])
  }, 120_000)

  describe('on a planted stand-in', () => {
    let root: string
    beforeEach(() => {
      root = mkdtempSync(join(tmpdir(), 'connection-reach-'))
    })
    afterEach(() => rmSync(root, { recursive: true, force: true }))

    it('follows runtime imports through any number of client modules to the socket\'s folder or a naming of the service host, and only those', () => {
      const files: Record<string, string> = {
        'web/foundation/comm/socketAddress.ts': "export const SERVICE_HOST = 'api.example.test'\n",
        'web/foundation/comm/businessCode.ts': "export const BUSINESS_CODE_KEY = 'code'\n",
        'web/foundation/comm/commState.ts': 'export interface CommState { up: boolean }\nexport const state = {}\n',
        // a format that reaches the connection, directly and through the format index
        'web/foundation/format/media.ts':
          "import { BUSINESS_CODE_KEY } from '../comm/businessCode'\nimport { SERVICE_HOST } from '../comm/socketAddress'\nexport const at = [BUSINESS_CODE_KEY, SERVICE_HOST]\n",
        'web/foundation/format/index.ts': "export * from './media'\nexport * from './date'\n",
        'web/foundation/records/ticket.ts': "import { at } from '../format/index'\nexport const t = at\n",
        'web/foundation/format/code.ts': "import { BUSINESS_CODE_KEY } from '../comm/businessCode'\nexport const k = BUSINESS_CODE_KEY\n",
        // a module outside the socket's folder that reads the service host itself
        'web/foundation/boot/host.ts': 'export const host = import.meta.env.VITE_SERVICE_HOST\n',
        'web/foundation/format/address.ts': "import { host } from '../boot/host'\nexport const a = host\n",
        // loads nothing of the connection: a type-only import, and the host named only in a comment and a text
        'web/foundation/format/date.ts': "import type { CommState } from '../comm/commState'\nexport type D = CommState\nexport const d = 1\n",
        'web/foundation/format/uploadPaths.ts': "// not the SERVICE_HOST\nexport const p = 'SERVICE_HOST'\n",
        // the stand-in: by a shared format, by a record three steps away, by a lazy import, by a format reading the business code
        'peer/areas/operations/carwash.ts': "import { at } from '../../../web/foundation/format/media'\nimport { p } from '../../../web/foundation/format/uploadPaths'\nexport const c = [at, p]\n",
        'peer/areas/pos/sales.ts': "import { t } from '../../../web/foundation/records/ticket'\nexport const s = t\n",
        'peer/wire.ts': "export const load = () => import('../web/foundation/format/address')\n",
        'peer/areas/utility/seed.ts':
          "import { d } from '../../../web/foundation/format/date'\nimport { k } from '../../../web/foundation/format/code'\nexport const u = [d, k]\n",
        // tests and test support may load anything
        'peer/areas/pos/sales.test.ts': "import { state } from '../../../web/foundation/comm/commState'\nvoid state\n",
        'peer/testing/testPeer.ts': "import { SERVICE_HOST } from '../../web/foundation/comm/socketAddress'\nvoid SERVICE_HOST\n",
      }
      for (const [rel, text] of Object.entries(files)) {
        mkdirSync(dirname(join(root, rel)), { recursive: true })
        writeFileSync(join(root, rel), text)
      }
      expect(connectionReach(root)).toEqual([
        ['peer/areas/operations/carwash.ts', 'web/foundation/format/media.ts'],
        ['peer/areas/pos/sales.ts', 'web/foundation/records/ticket.ts', 'web/foundation/format/index.ts', 'web/foundation/format/media.ts'],
        ['peer/areas/utility/seed.ts', 'web/foundation/format/code.ts', 'web/foundation/comm/businessCode.ts'],
        ['peer/wire.ts', 'web/foundation/format/address.ts', 'web/foundation/boot/host.ts'],
      ])
    })
  })
})
