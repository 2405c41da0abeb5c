// The portal's pages as the service lays them out: cards and sections per
// kind of account, from its history. Amounts go out as display texts.
import { formatMoney } from '../../../web/foundation/format/number'
import type { LedgerEntry, PortalAccount } from './directory'
import { formatDayMonYear } from '../../../web/foundation/format/date'
import { fromCents, kesMoney, roundToCents, sumCents, toCents } from '../../../web/foundation/format/money'

type Row = Record<string, string | number>
interface Column {
  key: string
  label: string
  align?: 'right'
}
export interface Card {
  label: string
  value: string
  hint?: string
  tone?: string
}
export interface Section {
  title: string
  columns: Column[]
  rows: Row[]
}

const right = (key: string, label: string): Column => ({ key, label, align: 'right' })
const col = (key: string, label: string): Column => ({ key, label })
const newestFirst = (a: LedgerEntry, b: LedgerEntry) => b.date.localeCompare(a.date)
const dateOnly = (d: string) => d.slice(0, 10)

/** "4 Mar 2026" of a "YYYY-MM-DD…" text. */
function shortDate(text: string): string {
  const [y, m, d] = text.slice(0, 10).split('-').map(Number)
  return formatDayMonYear(new Date(y, m - 1, d))
}

/** A sum of amounts, added in cents. */
const sum = (amounts: number[]) => fromCents(sumCents(amounts))

/** Whether a date-time text falls in the calendar month of `now`. */
const inMonthOf = (now: Date) => (e: LedgerEntry) => e.date.startsWith(`${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-`)

/** What the entry adds to what the customer owes (payments take it off). */
function owed(e: LedgerEntry): number {
  switch (e.kind) {
    case 'rent':
    case 'penalty':
    case 'wash':
      return e.amount
    case 'reading':
      return e.amount
    case 'sale':
      return e.sale ? e.sale.total - e.sale.paid : 0
    case 'payment':
      return -e.amount
    default:
      return 0
  }
}

export function balanceOf(entries: LedgerEntry[]): number {
  return roundToCents(entries.reduce((sum, e) => sum + owed(e), 0))
}

const of = (a: PortalAccount, ...kinds: LedgerEntry['kind'][]) => a.ledger.filter((e) => kinds.includes(e.kind)).sort(newestFirst)

function paymentsSection(a: PortalAccount, title = 'Payments'): Section {
  return {
    title,
    columns: [col('date', 'Date'), col('reference', 'Reference'), col('method', 'Method'), right('amount', 'Amount')],
    rows: of(a, 'payment').map((e) => ({ date: dateOnly(e.date), reference: e.reference ?? '', method: e.method ?? '', amount: kesMoney(e.amount) })),
  }
}

function chargesSection(a: PortalAccount, title: string, kind: 'rent' | 'penalty' | 'deposit'): Section {
  return {
    title,
    columns: [col('date', 'Date'), col('description', 'Description'), right('amount', 'Amount')],
    rows: of(a, kind).map((e) => ({ date: dateOnly(e.date), description: e.description, amount: kesMoney(e.amount) })),
  }
}

function repairsSection(a: PortalAccount): Section {
  return {
    title: 'Repairs',
    columns: [col('date', 'Date'), col('issue', 'Issue'), col('status', 'Status')],
    rows: of(a, 'repair').map((e) => ({ date: dateOnly(e.date), issue: e.description, status: e.status ?? '' })),
  }
}

function purchasesSection(a: PortalAccount, title: string): Section {
  return {
    title,
    columns: [col('date', 'Date'), col('reference', 'Sale'), right('items', 'Items'), right('total', 'Total')],
    rows: of(a, 'sale').map((e) => ({
      date: dateOnly(e.date),
      reference: e.sale!.reference,
      items: String(e.sale!.items.length),
      total: kesMoney(e.sale!.total),
      ticketId: e.sale!.ticketId,
    })),
  }
}

function readingsSection(a: PortalAccount, origin: string): Section {
  return {
    title: 'Meter readings',
    columns: [col('date', 'Date'), right('prev', 'Previous'), right('reading', 'Reading'), right('units', 'Units'), right('amount', 'Amount')],
    rows: of(a, 'reading').map((e) => ({
      date: dateOnly(e.date),
      prev: String(e.reading!.prev),
      reading: String(e.reading!.value),
      units: String(e.reading!.units),
      amount: kesMoney(e.amount),
      // A stored path, made a full address on the service's own host when it is known.
      photo: e.reading!.photo === '' ? '' : origin + e.reading!.photo,
    })),
  }
}

function washesSection(a: PortalAccount): Section {
  return {
    title: 'Washes',
    columns: [col('date', 'Date'), col('vehicle', 'Vehicle'), col('service', 'Service'), right('amount', 'Amount'), col('status', 'Status')],
    rows: of(a, 'wash').map((e) => ({ date: dateOnly(e.date), vehicle: e.reference ?? '', service: e.description, amount: kesMoney(e.amount), status: e.status ?? '' })),
  }
}

const limited = (sections: Section[], limit: number, offset = 0): Section[] =>
  sections.map((s) => ({ ...s, rows: s.rows.slice(offset, offset + limit) }))

function balanceCard(a: PortalAccount, label = 'Balance due'): Card {
  const due = a.owed ?? balanceOf(a.ledger)
  if (due < -0.001) return { label: 'Credit', value: kesMoney(-due), hint: 'Paid ahead', tone: 'success' }
  return { label, value: kesMoney(Math.max(0, due)), hint: due > 0.001 ? 'Please pay at your convenience' : 'Nothing owed', tone: due > 0.001 ? 'danger' : 'success' }
}

function last(a: PortalAccount, kind: LedgerEntry['kind']): LedgerEntry | undefined {
  return of(a, kind)[0]
}

/** The overview's cards and sections; `now` says which month is this month. */
export function dashboardLayout(a: PortalAccount, origin = '', now: Date = new Date()): { cards: Card[]; sections: Section[] } {
  const lastPayment = last(a, 'payment')
  const paymentCard: Card = { label: 'Last payment', value: lastPayment ? dateOnly(lastPayment.date) : '—', hint: lastPayment ? kesMoney(lastPayment.amount) : 'No payment yet' }
  switch (a.kind) {
    case 'rental': {
      const deposit = of(a, 'deposit').reduce((s, e) => s + e.amount, 0)
      return {
        cards: [{ label: 'Monthly Rent', value: kesMoney(a.rate), hint: 'Due on the 1st' }, balanceCard(a), { label: 'Deposit held', value: kesMoney(deposit) }, paymentCard],
        sections: limited([paymentsSection(a, 'Rent payments'), repairsSection(a)], 5),
      }
    }
    case 'pos': {
      const sales = of(a, 'sale')
      const thisMonth = sales.filter(inMonthOf(now))
      return {
        cards: [
          { label: 'Purchases this month', value: String(thisMonth.length) },
          { label: 'Amount spent', value: kesMoney(sum(thisMonth.map((e) => e.sale!.total))) },
          balanceCard(a, 'Credit balance'),
          { label: 'Last purchase', value: sales[0] ? dateOnly(sales[0].date) : '—' },
        ],
        sections: limited([purchasesSection(a, 'Recent purchases'), paymentsSection(a)], 5),
      }
    }
    case 'utility': {
      const latest = last(a, 'reading')
      return {
        cards: [
          { label: 'Meter number', value: a.meterNumber },
          { label: 'Latest reading', value: latest ? `${latest.reading!.value} m³` : '—', hint: latest ? dateOnly(latest.date) : undefined },
          { label: 'Rate per unit', value: kesMoney(a.rate) },
          balanceCard(a),
        ],
        sections: limited([readingsSection(a, origin), paymentsSection(a)], 5),
      }
    }
    case 'carwash': {
      const washes = of(a, 'wash')
      const thisMonth = washes.filter(inMonthOf(now))
      const paid = of(a, 'payment').filter(inMonthOf(now))
      return {
        cards: [
          { label: 'Washes this month', value: String(thisMonth.length) },
          { label: 'Amount spent', value: kesMoney(sum(paid.map((e) => e.amount))) },
          balanceCard(a),
          { label: 'Last wash', value: washes[0] ? dateOnly(washes[0].date) : '—' },
        ],
        sections: limited([washesSection(a), paymentsSection(a)], 5),
      }
    }
  }
}

/** The statement: every entry, newest first, with the period it covers. */
export function statementLayout(a: PortalAccount, limit: number, offset: number, origin = ''): { period: string; cards: Card[]; sections: Section[] } {
  const dates = a.ledger.map((e) => e.date).sort()
  const period = dates.length > 0 ? `${shortDate(dates[0])} – ${shortDate(dates[dates.length - 1])}` : ''
  const paid = sum(of(a, 'payment').map((e) => e.amount))
  const cards: Card[] = [{ label: 'Paid this period', value: kesMoney(paid), tone: 'success' }, balanceCard(a, 'Balance')]
  let sections: Section[]
  switch (a.kind) {
    case 'rental':
      sections = [
        chargesSection(a, 'Rent invoices', 'rent'),
        paymentsSection(a),
        chargesSection(a, 'Deposits', 'deposit'),
        chargesSection(a, 'Penalties', 'penalty'),
        repairsSection(a),
      ]
      break
    case 'pos':
      sections = [purchasesSection(a, 'Purchases'), paymentsSection(a)]
      break
    case 'utility':
      sections = [readingsSection(a, origin), paymentsSection(a)]
      break
    case 'carwash':
      sections = [washesSection(a), paymentsSection(a)]
      break
  }
  return { period, cards, sections: limited(sections, limit, offset) }
}

/** One of the account's sales, as its page shows it. */
export function saleLayout(entry: LedgerEntry): Record<string, unknown> {
  const s = entry.sale!
  const total = s.total
  return {
    reference: s.reference,
    date: entry.date.slice(0, 16),
    status: s.status,
    items: s.items.map((i) => ({ name: i.name, quantity: String(i.quantity), unit: i.unit, price: formatMoney(i.price), total: formatMoney(i.quantity * i.price) })),
    discount: kesMoney(s.discount),
    tax: kesMoney(s.tax),
    total: kesMoney(total),
    paid: kesMoney(s.paid),
    balance: kesMoney(fromCents(toCents(total) - toCents(s.paid))),
  }
}
