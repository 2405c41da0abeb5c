// The supplier payments page: which payments show for the date range, search
// and filters, its figures, the range request for payments not held yet,
// the methods payments are made with, and when the editor may save.
// Deleted payments stay listed and counted: they are shown struck through.
import { DataRequest, dataRequestMessage } from '../../foundation/business/dataRequest'
import { MessageCode } from '../../foundation/messageCodes'
import { formatDateTime, resolveDateRange, type DateRangeFilter } from '../../foundation/format/date'
import type { PaymentProvider } from '../../foundation/records/index'
import type { PosSupplier, SupplierPayment } from '../core/records/index'
import { fromCents, kesMoney, localeNumber, toCents } from '../../foundation/format/money'
import { pageWindow } from '../../foundation/format/paging'
import { sendWithOutcome, type OutcomeNotifier, type RequestOutcome, type RequestStore } from '../../foundation/business/requestOutcome'

export interface PaymentFilters {
  range: DateRangeFilter
  search: string
  /** Supplier id, or "all". */
  supplier: string
  /** Payment provider id, or "all". */
  method: string
}

export interface PaymentFigures {
  count: number
  total: number
  suppliers: number
  /** total ÷ count to the whole shilling; 0 without payments. */
  average: number
}

export const PAGE_SIZES = [10, 20, 50, 100] as const

export const newPaymentFilters = (): PaymentFilters => ({
  range: { startDate: '', endDate: '', timeFilter: 'today' },
  search: '',
  supplier: 'all',
  method: 'all',
})

/** "YYYY-MM-DD HH:MM:SS" (or with a "T") as local time in ms; NaN when it is not one. */
export function localMs(text: string): number {
  const m = /^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2}))?)?/.exec(text)
  if (!m) return NaN
  return new Date(+m[1], +m[2] - 1, +m[3], +(m[4] ?? 0), +(m[5] ?? 0), +(m[6] ?? 0)).getTime()
}

export const supplierNameOf = (suppliers: ReadonlyMap<number, PosSupplier>, id: number): string => suppliers.get(id)?.name ?? 'Unknown Supplier'

/** The payments shown, newest first. */
export function shownPayments(
  payments: Iterable<SupplierPayment>,
  suppliers: ReadonlyMap<number, PosSupplier>,
  filters: PaymentFilters,
  now: Date,
): SupplierPayment[] {
  const { start, end } = resolveDateRange(filters.range, now)
  const from = start.getTime()
  const to = end.getTime()
  const q = filters.search.trim().toLowerCase()
  const supplier = filters.supplier === 'all' ? null : Number(filters.supplier)
  const method = filters.method === 'all' ? null : Number(filters.method)
  const out: { p: SupplierPayment; at: number }[] = []
  for (const p of payments) {
    const at = localMs(p.created)
    if (!(at >= from && at <= to)) continue
    if (supplier !== null && p.supplier !== supplier) continue
    if (method !== null && p.method !== method) continue
    if (q !== '' && !supplierNameOf(suppliers, p.supplier).toLowerCase().includes(q) && !p.notes.toLowerCase().includes(q)) continue
    out.push({ p, at })
  }
  return out.sort((a, b) => b.at - a.at || b.p.id - a.p.id).map((x) => x.p)
}

export function paymentFigures(payments: readonly SupplierPayment[]): PaymentFigures {
  let cents = 0
  const suppliers = new Set<number>()
  for (const p of payments) {
    cents += toCents(p.amount)
    suppliers.add(p.supplier)
  }
  const count = payments.length
  return { count, total: fromCents(cents), suppliers: suppliers.size, average: count === 0 ? 0 : Math.round(fromCents(cents) / count) }
}

/** "KES " and the amount in the browser's locale form. */
export const kes = (amount: number): string => kesMoney(amount, localeNumber)

/**
 * Asks for the payments of the range not held yet, of one supplier or all;
 * a failure is reported under "Refresh". `page` runs as the request settles
 * (the page's busy flag).
 */
export function requestPayments(
  store: RequestStore & { supplierPayments: ReadonlyMap<number, SupplierPayment> },
  notifier: () => OutcomeNotifier,
  filters: PaymentFilters,
  now: Date,
  page: Pick<RequestOutcome, 'done' | 'succeeded' | 'failed'> = {},
): number {
  const { start, end } = resolveDateRange(filters.range, now)
  const request = new DataRequest()
  request.keys = ['supplierPayments']
  request.filters = [filters.supplier === 'all' ? 0 : Number(filters.supplier) || 0]
  request.existingKeys = [...store.supplierPayments.keys()]
  request.startDate = formatDateTime(start)
  request.endDate = formatDateTime(end)
  return sendWithOutcome(store, notifier, MessageCode.MESSAGE_STORE_DATA_REQUEST, dataRequestMessage(request), { title: 'Refresh', ...page })
}

/**
 * The methods payments are made with, by name. Pages pass the payments
 * view's providers, which are the payments business's, or the shop's own
 * when the company has none.
 */
export function paymentMethods(providers: ReadonlyMap<number, PaymentProvider>): PaymentProvider[] {
  return [...providers.values()].sort((a, b) => a.name.localeCompare(b.name) || a.id - b.id)
}

/** A payment may be saved with a supplier, an amount and a method, all above 0. */
export const paymentIsValid = (p: Pick<SupplierPayment, 'supplier' | 'amount' | 'method'> | null | undefined): boolean =>
  !!p && p.supplier > 0 && p.amount > 0 && p.method > 0

/** The "fill in all fields" hint shows once a supplier is chosen and the payment is not yet valid. */
export const showPaymentHint = (p: Pick<SupplierPayment, 'supplier' | 'amount' | 'method'> | null | undefined): boolean =>
  !!p && p.supplier > 0 && !paymentIsValid(p)

/** The page count and the 1-based bounds of a page. */
export function pageBounds(count: number, page: number, size: number): { pages: number; page: number; first: number; last: number } {
  return pageWindow(count, page, size)
}
