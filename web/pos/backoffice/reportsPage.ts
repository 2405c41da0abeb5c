// What the ledgers and reports page does: the ledger type, period and
// entity chosen, the period's records fetched ("Generate Ledger"), the
// ledger worked out from what is held, paged, and a customer's or
// supplier's statement printed on A4.
import { computed, reactive } from 'vue'
import type { DateRange } from '../../foundation/format/date'
import { formatDateTime, formatLocalDate } from '../../foundation/format/date'
import { DataRequest, sendStoreDataRequest } from '../../foundation/business/dataRequest'
import { PageOrientation, PageSize } from '../../foundation/print/printerState'
import type { PosBusiness } from '../core/posStore'
import type { PosEnvironment } from '../core/posStore'
import type { NotificationPosting } from '../../foundation/notifications/queues'
import type { StatementEntry, StatementPrintData } from '../core/print/statementModel'
import { decodeDeliveryDetails, decodeTicketDetails } from '../core/ticketBuilding'
import { fromCents, toCents } from '../../foundation/format/money'
import { pageOf, pageWindow } from '../../foundation/format/paging'
import {
  customerLedger,
  fileStem,
  generalLedger,
  ledgerPeriod,
  periodTickets,
  productLedger,
  statementPeriod,
  supplierLedger,
  type LedgerEntry,
  type LedgerType,
} from './ledgers'

export type ReportsStore = Pick<
  PosBusiness,
  'tickets' | 'customers' | 'customerDeposits' | 'products' | 'suppliers' | 'deliveries' | 'supplierPayments' | 'invoiceSettings' | 'GLOBAL_REQUEST'
>

export interface ReportsPageEnv {
  notifier(): Pick<NotificationPosting, 'postNotificationError'>
  now(): Date
  methodName(id: number): string
  printDocument: PosEnvironment['printDocument']
}

export interface Entity {
  id: number
  name: string
  phone: string
}

export const LEDGER_TYPES: { value: LedgerType; label: string }[] = [
  { value: 'general', label: 'General Sales' },
  { value: 'customer', label: 'Customer' },
  { value: 'product', label: 'Product' },
  { value: 'suppliers', label: 'Suppliers' },
]
export const LEDGER_PAGE_SIZES = [20, 50, 100] as const
const SUGGESTIONS = 10

export function createReportsPage(store: ReportsStore, env: ReportsPageEnv) {
  const state = reactive({
    type: 'general' as LedgerType,
    timeFilter: 'today',
    customStart: '',
    customEnd: '',
    hasSearched: false,
    loading: false,
    search: '',
    selected: null as Entity | null,
    page: 1,
    pageSize: 20,
  })

  const period = (): DateRange | null => ledgerPeriod(state.timeFilter, state.customStart, state.customEnd, env.now())

  const suggestions = computed((): Entity[] => {
    const text = state.search.trim().toLowerCase()
    if (text.length < 3) return []
    const out: Entity[] = []
    if (state.type === 'customer') {
      for (const c of store.customers.values()) if (c.name.toLowerCase().includes(text) || c.phone.includes(text)) out.push({ id: c.id, name: c.name, phone: c.phone })
    } else if (state.type === 'product') {
      for (const p of store.products.values()) if (p.name.toLowerCase().includes(text)) out.push({ id: p.id, name: p.name, phone: '' })
    } else if (state.type === 'suppliers') {
      for (const s of store.suppliers.values()) if (s.name.toLowerCase().includes(text)) out.push({ id: s.id, name: s.name, phone: '' })
    }
    return out.slice(0, SUGGESTIONS)
  })

  // The ledgers are worked out from what is held, once the page has asked for the period.
  const tickets = computed(() => {
    const p = period()
    return state.type === 'customer' ? (state.selected ? periodTickets(store.tickets.values(), p, state.selected.id) : []) : periodTickets(store.tickets.values(), p)
  })
  const general = computed(() => generalLedger(tickets.value))
  const customer = computed(() => {
    const c = state.selected && store.customers.get(state.selected.id)
    return c ? customerLedger(c, tickets.value, store.customerDeposits.values(), period(), env.methodName) : null
  })
  const product = computed(() => productLedger(tickets.value, state.selected?.id ?? null, store.products, store.customers))
  const supplier = computed(() => (state.selected ? supplierLedger(state.selected.id, store.deliveries.values(), store.supplierPayments.values(), period(), env.now(), env.methodName) : null))

  const rowCount = computed(() => {
    switch (state.type) {
      case 'general':
        return general.value.rows.length
      case 'customer':
        return customer.value?.entries.length ?? 0
      case 'product':
        return product.value.rows.length
      default:
        return supplier.value?.entries.length ?? 0
    }
  })
  const pages = computed(() => pageWindow(rowCount.value, state.page, state.pageSize).pages)
  const slice = <T>(rows: readonly T[]): T[] => pageOf(rows, state.page, state.pageSize)

  function request(keys: string[], filters: number[], existingKeys: number[], p: DateRange | null, ok?: () => void, fail?: () => void): number {
    const r = new DataRequest()
    r.keys = keys
    r.filters = filters
    r.existingKeys = existingKeys
    if (p) {
      r.startDate = formatDateTime(p.start)
      r.endDate = formatDateTime(p.end)
    }
    let failed = false
    const id = sendStoreDataRequest(store, r, () => (failed ? fail?.() : ok?.()), () => void (failed = true))
    if (id === 0) fail?.()
    return id
  }

  const canGenerate = computed(() => !state.loading && (state.type === 'general' || state.selected !== null))

  function statementData(entries: LedgerEntry[], openingBalance: number, closingBalance: number, who: StatementPrintData['customer'], detailed: boolean, asSupplier: boolean): StatementPrintData {
    const s = store.invoiceSettings
    const now = env.now()
    const oldestFirst = [...entries].reverse()
    let running = toCents(openingBalance)
    let debit = 0
    let credit = 0
    const out: StatementEntry[] = oldestFirst.map((e) => {
      running += toCents(e.credit) - toCents(e.debit)
      debit += toCents(e.debit)
      credit += toCents(e.credit)
      const entry: StatementEntry = { key: e.key, type: asSupplier && e.type === 'payment' ? 'deposit' : e.type, date: e.date, reference: e.reference, description: e.description, debit: e.debit, credit: e.credit, runningBalance: fromCents(running) }
      if (detailed) Object.assign(entry, detailsOf(e, asSupplier))
      return entry
    })
    const methods: StatementPrintData['paymentMethods'] = {}
    if (!asSupplier) {
      const coop = s.paymentMethods.coop_bank
      if (coop) methods.coop_bank = { name: coop.name, details: pick(coop.details, ['Account Name', 'Paybill', 'M-Pesa Till']) }
      else for (const [k, m] of Object.entries(s.paymentMethods)) methods[k] = { name: m.name, details: { ...m.details } }
    }
    return {
      companyName: s.companyName,
      companyTagline: s.tagline,
      companyAddress: s.address,
      companyPhone: s.phone,
      companyEmail: s.email,
      customer: who,
      statementDate: now.toISOString(),
      ...statementPeriod(period(), entries, now),
      openingBalance,
      entries: out,
      totals: { totalDebit: fromCents(debit), totalCredit: fromCents(credit), closingBalance },
      paymentMethods: methods,
    }
  }

  function detailsOf(e: LedgerEntry, asSupplier: boolean): Partial<StatementEntry> {
    if (!asSupplier && e.type === 'sale' && e.reference.startsWith('INV-')) {
      const t = store.tickets.get(Number(e.reference.slice(4)))
      if (!t) return { outstanding: e.debit - e.credit }
      const d = decodeTicketDetails(t)
      const items = [...d.items.values()].map((i) => ({ name: store.products.get(i.id)?.name || `Product #${i.id}`, quantity: i.quantity, unit: i.unittype || 'pcs', unitPrice: i.unit, total: i.total }))
      const payments: Record<string, number> = {}
      for (const [m, v] of d.payments) payments[env.methodName(m)] = (payments[env.methodName(m)] ?? 0) + v
      return { items, ...(d.payments.size ? { payments } : {}), outstanding: fromCents(toCents(e.debit) - toCents(e.credit)) }
    }
    if (e.type === 'deposit') return { paymentMethod: methodOfDeposit(e) }
    if (asSupplier && e.type === 'delivery') {
      const d = store.deliveries.get(Number(e.reference.slice(4)))
      const items = d ? [...decodeDeliveryDetails(d).items.values()].map((i) => ({ name: store.products.get(i.id)?.name || `Product #${i.id}`, quantity: i.quantity, unit: 'pcs', unitPrice: i.buy, total: i.quantity * i.buy })) : []
      return { items }
    }
    if (asSupplier && e.type === 'payment') {
      const p = store.supplierPayments.get(Number(e.reference.slice(4)))
      return { paymentMethod: p ? env.methodName(p.method) : '' }
    }
    return {}
  }

  function methodOfDeposit(e: LedgerEntry): string {
    const d = store.customerDeposits.get(Number(e.reference.slice(4)))
    return d ? env.methodName(d.method) : ''
  }

  return {
    state,
    suggestions,
    general,
    customer,
    product,
    supplier,
    pages,
    slice,
    canGenerate,
    rowCount,

    setType(type: LedgerType): void {
      state.type = type
      state.selected = null
      state.search = ''
      state.hasSearched = false
      state.page = 1
    },
    setTimeFilter(f: string): void {
      state.timeFilter = f
      state.page = 1
    },
    setPageSize(n: number): void {
      state.pageSize = n
      state.page = 1
    },
    goTo(p: number): void {
      state.page = Math.min(Math.max(1, p), pages.value)
    },
    choose(e: Entity): void {
      state.selected = e
      state.search = ''
    },
    clearSelection(): void {
      state.selected = null
    },

    /** Asks for the period's records; only the tickets' outcome is reported. */
    generate(): void {
      if (!canGenerate.value) return
      state.page = 1
      state.loading = true
      const p = period()
      const id = state.selected?.id ?? 0
      request(
        ['tickets'],
        [state.type === 'customer' ? id : 0],
        [],
        p,
        () => {
          state.loading = false
          state.hasSearched = true
        },
        () => {
          state.loading = false
          env.notifier().postNotificationError('Error', 'Failed to load ledger data')
        },
      )
      if (state.type === 'customer') request(['customerDeposits'], [id], [], p)
      if (state.type === 'suppliers') {
        request(['deliveries'], [id], [...store.deliveries.keys()], p)
        request(['supplierPayments'], [id], [...store.supplierPayments.keys()], p)
      }
    },

    /** Prints the selected customer's or supplier's statement ("Details": with each entry's lines). */
    printStatement(detailed: boolean): void {
      const who = state.selected
      if (!who) return
      const today = formatLocalDate(env.now())
      const stem = fileStem(who.name)
      const job = detailed ? 'customer-detail0-ledger' : 'customer-info-ledger'
      if (state.type === 'customer' && customer.value) {
        const c = store.customers.get(who.id)
        const balance = c?.balance ?? 0
        const opening = fromCents(toCents(balance) - toCents(customer.value.net))
        const data = statementData(customer.value.entries, opening, balance, { id: who.id, name: who.name, phone: c?.phone ?? '', address: c?.address ?? '' }, detailed, false)
        env.printDocument(job, `${detailed ? 'DetailedStatement_' : 'Statement_'}${stem}_${today}.pdf`, PageSize.A4, PageOrientation.Portrait, data)
      } else if (state.type === 'suppliers' && supplier.value) {
        const data = statementData(supplier.value.entries, 0, supplier.value.net, { id: who.id, name: who.name }, detailed, true)
        env.printDocument(job, `${detailed ? 'DetailedSupplierStatement_' : 'SupplierStatement_'}${stem}_${today}.pdf`, PageSize.A4, PageOrientation.Portrait, data)
      }
    },
  }
}

function pick(details: Record<string, string>, keys: string[]): Record<string, string> {
  const out: Record<string, string> = {}
  for (const k of keys) if (k in details) out[k] = details[k]
  return out
}

export type ReportsPage = ReturnType<typeof createReportsPage>
