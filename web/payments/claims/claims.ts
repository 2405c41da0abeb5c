// Claims on completed payments: who claimed how much of each, the claim
// window of the claims page (which follows new payments until the user
// moves it), the filters and summary of the page, and the check of an
// amount before it is sent. Amounts are compared in cents: a float
// remainder such as 1000.3 - 10.1 must still accept its exact remainder.
import { SFSObject } from '../../foundation/sfs/index'
import { formatDateTime, formatLocalDate, localTimeText, parseDateTime, parseDay } from '../../foundation/format/date'
import { PaymentStatus } from '../enums'
import { PaymentClaims, type PaymentTransaction } from '../records'
import { fromCents, toCents } from '../../foundation/format/money'

export const UNKNOWN_USER = 'Unknown User'
export const INVALID_CLAIM = 'Invalid claim amount'

/** The claims held in `details`; none when empty or unreadable. */
export function decodePaymentClaims(details: Uint8Array): PaymentClaims | null {
  if (details.length === 0) return null
  try {
    return new PaymentClaims().decode(SFSObject.newFromBinaryData(details))
  } catch {
    return null
  }
}

export interface ClaimEntry {
  uid: number
  name: string
  amount: number
  timestamp: number
}

export interface ClaimInfo {
  claimedAmount: number
  /** Amount less claims; negative when the service accepted more. */
  remainingAmount: number
  remainingCents: number
  userClaim: ClaimEntry | null
  allClaims: ClaimEntry[]
}

/** What a transaction's claims add up to, as seen by user `me`. */
export function claimInfo(
  t: Pick<PaymentTransaction, 'amount' | 'details'>,
  me: number,
  usersMap: ReadonlyMap<number, string>,
): ClaimInfo {
  const claims = decodePaymentClaims(t.details)
  const allClaims: ClaimEntry[] = []
  let claimedCents = 0
  for (const [uid, c] of claims?.claims ?? []) {
    claimedCents += toCents(c.total)
    allClaims.push({ uid, name: usersMap.get(uid) ?? UNKNOWN_USER, amount: c.total, timestamp: c.timestamp })
  }
  const remainingCents = toCents(t.amount) - claimedCents
  return {
    claimedAmount: fromCents(claimedCents),
    remainingAmount: fromCents(remainingCents),
    remainingCents,
    userClaim: allClaims.find((c) => c.uid === me) ?? null,
    allClaims,
  }
}

/** The amount typed in the claim dialog, checked against what is left: null when it may be sent. */
export function claimAmountError(amount: number, remainingCents: number): string | null {
  const cents = toCents(Number(amount))
  return !Number.isFinite(Number(amount)) || cents <= 0 || cents > remainingCents ? INVALID_CLAIM : null
}

/** The body of a claim: the amount goes as whole cents ÷ 100, so 990.2 rather than 990.1999…. */
export function claimBody(providerId: number, transactionId: number, userId: number, amount: number): SFSObject {
  const o = new SFSObject()
  o.putLong('providerId', providerId)
  o.putLong('transactionId', transactionId)
  o.putLong('userId', userId)
  o.putDouble('amount', fromCents(toCents(amount)))
  return o
}

export function removeClaimBody(providerId: number, transactionId: number, userId: number): SFSObject {
  const o = new SFSObject()
  o.putLong('providerId', providerId)
  o.putLong('transactionId', transactionId)
  o.putLong('userId', userId)
  o.putDouble('amount', 0)
  return o
}

// ---------------------------------------------------------------- window

export interface ClaimWindow {
  startDate: string
  startTime: string
  endDate: string
  endTime: string
}

/** Yesterday 08:00 to now, local. */
export function defaultClaimWindow(now: Date): ClaimWindow {
  const yesterday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1)
  return { startDate: formatLocalDate(yesterday), startTime: '08:00', endDate: formatLocalDate(now), endTime: localTimeText(now) }
}

function hourMinute(text: string, hourMissing: number, minuteMissing: number): [number, number] {
  const [h, m] = text.split(':')
  const hour = h === undefined || h === '' || !Number.isFinite(Number(h)) ? hourMissing : Number(h)
  const minute = m === undefined || m === '' || !Number.isFinite(Number(m)) ? minuteMissing : Number(m)
  return [hour, minute]
}

/** The window as two instants: start at :00.000, end at :59.999 of its minute. Null when a date is missing. */
export function claimWindowBounds(w: ClaimWindow): { start: Date; end: Date } | null {
  const s = parseDay(w.startDate)
  const e = parseDay(w.endDate)
  if (!s || !e) return null
  const [sh, sm] = hourMinute(w.startTime, 0, 0)
  const [eh, em] = hourMinute(w.endTime, 23, 59)
  s.setHours(sh, sm, 0, 0)
  e.setHours(eh, em, 59, 999)
  return { start: s, end: e }
}

const time = (text: string) => parseDateTime(text || 'x').getTime()

/** Completed payments of the provider whose `processed` time lies within the bounds. */
export function inWindow<T extends PaymentTransaction>(transactions: Iterable<T>, providerId: number, bounds: { start: Date; end: Date } | null): T[] {
  if (!bounds || providerId === 0) return []
  const from = bounds.start.getTime()
  const to = bounds.end.getTime()
  const out: T[] = []
  for (const t of transactions) {
    if (t.provider !== providerId || t.status !== PaymentStatus.PAYMENT_COMPLETED) continue
    const at = time(t.processed)
    if (at >= from && at <= to) out.push(t)
  }
  return out
}

/**
 * The window moved to the newest completed payment of the provider when that
 * payment is later than its end; null when it need not move.
 */
export function followNewest(w: ClaimWindow, transactions: Iterable<PaymentTransaction>, providerId: number): ClaimWindow | null {
  const bounds = claimWindowBounds(w)
  if (!bounds || providerId === 0) return null
  let newest = -Infinity
  for (const t of transactions) {
    if (t.provider !== providerId || t.status !== PaymentStatus.PAYMENT_COMPLETED) continue
    const at = time(t.processed)
    if (at > newest) newest = at
  }
  if (!Number.isFinite(newest) || newest <= bounds.end.getTime()) return null
  const d = new Date(newest)
  return { ...w, endDate: formatLocalDate(d), endTime: localTimeText(d) }
}

/** The range request's ends as the service writes date-times. */
export function windowTexts(bounds: { start: Date; end: Date }): { startDate: string; endDate: string } {
  return { startDate: formatDateTime(bounds.start), endDate: formatDateTime(bounds.end) }
}

// ---------------------------------------------------------------- filters

export type ClaimFilter = 'all' | 'claimed' | 'unclaimed' | 'partial'

export const CLAIM_FILTERS: { value: ClaimFilter; label: string }[] = [
  { value: 'all', label: 'All Transactions' },
  { value: 'claimed', label: 'With Claims' },
  { value: 'unclaimed', label: 'No Claims' },
  { value: 'partial', label: 'Partial Claims' },
]

export interface ClaimRow {
  transaction: PaymentTransaction
  info: ClaimInfo
}

export interface ClaimFilters {
  search: string
  claim: ClaimFilter
  /** "all" or a user id. */
  user: string
}

/** Rows with their claims decoded once, for the filters and the summary. */
export function claimRows(list: readonly PaymentTransaction[], me: number, usersMap: ReadonlyMap<number, string>): ClaimRow[] {
  return list.map((transaction) => ({ transaction, info: claimInfo(transaction, me, usersMap) }))
}

/** The rows the filters keep, newest `processed` first. */
export function filterClaimRows(rows: readonly ClaimRow[], f: ClaimFilters): ClaimRow[] {
  const term = f.search.toLowerCase()
  const user = f.user === 'all' ? null : Number(f.user)
  const kept = rows.filter(({ transaction: t, info }) => {
    if (term && !t.name.toLowerCase().includes(term) && !t.phone.includes(term) && !t.reference.toLowerCase().includes(term)) return false
    const has = info.allClaims.length > 0
    if (f.claim === 'claimed' && !has) return false
    if (f.claim === 'unclaimed' && has) return false
    if (f.claim === 'partial' && (!has || info.remainingCents === 0)) return false
    if (user !== null && !info.allClaims.some((c) => c.uid === user)) return false
    return true
  })
  const keyed = kept.map((r) => ({ r, at: time(r.transaction.processed) }))
  keyed.sort((a, b) => b.at - a.at || b.r.transaction.id - a.r.transaction.id)
  return keyed.map((k) => k.r)
}

/** The users who claimed in the window and are known, once each, in order of first appearance. */
export function claimUserOptions(rows: readonly ClaimRow[], usersMap: ReadonlyMap<number, string>): { value: string; label: string }[] {
  const seen = new Set<number>()
  const out = [{ value: 'all', label: 'All Users' }]
  for (const { info } of rows) {
    for (const c of info.allClaims) {
      if (seen.has(c.uid) || !usersMap.has(c.uid)) continue
      seen.add(c.uid)
      out.push({ value: String(c.uid), label: usersMap.get(c.uid)! })
    }
  }
  return out
}

export interface ClaimSummary {
  total: number
  claimed: number
  unclaimed: number
  withClaims: number
  withRemaining: number
  /** The chosen user's claimed sum, when a user is chosen. */
  userClaimed: number | null
  /** Whole percent. */
  claimRate: number
}

export function claimSummary(rows: readonly ClaimRow[], user: string): ClaimSummary {
  const uid = user === 'all' ? null : Number(user)
  let total = 0
  let claimed = 0
  let unclaimed = 0
  let withClaims = 0
  let withRemaining = 0
  let userCents = 0
  for (const { transaction, info } of rows) {
    total += toCents(transaction.amount)
    claimed += toCents(info.claimedAmount)
    unclaimed += info.remainingCents
    if (info.allClaims.length > 0) withClaims++
    if (info.remainingCents > 0) withRemaining++
    if (uid !== null) for (const c of info.allClaims) if (c.uid === uid) userCents += toCents(c.amount)
  }
  return {
    total: fromCents(total),
    claimed: fromCents(claimed),
    unclaimed: fromCents(unclaimed),
    withClaims,
    withRemaining,
    userClaimed: uid === null ? null : fromCents(userCents),
    claimRate: total === 0 ? 0 : Math.round((claimed / total) * 100),
  }
}

/** A row offers "Claim" when the user has no claim on it and something is left. */
export const canClaim = (info: ClaimInfo): boolean => info.userClaim === null && info.remainingCents > 0

/** Administrators (level 1 or 2) may remove any claim; others only their own. */
export const canRemoveClaim = (claimUid: number, me: number, admin: boolean): boolean => admin || claimUid === me

/** The administrator's user picker: the first 10 with no query, else up to 20 matching the name or id. */
export function pickUsers(usersMap: ReadonlyMap<number, string>, query: string): { id: number; name: string }[] {
  const all = [...usersMap].map(([id, name]) => ({ id, name }))
  const q = query.trim().toLowerCase()
  if (q === '') return all.slice(0, 10)
  return all.filter((u) => u.name.toLowerCase().includes(q) || String(u.id).includes(q)).slice(0, 20)
}
