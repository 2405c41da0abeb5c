// Bulk disbursement: reading a pasted list of phones (with ID numbers in
// agent mode, amounts optional) into entries, what the review marks, when
// the batch may be sent, and the request body.
import { SFSArray, SFSObject } from '../../foundation/sfs/index'
import { putTextField } from '../../foundation/records/wire'
import { PaymentMethodCategory } from '../../payments/index'
import type { DisburseEntry, DisburseMode, DisburseState } from './store'
import { fromCents, sumCents } from '../../foundation/format/money'

/**
 * A phone as the service takes it: digits only; a leading country code 254
 * and then one leading 0 dropped; nine digits left get the 0 back. Anything
 * else is returned as it remains (a text without digits becomes empty).
 */
export function normalizeDisbursePhone(text: string): string {
  let d = text.replace(/\D+/g, '')
  if (d.startsWith('254')) d = d.slice(3)
  if (d.startsWith('0')) d = d.slice(1)
  return d.length === 9 ? `0${d}` : d
}

const AMOUNT = /^\d+(?:\.\d+)?$/
const SHORT_GROUP = /^\d{1,3}$/
const THOUSANDS_TAIL = /^\d{3}(?:\.\d+)?$/

/** An amount part read strictly: digits with an optional fraction; anything else (blank, "100abc") is not a number. */
export function strictAmount(text: string): number {
  return AMOUNT.test(text) ? Number(text) : NaN
}

export interface ParsedLines {
  entries: DisburseEntry[]
  /** The non-blank lines not taken, as pasted (trimmed). */
  rejected: string[]
}

/**
 * Reads the pasted list. Each non-blank line is split at commas and its
 * parts trimmed. Client mode: phone, then an optional amount; agent mode:
 * phone, ID number, then an optional amount. A missing amount takes the
 * default. A line is taken when the phone (and in agent mode the ID number)
 * is not empty and the amount is a number above 0. Since the list is
 * comma-separated, an amount written with a thousands comma
 * ("0712345678,1,000") would pay 1: such a line (an amount of 1 to 3 digits
 * followed by a part of exactly three digits) is not taken.
 */
export function parseDisburseLines(text: string, mode: DisburseMode, defaultAmount: number): ParsedLines {
  const entries: DisburseEntry[] = []
  const rejected: string[] = []
  const amountAt = mode === 'agent' ? 2 : 1
  // Most pastes hold plain line feeds; the regular expression is only for text with carriage returns.
  const rows = text.includes('\r') ? text.split(/\r?\n|\r/) : text.split('\n')
  for (const raw of rows) {
    const line = raw.trim()
    if (line === '') continue
    const parts = line.split(',')
    for (let i = 0; i < parts.length; i++) parts[i] = parts[i].trim()
    const phone = normalizeDisbursePhone(parts[0])
    const kid = mode === 'agent' ? (parts[1] ?? '') : ''
    let amount = defaultAmount
    if (parts.length > amountAt) {
      const part = parts[amountAt]
      const next = parts[amountAt + 1]
      amount = next !== undefined && SHORT_GROUP.test(part) && THOUSANDS_TAIL.test(next) ? NaN : strictAmount(part)
    }
    const ok = phone !== '' && (mode !== 'agent' || (parts.length >= 2 && kid !== '')) && amount > 0
    if (ok) entries.push({ phone, amount, kid })
    else rejected.push(line)
  }
  return { entries, rejected }
}

/** A mobile number the service pays: ten digits beginning 07 or 01. */
export const isPayablePhone = (phone: string) => /^0[17]\d{8}$/.test(phone)

export interface EntryMarks {
  repeated: boolean
  badPhone: boolean
}

/** What the review marks on each entry: a phone met more than once, a phone that is not a payable mobile number. */
export function entryMarks(entries: readonly DisburseEntry[]): EntryMarks[] {
  const seen = new Map<string, number>()
  for (const e of entries) seen.set(e.phone, (seen.get(e.phone) ?? 0) + 1)
  return entries.map((e) => ({ repeated: (seen.get(e.phone) ?? 0) > 1, badPhone: !isPayablePhone(e.phone) }))
}

/** The sum of the entries' amounts, added in cents. */
export function disburseTotal(entries: readonly DisburseEntry[]): number {
  return fromCents(sumCents(entries.map((e) => e.amount)))
}

/** Whether the batch may be sent: entries, a method and a category chosen, nothing running, every entry complete. */
export function canSubmitDisburse(s: DisburseState): boolean {
  return (
    s.entries.length > 0 &&
    s.selectedProviderId > 0 &&
    s.selectedExpenseCategory > 0 &&
    !s.isProcessing &&
    s.entries.every((e) => e.phone !== '' && e.amount > 0 && (s.paymentMode !== 'agent' || e.kid.trim() !== ''))
  )
}

export const methodOfMode = (mode: DisburseMode) => (mode === 'agent' ? PaymentMethodCategory.METHOD_MPESA_AGENT : PaymentMethodCategory.METHOD_MPESA_CLIENT)

/** The bulk disbursement request. */
export function disburseBody(s: DisburseState): SFSObject {
  const body = new SFSObject()
  body.putLong('method', methodOfMode(s.paymentMode))
  body.putLong('providerId', s.selectedProviderId)
  body.putLong('providerSourceId', s.selectedProviderSourceId)
  body.putLong('expenseCategory', s.selectedExpenseCategory)
  putTextField(body, 'description', s.description)
  body.putDouble('total', disburseTotal(s.entries))
  const users = new SFSArray()
  for (const e of s.entries) {
    const u = new SFSObject()
    putTextField(u, 'phone', e.phone)
    u.putDouble('amount', e.amount)
    putTextField(u, 'kid', s.paymentMode === 'agent' ? e.kid : '')
    users.addSFSObject(u)
  }
  body.putSFSArray('users', users)
  return body
}

/** Changing the mode starts over: no entries, no text, no method or source. */
export function changeMode(s: DisburseState, mode: DisburseMode): void {
  Object.assign(s, { paymentMode: mode, entries: [], rawInput: '', selectedProviderId: 0, selectedProviderSourceId: 0, activeTab: 'input' })
}

/** Parses the pasted text into the state; the review opens only when something was kept. */
export function parseIntoState(s: DisburseState): string[] {
  const { entries, rejected } = parseDisburseLines(s.rawInput, s.paymentMode, s.defaultAmount)
  s.entries = entries
  if (entries.length > 0) s.activeTab = 'review'
  return rejected
}

/** Removing the last entry returns to the input tab. */
export function removeEntry(s: DisburseState, index: number): void {
  s.entries.splice(index, 1)
  if (s.entries.length === 0) s.activeTab = 'input'
}
