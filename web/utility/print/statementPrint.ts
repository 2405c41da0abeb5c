// The texts of the printed statement: English dates, money in the en-KE form
// with two decimals, and the DR/CR marks of its balances.
import { kshMoney } from '../../foundation/format/money'
import type { StatementEntry } from '../statement'
import { closingMark, runningMark } from '../statement'
import { parseDateTime, formatDateShort } from '../../foundation/format/date'

function asDate(text: string): Date | null {
  if (!text) return null
  const d = /^\d{4}-\d{2}-\d{2}( \d{2}:\d{2}(:\d{2})?)?$/.test(text) ? parseDateTime(text) : new Date(text)
  return Number.isNaN(d.getTime()) ? null : d
}

/** "March 4, 2026 at 09:15 AM" style: the long English date with hour and minute. */
export function longDateTime(text: string): string {
  const d = asDate(text)
  return d ? d.toLocaleString('en-US', { year: 'numeric', month: 'long', day: 'numeric', hour: '2-digit', minute: '2-digit' }) : text
}

/** "Mar 4, 2026"; the opening entry's stand-in date shows "-". */
export function entryShortDate(e: Pick<StatementEntry, 'type' | 'date'>): string {
  if (e.type === 'opening-debt') return '-'
  const d = asDate(e.date)
  return d ? formatDateShort(d) : e.date || '-'
}

export function entryTypeText(e: Pick<StatementEntry, 'type'>): string {
  return e.type === 'opening-debt' ? 'B/F' : e.type === 'reading' ? 'Reading' : 'Payment'
}

/** Readings as previous → current with their units and rate; others their description. */
export function entryDescription(e: StatementEntry): string {
  if (e.type !== 'reading') return e.description
  return `${e.prev ?? 0} → ${e.reading ?? 0} (${e.units ?? 0} units @ ${kshMoney(e.rate ?? 0)})`
}

/** The running balance: its size and "DR" when owed. */
export const runningText = (balance: number): string => `${kshMoney(Math.abs(balance))} ${runningMark(balance)}`

/** The closing balance: its size and "DR" when the customer owes on the service's sign. */
export const closingText = (balance: number): string => `${kshMoney(Math.abs(balance))} ${closingMark(balance)}`

/** The opening debt brought forward, with "(DR)" above 0 and "(CR)" below. */
export function broughtForward(debt: number): string {
  const mark = debt > 0 ? ' (DR)' : debt < 0 ? ' (CR)' : ''
  return `${kshMoney(Math.abs(debt))}${mark}`
}
