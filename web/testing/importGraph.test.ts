import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest'
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { crossAreaImports, forbiddenImports, foundationAreaImports, importCircles, isProductionModule } from './importGraph'
import { areaNames, foundationAreaNames } from './importGraph'
import { registerAreaManifests } from '../areas'
import { registeredAreas } from '../foundation/areas/registry'

const REPO = fileURLToPath(new URL('../../', import.meta.url))

let root: string
beforeEach(() => {
  root = mkdtempSync(join(tmpdir(), 'import-graph-'))
})
afterEach(() => rmSync(root, { recursive: true, force: true }))

function tree(files: Record<string, string>): void {
  for (const [rel, text] of Object.entries(files)) {
    mkdirSync(dirname(join(root, rel)), { recursive: true })
    writeFileSync(join(root, rel), text)
  }
}

const vue = (script: string, setup = false) => `<template><p /></template>\n<script${setup ? ' setup' : ''} lang="ts">\n${script}\n</script>\n`

describe('test support stays out of the product', () => {
  // reads every file of the client and the stand-in: give a loaded machine time
  it('no production module of web/ or peer/ imports from web/testing/ or peer/testing/', () => {
    expect(forbiddenImports(REPO).map((e) => `${e.from}:${e.line} imports ${e.specifier}`)).toEqual([])
  }, 120_000)

  it('finds every way a production module can reach test support, and only those', () => {
    tree({
      'web/testing/fakeClock.ts': 'export class FakeClock {}\n',
      'web/testing/fakeShell.ts': "import { FakeClock } from './fakeClock'\nexport const s = new FakeClock()\n",
      'web/foundation/comm/static.ts': "import { FakeClock } from '../../testing/fakeClock'\nexport const c = FakeClock\n",
      'web/foundation/comm/dynamic.ts': "export const load = () => import('../../testing/fakeClock')\n",
      'web/foundation/comm/reexport.ts': "export { FakeClock } from '../../testing/fakeClock'\n",
      'web/foundation/comm/star.ts': "export * from '@/testing/fakeShell'\n",
      'web/foundation/comm/typeOnly.ts': "import type { FakeClock } from '../../testing/fakeClock'\nexport type C = FakeClock\n",
      'web/foundation/comm/Setup.vue': vue("import { s } from '../../testing/fakeShell'\nconst x = s", true),
      'web/foundation/comm/Plain.vue': vue("\nimport { FakeClock } from '@/testing/fakeClock.js'\nexport default { data: () => ({ c: FakeClock }) }"),
      // the stand-in's own test support, before the folder exists
      'peer/areas/pay.ts': "import { helper } from '../testing/standIn'\nexport const h = helper\n",
      // allowed: tests, test support itself, packages, and text that only looks like an import
      'web/foundation/comm/comm.test.ts': "import { FakeClock } from '../../testing/fakeClock'\nvoid FakeClock\n",
      'peer/signIn.test.ts': "import { x } from './testing/standIn'\nvoid x\n",
      'peer/testing/standIn.ts': "import { FakeClock } from '../../web/testing/fakeClock'\nexport const helper = FakeClock\n",
      'web/foundation/comm/clean.ts':
        "import { ref } from 'testing'\n// import { FakeClock } from '../../testing/fakeClock'\nexport const t = \"import '../../testing/fakeClock'\"\nexport const r = ref\n",
    })
    const found = forbiddenImports(root).map((e) => [e.from, e.line, e.to])
    expect(found.sort()).toEqual(
      [
        ['peer/areas/pay.ts', 1, 'peer/testing/standIn.ts'],
        ['web/foundation/comm/Plain.vue', 4, 'web/testing/fakeClock.ts'],
        ['web/foundation/comm/Setup.vue', 3, 'web/testing/fakeShell.ts'],
        ['web/foundation/comm/dynamic.ts', 1, 'web/testing/fakeClock.ts'],
        ['web/foundation/comm/reexport.ts', 1, 'web/testing/fakeClock.ts'],
        ['web/foundation/comm/star.ts', 1, 'web/testing/fakeShell.ts'],
        ['web/foundation/comm/static.ts', 1, 'web/testing/fakeClock.ts'],
        ['web/foundation/comm/typeOnly.ts', 1, 'web/testing/fakeClock.ts'],
      ].sort(),
    )
  })

  it.each([
    ['web/foundation/comm/commState.ts', true],
    ['web/foundation/notifications/NotificationManager.vue', true],
    ['peer/server.ts', true],
    ['web/foundation/comm/comm.test.ts', false],
    ['web/testing/fakeClock.ts', false],
    ['peer/testing/standIn.ts', false],
    ['web/testing/pos/posFixture.ts', false],
    // only the two test-support folders are exempt, not any folder named testing
    ['web/pos/testing/seed.ts', true],
    ['tests/e2e/support/chromium.ts', false],
  ])('%s is a production module: %s', (rel, production) => {
    expect(isProductionModule(rel)).toBe(production)
  })
})

describe('the foundation never imports an area', () => {
  it('no module under web/foundation/ imports an area', () => {
    expect(foundationAreaImports(REPO).map((e) => `${e.from} imports ${e.to}`)).toEqual([])
  }, 120_000)

  it('finds every way the foundation can reach an area, and only those', () => {
    tree({
      'web/pos/core/posStore.ts': 'export const s = 1\n',
      'web/portal/records.ts': 'export type R = number\n',
      'web/areas.ts': 'export const register = () => {}\n',
      'web/foundation/kit/dates.ts': 'export const d = 1\n',
      'web/public/tenant.json': '{}',
      'web/testing/fakeClock.ts': 'export class FakeClock {}\n',
      'web/foundation/a/static.ts': "import { s } from '../../pos/core/posStore'\nexport const x = s\n",
      'web/foundation/a/dynamic.ts': "export const load = () => import('../../pos/core/posStore')\n",
      'web/foundation/a/typeOnly.ts': "import type { R } from '../../portal/records'\nexport type X = R\n",
      'web/foundation/a/Page.vue': vue("import { register } from '../../areas'\nregister()", true),
      // allowed: the foundation itself, static files, tests and test support
      'web/foundation/a/own.ts': "import { d } from '../kit/dates'\nimport t from '../../public/tenant.json'\nexport const x = [d, t]\n",
      'web/foundation/a/fields.ts': "export interface Sale { receipt: number }\nexport const no = (s: Sale) => s.receipt\n",
      'web/foundation/a/a.test.ts': "import { s } from '../../pos/core/posStore'\nvoid s\n",
      'web/testing/support.ts': "import { s } from '../pos/core/posStore'\nexport const y = s\n",
      // an area importing the foundation is the right way round
      'web/pos/core/page.ts': "import { d } from '../../foundation/kit/dates'\nexport const p = d\n",
    })
    expect(foundationAreaImports(root).map((e) => [e.from, e.line, e.to]).sort()).toEqual(
      [
        ['web/foundation/a/Page.vue', 3, 'web/areas.ts'],
        ['web/foundation/a/dynamic.ts', 1, 'web/pos/core/posStore.ts'],
        ['web/foundation/a/static.ts', 1, 'web/pos/core/posStore.ts'],
        ['web/foundation/a/typeOnly.ts', 1, 'web/portal/records.ts'],
      ].sort(),
    )
  })
})

describe('an area reaches another only through its index or its manifest', () => {
  let found: Set<string>
  // reads every file of the client: give a loaded machine time
  beforeAll(() => {
    found = new Set(crossAreaImports(REPO).map((e) => `${e.from} -> ${e.to}`))
  }, 120_000)

  it('no area imports another area\'s internals', () => {
    expect([...found].sort()).toEqual([])
  })

  it('finds every way one area can reach into another, and only those', () => {
    tree({
      'web/payments/index.ts': "export * from './records'\nexport * from './enums'\n",
      'web/payments/area.ts': "export const paybillRoutes = () => []\n",
      'web/payments/records.ts': 'export type Tx = number\n',
      'web/payments/enums.ts': 'export const Bank = 1\n',
      'web/payments/claims/Pay.vue': vue('export default {}'),
      'web/rentals/index.ts': "export * from './state'\n",
      'web/rentals/state.ts': 'export const s = 1\n',
      'web/foundation/kit/dates.ts': 'export const d = 1\n',
      'web/utility/static.ts': "import { Bank } from '../payments/enums'\nexport const b = Bank\n",
      'web/utility/typeOnly.ts': "import type { Tx } from '../payments/records'\nexport type T = Tx\n",
      'web/utility/inlineType.ts': "export type T = import('@/payments/records').Tx\n",
      'web/utility/reexport.ts': "export { Bank } from '../payments/enums'\n",
      'web/utility/dynamic.ts': "export const page = () => import('../payments/claims/Pay.vue')\n",
      'web/utility/View.vue': vue("import { s } from '../rentals/state'\nconst x = s", true),
      // the entrances: the index by folder, by name or by alias, and the manifest
      'web/pos/sale.ts':
        "import { Bank } from '../payments'\nimport type { Tx } from '../payments/index'\nimport { s } from '@/rentals/index.ts'\nexport const x: [number, Tx?, number] = [Bank, undefined, s]\n",
      'web/pos/area.ts': "import { paybillRoutes } from '../payments/area'\nexport const r = paybillRoutes\n",
      // allowed: an area's own internals, the foundation, tests, test support and the entry's registration
      'web/payments/claims/list.ts': "import type { Tx } from '../records'\nimport { d } from '../../foundation/kit/dates'\nexport const l: [Tx?, number] = [undefined, d]\n",
      'web/utility/statement.test.ts': "import { Bank } from '../payments/enums'\nvoid Bank\n",
      'web/testing/seed.ts': "import { Bank } from '../payments/enums'\nexport const b = Bank\n",
      'web/areas.ts': "import { paybillRoutes } from './payments/area'\nimport { s } from './rentals/state'\nexport const a = [paybillRoutes, s]\n",
    })
    expect(crossAreaImports(root).map((e) => [e.from, e.line, e.to]).sort()).toEqual(
      [
        ['web/utility/View.vue', 3, 'web/rentals/state.ts'],
        ['web/utility/dynamic.ts', 1, 'web/payments/claims/Pay.vue'],
        ['web/utility/inlineType.ts', 1, 'web/payments/records.ts'],
        ['web/utility/reexport.ts', 1, 'web/payments/enums.ts'],
        ['web/utility/static.ts', 1, 'web/payments/enums.ts'],
        ['web/utility/typeOnly.ts', 1, 'web/payments/records.ts'],
      ].sort(),
    )
  })
})

describe('import circles', () => {
  // reads every file of the client: give a loaded machine time
  it('the web client has none', () => {
    expect(importCircles(REPO, ['web'])).toEqual([])
  }, 120_000)

  // reads every file of the stand-in: give a loaded machine time
  it('the stand-in has none', () => {
    expect(importCircles(REPO, ['peer'])).toEqual([])
  }, 120_000)

  it('finds circles of runtime imports, dynamic ones included, and leaves type-only ones out', () => {
    tree({
      'web/a.ts': "import { b } from './b'\nexport const a = b\n",
      'web/b.ts': "export { c as b } from './c'\n",
      'web/c.ts': "export const c = 1\nexport const later = () => import('./a')\n",
      'web/self.ts': "import * as me from './self'\nexport const x = me\n",
      'web/types1.ts': "import type { T2 } from './types2'\nexport type T1 = T2 | 1\n",
      'web/types2.ts': "import { type T1 } from './types1'\nexport type T2 = T1 | 2\nexport const n = 2\n",
      'web/View.vue': vue("import { d } from './d'\nconst v = d", true),
      'web/d.ts': "import View from './View.vue'\nexport const d = View\n",
      'web/leaf.ts': "import { a } from './a'\nexport const l = a\n",
    })
    expect(importCircles(root, ['web'])).toEqual([['web/View.vue', 'web/d.ts'], ['web/a.ts', 'web/b.ts', 'web/c.ts'], ['web/self.ts']])
  })

  it('finds the stand-in\'s circles, among its areas and outside them, and only those', () => {
    tree({
      // the access check and what a bound session reaches, each calling the other
      'peer/handshake.ts': "import { boundReach } from './boundReach'\nexport const sessionMayOpen = () => boundReach\n",
      'peer/boundReach.ts': "import { sessionMayOpen } from './handshake'\nexport const boundReach = () => sessionMayOpen\n",
      // an area's seed and its requests, each taking a constant of the other
      'peer/areas/pos/seed.ts': "import { LOOSE } from './inventory.js'\nexport const CASHIER = 3\nexport const s = LOOSE\n",
      'peer/areas/pos/inventory.ts': "import { CASHIER } from './seed'\nexport const LOOSE = [CASHIER]\n",
      // not circles: a type-only way back, a one-way chain, imports of the client
      'peer/company.ts': "import { SessionTable } from './sessions'\nexport const table = new SessionTable()\n",
      'peer/sessions.ts': "import type { DemoCompany } from './company'\nexport class SessionTable { company?: DemoCompany }\n",
      'peer/main.ts': "import { sessionMayOpen } from './handshake'\nimport { table } from './company'\nimport { SFSObject } from '../web/sfs'\nexport const m = [sessionMayOpen, table, SFSObject]\n",
      'web/sfs.ts': "import { m } from '../peer/main'\nexport const SFSObject = m\n",
    })
    expect(importCircles(root, ['peer'])).toEqual([
      ['peer/areas/pos/inventory.ts', 'peer/areas/pos/seed.ts'],
      ['peer/boundReach.ts', 'peer/handshake.ts'],
    ])
  })
})

describe('the foundation never names an area', () => {
  // reads every file of the foundation: give a loaded machine time
  it('no module under web/foundation/ writes an area\'s folder, route or print job', () => {
    expect(foundationAreaNames(REPO).map((u) => `${u.from}:${u.line} names the ${u.names} ${JSON.stringify(u.text)}`)).toEqual([])
  }, 120_000)

  it('reads every name the registered manifests use from the areas\' folders and manifests', () => {
    registerAreaManifests()
    const names = areaNames(REPO)
    const areas = registeredAreas()
    const leading = (path: string) => /^\/([\w-]+)/.exec(path)?.[1]
    expect(names.folders).toEqual(new Set(areas.map((a) => a.name)))
    const prefixes = areas.flatMap((a) => [...a.modules.map((m) => m.root), ...a.routes.map((r) => leading(r.path)), ...(a.notRemembered ?? []).map(leading)])
    expect(prefixes.filter((p) => p === undefined || !names.routePrefixes.has(p))).toEqual([])
    const jobs = areas.flatMap((a) => (a.printTemplates ?? []).flatMap((t) => t.jobs))
    expect(jobs.length).toBeGreaterThan(0)
    expect(new Set(jobs)).toEqual(names.printJobs)
  })

  it('finds every way the foundation can name an area, and only those', () => {
    tree({
      'web/pos/area.ts':
        "export const posArea = {\n  name: 'pos',\n  modules: [{ root: 'pos' }],\n  routes: [areaRoute('/pos/:businessId', [])],\n" +
        "  printTemplates: [{ name: 'PrintReceipt', jobs: ['receipt', 'delivery-note'], roll: true }],\n}\n",
      'web/portal/area.ts': "export const portalArea = { name: 'portal', routes: [pageRoute('/portal/:kind/:businessId', 'L', load)], notRemembered: ['/portal/'] }\n",
      // a module root other than the folder's name
      'web/rentals/area.ts': "export const rentalsArea = { name: 'rentals', modules: [{ root: 'rental' }] }\n",
      'web/utility/print/bill.ts': 'export const b = 1\n',
      'web/testing/fakeClock.ts': 'export class FakeClock {}\n',
      'web/foundation/kit/dates.ts': 'export const d = 1\n',
      'web/foundation/a/memory.ts': "export const portalPage = (path: string) => path.startsWith('/portal/')\n",
      'web/foundation/a/go.ts': 'export const go = (id: number) => `/rental/${id}/dashboard`\n',
      'web/foundation/a/jobs.ts': "export const ROLLS = { 'delivery-note': true }\nexport type Roll = 'receipt'\nexport const SIZES = { receipt: '80mm', other: 'A4' }\n",
      'web/foundation/a/glob.ts': "export const pages = import.meta.glob('../../pos/**/*.vue')\nexport const bill = '@/utility/print/bill'\n",
      'web/foundation/a/Print.vue':
        "<template>\n  <div :class=\"{ 'receipt-job': job === 'receipt' }\">\n    <a href=\"/pos/1/sales\" />\n  </div>\n</template>\n" +
        "<script setup lang=\"ts\">\nconst job = 'waterBill'\nconst home = `/pos/${1}`\n</script>\n",
      // allowed: the foundation's own paths, words that are only alike, comments, tests, test support and the areas themselves
      'web/foundation/a/own.ts':
        "import { d } from '../kit/dates'\n// what once was '/portal/'\nexport const x = [d, 'receipt-job', '/', '/posts', '/portals/x', 'pos', 'portal', 'rentals', `/${d}/pos`, '../kit/pos', '/rentals/1']\n",
      'web/foundation/a/fields.ts': "export interface Sale { receipt: number }\nexport const no = (s: Sale) => s.receipt\n",
      'web/foundation/a/a.test.ts': "export const t = ['/portal/x', 'receipt']\n",
      'web/testing/support.ts': "export const s = '/pos/1/sales'\n",
      'web/pos/page.ts': "export const p = ['/pos/1/sales', 'receipt']\n",
    })
    const names = areaNames(root)
    expect([names.folders, names.routePrefixes, names.printJobs]).toEqual([
      new Set(['pos', 'portal', 'rentals', 'utility']),
      new Set(['pos', 'portal', 'rental']),
      new Set(['receipt', 'delivery-note']),
    ])
    expect(foundationAreaNames(root).map((u) => [u.from, u.line, u.names, u.text]).sort()).toEqual(
      [
        ['web/foundation/a/Print.vue', 2, 'print job', 'receipt'],
        ['web/foundation/a/Print.vue', 3, 'route', '/pos/1/sales'],
        ['web/foundation/a/Print.vue', 8, 'route', '/pos/'],
        ['web/foundation/a/glob.ts', 1, 'folder', '../../pos/**/*.vue'],
        ['web/foundation/a/glob.ts', 2, 'folder', '@/utility/print/bill'],
        ['web/foundation/a/go.ts', 1, 'route', '/rental/'],
        ['web/foundation/a/jobs.ts', 1, 'print job', 'delivery-note'],
        ['web/foundation/a/jobs.ts', 2, 'print job', 'receipt'],
        ['web/foundation/a/jobs.ts', 3, 'print job', 'receipt'],
        ['web/foundation/a/memory.ts', 1, 'route', '/portal/'],
      ].sort(),
    )
  })
})
