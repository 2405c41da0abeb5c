// The summary and statistics of a sales session: quick stats, products sold,
// deliveries, payment methods with their shares, each cashier's takings and
// the stock sheet's value. Sums are in cents; products are valued at their
// current prices, and a product that is gone counts as 0.
import { SFSObject } from '../../foundation/sfs/index'
import { StockSheetDetails, type Delivery, type PosProduct, type PosSupplier, type StockSheet } from '../core/records/index'
import { finiteOr0, fromCents, kesMoney, toCents } from '../../foundation/format/money'
import {
  byId,
  coverage,
  methodLabel,
  sessionEnd,
  type ById,
  type DecodeTicket,
  type MethodKey,
  type ProviderNames,
  type SaleSession,
  type SaleTicket,
  type SalesFigures,
} from './salesModel'
import { parseDateTime } from '../../foundation/format/date'

export type SaleProduct = Pick<PosProduct, 'id' | 'name' | 'buy' | 'sell'>

/** The name a ticket line shows for a product. */
export const productName = (products: ReadonlyMap<number, Pick<PosProduct, 'name'>>, id: number): string =>
  products.get(id)?.name || `Product #${id}`

/** A share in percent with one decimal: 25 of 200 → "12.5%"; a zero whole counts as 1. */
export function shareText(part: number, whole: number): string {
  const w = finiteOr0(whole) === 0 ? 1 : finiteOr0(whole)
  return `${((finiteOr0(part) / w) * 100).toFixed(1)}%`
}

// ---------------------------------------------------------------- summary ---

/** Time a session has run: "2h 5m 9s", "5m 9s" or "9s". */
export function elapsedText(session: SaleSession, now: Date): string {
  const from = parseDateTime(session.started).getTime()
  const to = sessionEnd(session, now).getTime()
  const secs = Number.isNaN(from) ? 0 : Math.max(0, Math.floor((to - from) / 1000))
  const h = Math.floor(secs / 3600)
  const m = Math.floor((secs % 3600) / 60)
  const s = secs % 60
  if (h > 0) return `${h}h ${m}m ${s}s`
  if (m > 0) return `${m}m ${s}s`
  return `${s}s`
}

export interface QuickStats {
  totalTickets: number
  /** Whole KES; 0 without tickets. */
  avgTicket: number
  /** Distinct (product, cashier) pairs. */
  productsSold: number
  elapsed: string
}

/** Session Quick Stats over S (the session's tickets of the day). */
export function quickStats(S: readonly SaleTicket[], session: SaleSession, now: Date, decode: DecodeTicket): QuickStats {
  let total = 0
  const pairs = new Set<string>()
  for (const t of S) {
    total += toCents(t.total)
    for (const id of decode(t).items.keys()) pairs.add(`${id}:${t.uid}`)
  }
  // The average is taken over the same tickets it counts, whatever the status filter.
  const avgTicket = S.length === 0 ? 0 : Math.round(fromCents(total) / S.length)
  return { totalTickets: S.length, avgTicket, productsSold: pairs.size, elapsed: elapsedText(session, now) }
}

export interface ProductSold {
  id: number
  name: string
  sold: number
  revenue: number
}

/** Every product sold over S, by revenue at the current sell price, largest first. */
export function productsSold(S: Iterable<SaleTicket>, products: ById<SaleProduct>, decode: DecodeTicket): ProductSold[] {
  const byProduct = byId(products)
  const sold = new Map<number, number>()
  for (const t of S) for (const item of decode(t).items.values()) sold.set(item.id, (sold.get(item.id) ?? 0) + finiteOr0(item.quantity))
  const rows: ProductSold[] = []
  for (const [id, q] of sold) {
    const quantity = Number(q.toPrecision(15))
    rows.push({ id, name: productName(byProduct, id), sold: quantity, revenue: fromCents(toCents(quantity * finiteOr0(byProduct.get(id)?.sell))) })
  }
  return rows.sort((a, b) => b.revenue - a.revenue || a.id - b.id)
}

export interface DeliveryLineLike {
  buy: number
  quantity: number
}
export type DecodeDelivery = (delivery: Pick<Delivery, 'details'>) => { items: ReadonlyMap<number, DeliveryLineLike> }

export interface DeliverySummary {
  id: number
  supplier: string
  /** Σ quantity of its items. */
  count: number
  total: number
}

/** The session's deliveries, newest first. */
export function deliveriesSummary(
  deliveries: Iterable<Pick<Delivery, 'id' | 'supplier' | 'session' | 'details'>>,
  session: number,
  suppliers: ById<Pick<PosSupplier, 'id' | 'name'>>,
  decode: DecodeDelivery,
): DeliverySummary[] {
  const bySupplier = byId(suppliers)
  const rows: DeliverySummary[] = []
  for (const d of deliveries) {
    if (d.session !== session) continue
    let count = 0
    let total = 0
    for (const item of decode(d).items.values()) {
      count += finiteOr0(item.quantity)
      total += toCents(finiteOr0(item.quantity) * finiteOr0(item.buy))
    }
    rows.push({ id: d.id, supplier: bySupplier.get(d.supplier)?.name || 'Unknown', count: Number(count.toPrecision(15)), total: fromCents(total) })
  }
  return rows.sort((a, b) => b.id - a.id)
}

// ------------------------------------------------------------- statistics ---

export interface StatCard {
  title: string
  value: string
  note?: string
}

/** The six cards over L; `money` writes an amount (without "KES "). */
export function statCards(f: SalesFigures, money: (x: number) => string): StatCard[] {
  return [
    { title: 'Total Tickets', value: String(f.tickets) },
    { title: 'Total Sales', value: kesMoney(f.totalSales, money) },
    { title: 'Paid (Cash)', value: kesMoney(f.paidByPayments, money), note: `${f.paidCount} tickets` },
    { title: 'Paid (Deposits)', value: kesMoney(f.fromDeposits, money), note: 'From deposits' },
    { title: 'Total Paid Now', value: kesMoney(f.covered, money), note: 'Cash + Deposits' },
    { title: 'Unpaid', value: kesMoney(f.unpaid, money), note: `${f.pendingCount} tickets` },
  ]
}

export interface MethodRow {
  key: MethodKey
  label: string
  amount: number
  share: string
}

/** One row per method with its share of `total` (the sum of the rows when not given), largest first. */
export function methodRows(methods: ReadonlyMap<MethodKey, number>, providers?: ProviderNames, total?: number): MethodRow[] {
  let sum = 0
  for (const v of methods.values()) sum += toCents(v)
  const whole = total ?? fromCents(sum)
  return [...methods]
    .map(([key, amount]) => ({ key, label: methodLabel(key, providers), amount, share: shareText(amount, whole) }))
    .sort((a, b) => b.amount - a.amount || String(a.key).localeCompare(String(b.key)))
}

export interface CashierRow {
  uid: number
  total: number
  /** Σ paid(t). */
  paid: number
  /** Σ total of the tickets with no payment at all. */
  unpaid: number
  /** Share of all the cashiers' sales, e.g. "40.0%". */
  share: string
  /** Ticket payments by provider id, and the deposit share under "deposit". */
  methods: Map<MethodKey, number>
}

/** Each cashier's takings over S, largest total first. */
export function cashierPerformance(S: Iterable<SaleTicket>, allocation: ReadonlyMap<number, number>, decode: DecodeTicket): CashierRow[] {
  interface Sums { total: number; paid: number; unpaid: number; methods: Map<MethodKey, number> }
  const sums = new Map<number, Sums>()
  let all = 0
  for (const t of S) {
    let s = sums.get(t.uid)
    if (!s) sums.set(t.uid, (s = { total: 0, paid: 0, unpaid: 0, methods: new Map() }))
    const details = decode(t)
    const tc = toCents(t.total)
    const c = coverage(t, allocation, decode)
    all += tc
    s.total += tc
    s.paid += toCents(c.paid)
    if (details.payments.size === 0) s.unpaid += tc
    for (const [id, amount] of details.payments) s.methods.set(id, (s.methods.get(id) ?? 0) + toCents(amount))
    if (c.allocated > 0) s.methods.set('deposit', (s.methods.get('deposit') ?? 0) + toCents(c.allocated))
  }
  const rows: CashierRow[] = []
  for (const [uid, s] of sums) {
    const methods = new Map<MethodKey, number>()
    for (const [k, c] of s.methods) methods.set(k, fromCents(c))
    rows.push({ uid, total: fromCents(s.total), paid: fromCents(s.paid), unpaid: fromCents(s.unpaid), share: shareText(s.total, all), methods })
  }
  return rows.sort((a, b) => b.total - a.total || a.uid - b.uid)
}

export interface StocksheetValues {
  id: number
  products: number
  openingCost: number
  closingCost: number
  openingPotential: number
  closingPotential: number
  netProfit: number
}

/** A stock sheet's details, or null when its bytes cannot be read. */
export function readStockSheet(bytes: Uint8Array | null | undefined): StockSheetDetails | null {
  if (!bytes || bytes.length === 0) return new StockSheetDetails()
  try {
    return new StockSheetDetails().decode(SFSObject.newFromBinaryData(bytes))
  } catch {
    return null
  }
}

/** The session's stock sheet valued at the current prices; null when there is none or it cannot be read. */
export function stocksheetAnalysis(
  stocksheets: Iterable<Pick<StockSheet, 'id' | 'session' | 'details'>>,
  session: number,
  products: ById<SaleProduct>,
  read: (bytes: Uint8Array) => StockSheetDetails | null = readStockSheet,
): StocksheetValues | null {
  let sheet: Pick<StockSheet, 'id' | 'session' | 'details'> | undefined
  for (const s of stocksheets) if (session !== 0 && s.session === session && (!sheet || s.id > sheet.id)) sheet = s
  if (!sheet) return null
  const details = read(sheet.details)
  if (!details) return null
  const byProduct = byId(products)
  let openingCost = 0
  let closingCost = 0
  let openingPotential = 0
  let closingPotential = 0
  let netProfit = 0
  for (const item of details.items.values()) {
    const p = byProduct.get(item.id)
    const buy = finiteOr0(p?.buy)
    const sell = finiteOr0(p?.sell)
    const total = finiteOr0(item.total)
    const sold = finiteOr0(item.sold)
    openingCost += toCents(total * buy)
    closingCost += toCents(finiteOr0(item.close) * buy)
    openingPotential += toCents(total * sell)
    closingPotential += toCents((total - sold) * sell)
    netProfit += toCents((sell - buy) * sold)
  }
  return {
    id: sheet.id,
    products: details.items.size,
    openingCost: fromCents(openingCost),
    closingCost: fromCents(closingCost),
    openingPotential: fromCents(openingPotential),
    closingPotential: fromCents(closingPotential),
    netProfit: fromCents(netProfit),
  }
}
