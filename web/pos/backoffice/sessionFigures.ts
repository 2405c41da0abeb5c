// The figures of the sessions page, worked out from the held records alone:
// each session's ticket count and sales, today's cards, the daily trends of
// the window, collections and payment methods, the top cashiers and session
// durations. Money is summed in cents so that thousands of tickets add up to
// the shilling; the service's date-time texts are local, so a text's date
// part is its local day.
import { SFSDataType, SFSObject } from '../../foundation/sfs/index'
import { formatLocalDate } from '../../foundation/format/index'
import { parseMapKey, type CustomerDeposit, type PosSession, type PosTicket } from '../core/records/index'
import { fromCents, toCents } from '../../foundation/format/money'
import { parseLocalDateTime, dayOfDateTime, formatMonthDay } from '../../foundation/format/date'

export const CHART_DAY_CHOICES = [7, 10, 14] as const
export const DEFAULT_CHART_DAYS = 10
const TOP = 8
const DAY_MS = 86_400_000


export interface SessionFigure {
  tickets: number
  /** KES. */
  sales: number
  /** Whole KES: round(sales ÷ tickets), 0 without tickets. */
  average: number
}

/** The window of the page: N local days ending today, oldest first. */
export interface ChartWindow {
  /** Local midnight N − 1 days ago, epoch ms. */
  start: number
  /** Today 23:59:59.999, epoch ms. */
  end: number
  /** YYYY-MM-DD of each day, oldest first. */
  days: string[]
  /** "Jan 15" of each day. */
  labels: string[]
}

export function chartWindow(now: Date, n: number): ChartWindow {
  const days: string[] = []
  const labels: string[] = []
  for (let i = n - 1; i >= 0; i--) {
    const d = new Date(now.getFullYear(), now.getMonth(), now.getDate() - i)
    days.push(formatLocalDate(d))
    labels.push(formatMonthDay(d))
  }
  const start = new Date(now.getFullYear(), now.getMonth(), now.getDate() - (n - 1)).getTime()
  const end = new Date(now.getFullYear(), now.getMonth(), now.getDate(), 23, 59, 59, 999).getTime()
  return { start, end, days, labels }
}

/**
 * The payments of a ticket's details (provider id → amount), read without
 * the items; null when the bytes cannot be read (the ticket then counts no
 * payments).
 */
export function ticketPayments(bytes: Uint8Array | null | undefined): [number, number][] | null {
  if (!bytes || bytes.length === 0) return []
  let o: SFSObject
  try {
    o = SFSObject.newFromBinaryData(bytes)
  } catch {
    return null
  }
  if (o.getType('payments') !== SFSDataType.SFS_OBJECT) return []
  const m = o.getSFSObject('payments')!
  const out: [number, number][] = []
  for (const key of m.getKeysArray()) {
    const id = parseMapKey(key)
    const v = m.getDouble(key)
    if (id !== undefined && v !== null && Number.isFinite(v)) out.push([id, v])
  }
  return out
}

export interface CashierFigure {
  uid: number
  sales: number
  tickets: number
  average: number
}

export interface TodayCards {
  sessions: number
  tickets: number
  sales: number
  /** Whole KES per session. */
  perSession: number
}

export interface SessionPageFigures {
  perSession: Map<number, SessionFigure>
  window: ChartWindow
  dailySales: number[]
  dailyTickets: number[]
  collections: number[]
  /** Provider id and amount, largest first, at most 8. */
  methods: { id: number; amount: number }[]
  topCashiers: CashierFigure[]
  /** Null when no session started today. */
  today: TodayCards | null
}

export interface FigureInput {
  sessions: Iterable<PosSession>
  tickets: Iterable<PosTicket>
  deposits: Iterable<CustomerDeposit>
  now: Date
  /** N, the window's days. */
  days: number
}

const figure = (tickets: number, salesCents: number): SessionFigure => ({
  tickets,
  sales: fromCents(salesCents),
  average: tickets > 0 ? Math.round(fromCents(salesCents) / tickets) : 0,
})

/** Every figure of the page in one pass over the tickets. */
export function sessionPageFigures(input: FigureInput): SessionPageFigures {
  const window = chartWindow(input.now, input.days)
  const dayIndex = new Map(window.days.map((d, i) => [d, i]))
  const cashierSince = input.now.getTime() - input.days * DAY_MS

  const sessionTickets = new Map<number, number>()
  const sessionCents = new Map<number, number>()
  const collections = new Array<number>(window.days.length).fill(0)
  const methods = new Map<number, number>()
  const cashiers = new Map<number, { cents: number; tickets: number }>()

  for (const t of input.tickets) {
    const cents = toCents(t.total)
    const session = Number(t.session) || 0
    if (session !== 0) {
      sessionTickets.set(session, (sessionTickets.get(session) ?? 0) + 1)
      sessionCents.set(session, (sessionCents.get(session) ?? 0) + cents)
    }
    const created = parseLocalDateTime(t.created)
    if (!(created >= window.start) && !(created >= cashierSince)) continue
    if (created >= cashierSince) {
      const uid = Number(t.uid) || 0
      const c = cashiers.get(uid)
      if (c) {
        c.cents += cents
        c.tickets++
      } else cashiers.set(uid, { cents, tickets: 1 })
    }
    if (created >= window.start) {
      const payments = ticketPayments(t.details)
      if (!payments) continue
      const i = dayIndex.get(dayOfDateTime(t.created))
      for (const [id, amount] of payments) {
        const c = toCents(amount)
        if (i !== undefined) collections[i] += c
        methods.set(id, (methods.get(id) ?? 0) + c)
      }
    }
  }

  for (const d of input.deposits) {
    if (d.deleted) continue
    const created = parseLocalDateTime(d.created)
    if (!(created >= window.start)) continue
    const c = toCents(d.amount)
    const i = dayIndex.get(dayOfDateTime(d.created))
    if (i !== undefined) collections[i] += c
    methods.set(d.method, (methods.get(d.method) ?? 0) + c)
  }

  const perSession = new Map<number, SessionFigure>()
  const dailySales = new Array<number>(window.days.length).fill(0)
  const dailyTickets = new Array<number>(window.days.length).fill(0)
  const todayKey = window.days[window.days.length - 1]
  let today: TodayCards | null = null
  let todayCents = 0
  for (const s of input.sessions) {
    const n = sessionTickets.get(s.id) ?? 0
    const cents = sessionCents.get(s.id) ?? 0
    perSession.set(s.id, figure(n, cents))
    const day = dayOfDateTime(s.started)
    if (day === '') continue
    const i = dayIndex.get(day)
    if (i !== undefined) {
      dailySales[i] += cents
      dailyTickets[i] += n
    }
    if (day === todayKey) {
      today ??= { sessions: 0, tickets: 0, sales: 0, perSession: 0 }
      today.sessions++
      today.tickets += n
      todayCents += cents
    }
  }
  if (today) {
    today.sales = fromCents(todayCents)
    today.perSession = Math.round(fromCents(todayCents) / today.sessions)
  }

  return {
    perSession,
    window,
    dailySales: dailySales.map((c) => fromCents(c)),
    dailyTickets,
    collections: collections.map((c) => fromCents(c)),
    methods: [...methods]
      .map(([id, c]) => ({ id, amount: fromCents(c) }))
      .sort((a, b) => b.amount - a.amount)
      .slice(0, TOP),
    topCashiers: [...cashiers]
      .map(([uid, c]) => ({ uid, sales: fromCents(c.cents), tickets: c.tickets, average: Math.round(fromCents(c.cents) / c.tickets) }))
      .sort((a, b) => b.sales - a.sales)
      .slice(0, TOP),
    today,
  }
}

/** A value-axis label: "1.5M", "12.0K" or the value; the tickets chart has no "M" step. */
export function axisLabel(value: number, withMillions = true): string {
  if (withMillions && value >= 1_000_000) return `${(value / 1_000_000).toFixed(1)}M`
  if (value >= 1_000) return `${(value / 1_000).toFixed(1)}K`
  return String(value)
}

/** "<h>h <m>m" from whole minutes of the span; "0h 0m" for an unreadable or negative span. */
export function durationText(fromMs: number, toMs: number): string {
  const span = toMs - fromMs
  if (!(span > 0)) return '0h 0m'
  const minutes = Math.floor(span / 60_000)
  return `${Math.floor(minutes / 60)}h ${minutes % 60}m`
}

/** A session's duration: to its stop, or to now while live. */
export function sessionDuration(session: Pick<PosSession, 'status' | 'started' | 'stopped'> | null | undefined, now: Date): string {
  if (!session) return '0h 0m'
  const started = parseLocalDateTime(session.started)
  const stopped = session.status === 0 || session.stopped === '' ? now.getTime() : parseLocalDateTime(session.stopped)
  return durationText(started, stopped)
}
