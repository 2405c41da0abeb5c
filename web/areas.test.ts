// The areas as their manifests declare them: every sidebar entry a business
// may show opens a page of the real route table, the store each module type
// gets draws its sidebar from its manifest, the M-Pesa business comes with
// the payments area, and each area's pages find their business by its
// module type.
import { beforeAll, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import type { RouteLocationNormalizedLoaded, Router } from 'vue-router'
import { registerAreas } from './areas'
import { createAppRouter } from './foundation/boot/routes'
import { registeredAreas, areaRoute, pageRoute, type AreaModule, type SidebarDecl } from './foundation/areas/registry'
import { loadModuleStores, moduleStoreFor } from './foundation/business/moduleStores'
import { ModuleType, type AdminRoute } from './foundation/business/types'
import { createRouter, createMemoryHistory } from 'vue-router'
import { useTlrState } from './foundation/state/tlrState'
import { BusinessDescriptor } from './foundation/records/foundation'
import type { BusinessStore } from './foundation/business/store'
import { loadPrintTemplate, printTemplateFor } from './foundation/print/printTemplates'
import { printsOnRoll } from './foundation/print/printerState'
import { usePosBusiness } from './pos/core/usePosBusiness'
import { useRentalBusiness } from './rentals/useRentalBusiness'
import { useUtilityBusiness } from './utility/useUtilityBusiness'
import { useCarwashBusiness } from './operations/carwash/useCarwashBusiness'
import { usePayrollBusiness } from './operations/payroll/usePayrollBusiness'
import { useExpensesBusiness } from './operations/expenses/useExpensesBusiness'
import { isPaymentsBusiness, usePaymentsBusiness } from './payments/usePaymentsBusiness'

registerAreas()

const BUSINESS = 7
const modules = (): AreaModule[] => registeredAreas().flatMap((a) => a.modules)

/** The paths of a sidebar's shown entries: a group's children, else the entry itself. */
function entryPaths(root: string, entries: readonly (SidebarDecl | AdminRoute)[]): string[] {
  return entries
    .filter((e) => e.active)
    .flatMap((e) =>
      e.children && e.children.length > 0
        ? e.children.filter((c) => c.active).map((c) => `/${root}/${BUSINESS}/${e.id}/${c.id}`)
        : [`/${root}/${BUSINESS}/${e.id}`],
    )
}

/** The paths that reach no page: matched by nothing but the way back to the menu, or by a record without a component. */
function unrouted(router: Router, paths: string[]): string[] {
  return paths.filter((path) => {
    const r = router.resolve(path)
    const leaf = r.matched.at(-1)
    if (!leaf || leaf.path === '/:unknown(.*)*') return true
    return !leaf.components?.default && !leaf.redirect
  })
}

const appRouter = () => createAppRouter({ saveScroll: () => {}, restoreScroll: () => {}, saveCurrentRoute: () => {}, defer: (fn) => fn() })

describe('area manifests', () => {
  it('each staff module type is served by exactly one area', () => {
    const types = modules().map((m) => m.type)
    expect(new Set(types).size).toBe(types.length)
    expect(types.sort((a, b) => a - b)).toEqual(
      [
        ModuleType.SUITE_USER_ADMIN, ModuleType.SUITE_USER_TENANT, ModuleType.SUITE_USER_PAYMENTS, ModuleType.SUITE_USER_EXPENSES,
        ModuleType.SUITE_USER_PAYROLL, ModuleType.SUITE_USER_UTILITY, ModuleType.SUITE_USER_POS, ModuleType.SUITE_USER_CARWASH,
        ModuleType.SUITE_USER_MPESA, ModuleType.SUITE_USER_INTEGRATION,
      ].sort((a, b) => a - b),
    )
  })

  it.each(modules().map((m) => [m.root, m] as const))('every sidebar entry of %s opens a page', async (root, m) => {
    const paths = entryPaths(root, await m.sidebar())
    expect(paths.length).toBeGreaterThan(0)
    expect(unrouted(appRouter(), paths)).toEqual([])
  })

  it('an entry without a page, and a group without one, are caught', () => {
    const router = createRouter({
      history: createMemoryHistory(),
      routes: [
        areaRoute('/shop/:businessId', [pageRoute('sales', 'Sales', () => Promise.resolve({})), { path: 'settings', children: [] }]),
        { path: '/:unknown(.*)*', redirect: '/' },
      ],
    })
    const sidebar: SidebarDecl[] = [
      { id: 'sales', icon: '', label: 'Sales', active: true },
      { id: 'missing', icon: '', label: 'Missing', active: true },
      { id: 'hidden', icon: '', label: 'Hidden', active: false },
      { id: 'settings', icon: '', label: 'Settings', active: true },
    ]
    expect(unrouted(router, entryPaths('shop', sidebar))).toEqual([`/shop/${BUSINESS}/missing`, `/shop/${BUSINESS}/settings`])
  })

  it.each(modules().filter((m) => m.store).map((m) => [m.root, m] as const))('the %s store shows only entries its manifest declares', async (_root, m) => {
    await loadModuleStores([m.type])
    const store = moduleStoreFor(m.type, { now: () => 0, sendMessageRequest: () => 0 })
    store.makeAdminRoutes()
    const declared = new Set(entryPaths(m.root, await m.sidebar()))
    const shown = entryPaths(m.root, store.adminRoutes)
    expect(shown.length).toBeGreaterThan(0)
    expect(shown.filter((p) => !declared.has(p))).toEqual([])
  })

  it('the M-Pesa business has the agents, clients and disburse sidebar', async () => {
    await loadModuleStores([ModuleType.SUITE_USER_MPESA])
    const store = moduleStoreFor(ModuleType.SUITE_USER_MPESA, { now: () => 0, sendMessageRequest: () => 0 })
    store.makeAdminRoutes()
    expect(store.adminRoutes.map((r) => `${r.id}:${r.label}:${r.active}`)).toEqual(['agents:Agents:true', 'clients:Clients:true', 'disburse:Disburse:true'])
  })
})

describe('print templates', () => {
  const templates = () => registeredAreas().flatMap((a) => a.printTemplates ?? [])
  const jobs = () => templates().flatMap((t) => t.jobs)

  it('the areas declare each job name once, fifteen for fourteen templates', () => {
    const byJob = Object.fromEntries(templates().flatMap((t) => t.jobs.map((j) => [j, t.name])))
    expect(jobs()).toHaveLength(15)
    expect(byJob).toEqual({
      receipt: 'PrintReceipt',
      stocksheet: 'PrintStocksheetComponent',
      invoice: 'PrintKemvarInvoice',
      'customer-info-ledger': 'PrintCustomerLedgerInfo',
      'customer-detail0-ledger': 'PrintCustomerLedgerDetails',
      'daily-report': 'PosReportsPage',
      'delivery-order': 'PrintDeliveryPage',
      'delivery-note': 'PrintDeliveryPage',
      waterBill: 'PrintWaterBill',
      'utility-customer-statement': 'PrintUtilityCustomerStatement',
      paymentReceipt: 'PrintPaymentReceipt',
      advocateInvoice: 'PrintAdvocateInvoice',
      advocatePaymentReceipt: 'PrintAdvocatePaymentReceipt',
      rentalPaymentReceipt: 'PrintRentalPaymentReceipt',
      'tenant-statement': 'PrintTenantStatement',
    })
    expect(new Set(templates().map((t) => t.name)).size).toBe(14)
  })

  it('each job name gets its template\'s component once fetched, but "daily-report", which has none', async () => {
    const printable: string[] = []
    for (const job of jobs()) {
      await loadPrintTemplate(job)
      if (printTemplateFor(job) !== undefined) printable.push(job)
    }
    expect(jobs().filter((j) => !printable.includes(j))).toEqual(['daily-report'])
  }, 120_000)

  it('only the receipt prints on a roll', () => {
    expect(jobs().filter(printsOnRoll)).toEqual(['receipt'])
  })
})

describe('the business of a page, by module type', () => {
  type TlrState = ReturnType<typeof useTlrState>
  const route = (id: number) => ({ params: { businessId: String(id) } }) as unknown as RouteLocationNormalizedLoaded
  // The business that sits under the route (or that the registry names) is id.
  const byRoute = (find: (r: RouteLocationNormalizedLoaded, s: TlrState) => BusinessStore | undefined) => (s: TlrState, id: number) => find(route(id), s)
  // Business 1 under the route: these pages find their business through the registry.
  const named = (slot: 'payrollBusinessId' | 'expensesBusinessId' | 'paymentBusinessId', find: (r: RouteLocationNormalizedLoaded, s: TlrState) => BusinessStore | undefined) =>
    (s: TlrState, id: number) => {
      s.business[slot] = id
      return find(route(1), s)
    }
  const LOOKUPS = [
    { area: 'point of sale', type: ModuleType.SUITE_USER_POS, find: byRoute((r, s) => usePosBusiness(r, s).posBusiness) },
    { area: 'rentals', type: ModuleType.SUITE_USER_TENANT, find: byRoute((r, s) => useRentalBusiness(r, s).rentalBusiness) },
    { area: 'water utility', type: ModuleType.SUITE_USER_UTILITY, find: byRoute((r, s) => useUtilityBusiness(r, s).utilityBusiness) },
    { area: 'car wash', type: ModuleType.SUITE_USER_CARWASH, find: byRoute((r, s) => useCarwashBusiness(r, s).posBusiness) },
    { area: 'payroll', type: ModuleType.SUITE_USER_PAYROLL, find: named('payrollBusinessId', (r, s) => usePayrollBusiness(r, s).payrollBusiness) },
    { area: 'expenses', type: ModuleType.SUITE_USER_EXPENSES, find: named('expensesBusinessId', (r, s) => useExpensesBusiness(r, s).expensesBusiness) },
    {
      area: 'payments',
      type: ModuleType.SUITE_USER_PAYMENTS,
      find: named('paymentBusinessId', (r, s) => {
        const view = usePaymentsBusiness(r, s).paymentBusiness
        return isPaymentsBusiness(view) ? view : undefined
      }),
    },
  ]
  const TYPES = modules().map((m) => m.type)
  // Business 10 + t is of module type t; business 99 is not listed.
  const idOf = (type: number) => 10 + type

  let state: TlrState
  beforeAll(async () => {
    await loadModuleStores(TYPES)
    setActivePinia(createPinia())
    state = useTlrState()
    for (const type of TYPES) {
      const store = state.business.moduleStoreFor(type)
      store.model = Object.assign(new BusinessDescriptor(), { id: idOf(type), type, name: `business ${type}` })
      state.business.register(idOf(type), store)
    }
  }, 120_000)

  it.each(LOOKUPS)('the $area pages find the business of their type', ({ type, find }) => {
    const found = find(state, idOf(type))
    expect(found).toBe(state.business.getBusiness(idOf(type)))
    expect(found?.model.type).toBe(type)
  })

  it.each(LOOKUPS)('the $area pages find nothing where the business is of another type, or missing', ({ type, find }) => {
    const others = TYPES.filter((t) => t !== type)
    expect(others.length).toBeGreaterThan(0)
    expect(others.filter((t) => find(state, idOf(t)) !== undefined)).toEqual([])
    expect(find(state, 99)).toBeUndefined()
    // the system business is never one of these
    expect(find(state, 0)).toBeUndefined()
  })
})
