// What the stand-in holds every record to, whichever area and request
// carries it: numbers that are numbers, money the client can show and type
// back. Handlers keep their own rules (an amount above 0, a price of 0 or
// more); these are the bounds beneath all of them, in one place.
import { SFSDataType as T, type SFSObject } from '../web/foundation/sfs/index'
import { ReplyError } from './messageService'
import { fromCents, roundToCents, toCents } from '../web/foundation/format/money'

/** The largest amount held: 12 whole digits and cents, the most the client's amount fields take. */
export const MONEY_MAX = 999_999_999_999.99
export const MONEY_MAX_CENTS = 99_999_999_999_999
export const MONEY_OUT_OF_RANGE = 'Amounts must be numbers in whole cents of at most 999,999,999,999.99.'

const NUMERIC = new Set<number>([T.BYTE, T.SHORT, T.INT, T.LONG, T.FLOAT, T.DOUBLE])

/**
 * The number sent under key: null when absent (or NULL), NaN when the value
 * is not a number. Read from the sent object because the records' readers
 * turn text and non-finite values into 0, which would let them pass as 0.
 */
export function sentNumber(o: SFSObject, key: string): number | null {
  const t = o.getType(key)
  if (t === null || t === T.NULL) return null
  if (!NUMERIC.has(t)) return NaN
  return o.getDouble(key) ?? NaN
}

/** Finite and no further from 0 than the largest amount held. */
export const withinMoneyBound = (x: number): boolean => Number.isFinite(x) && Math.abs(x) <= MONEY_MAX

/**
 * Money the service can hold: finite, whole cents, within the bound. A value
 * is whole cents when it is the number nearest some amount with two decimals
 * (rounding to cents and back gives it again), or differs from one only by
 * the noise of adding decimals in binary (0.1 + 0.2).
 */
export function isMoney(x: number): boolean {
  if (!withinMoneyBound(x)) return false
  const c = toCents(x)
  return fromCents(c) === x || Math.abs(x * 100 - c) < 1e-4
}

/** Refuses an amount that is not money; returns it in exact cents (noise dropped) when it is. */
export function checkMoney(x: number): number {
  if (!isMoney(x)) throw new ReplyError(MONEY_OUT_OF_RANGE)
  return roundToCents(x)
}

/** Refuses an amount in cents beyond the bound (the caller checks that it is a whole number). */
export function checkCents(cents: number): number {
  if (!(Math.abs(cents) <= MONEY_MAX_CENTS)) throw new ReplyError(MONEY_OUT_OF_RANGE)
  return cents
}

/**
 * Refuses a change that would take a balance or running total the service
 * keeps past the bound, with the same text as an amount past it: each amount
 * may be money while what they add up to is not. `cents` is the total the
 * change leaves and `beforeCents` the total without it, both in whole cents.
 * A total already past the bound without the change (rent falling due month
 * by month needs no request) may still move back toward zero, so that the
 * payment bringing it down, or an edit of something else, is taken.
 */
export function checkBalanceCents(cents: number, beforeCents = 0): number {
  if (Math.abs(cents) <= MONEY_MAX_CENTS) return cents
  if (Math.abs(beforeCents) > MONEY_MAX_CENTS && Math.abs(cents) <= Math.abs(beforeCents)) return cents
  throw new ReplyError(MONEY_OUT_OF_RANGE)
}

/** Refuses a rate (a price per unit, which may have more decimals than cents) that is not finite or beyond the bound. */
export function checkRate(x: number): number {
  if (!withinMoneyBound(x)) throw new ReplyError(MONEY_OUT_OF_RANGE)
  return x
}

/** Refuses a record sent whose named amounts, where present, are not money. */
export function checkMoneyFields(o: SFSObject, keys: readonly string[]): void {
  for (const key of keys) {
    const x = sentNumber(o, key)
    if (x !== null) checkMoney(x)
  }
}

/** Text lengths in characters: names of people, things and places, and titles; notes and remarks; descriptions. */
export const NAME_MAX = 100
export const NOTE_MAX = 500
export const DESCRIPTION_MAX = 1000
/** An SMS template's name and message, in characters. */
export const SMS_TEMPLATE_NAME_MAX = 80
export const SMS_TEMPLATE_MESSAGE_MAX = 720
export const NAME_TOO_LONG = 'Names may be at most 100 characters.'
export const NOTE_TOO_LONG = 'Notes may be at most 500 characters.'
export const DESCRIPTION_TOO_LONG = 'Descriptions may be at most 1,000 characters.'

/** The record fields held to a length, by what they hold; requests may keep tighter limits of their own. */
const TEXT_LIMITS: readonly { fields: readonly string[]; max: number; error: string }[] = [
  { fields: ['name', 'firstname', 'lastname', 'nickname', 'title'], max: NAME_MAX, error: NAME_TOO_LONG },
  { fields: ['note', 'notes', 'remarks', 'comment'], max: NOTE_MAX, error: NOTE_TOO_LONG },
  { fields: ['description'], max: DESCRIPTION_MAX, error: DESCRIPTION_TOO_LONG },
]

/** More than max characters, a character outside the basic plane counting once (a page's `maxlength` counts it twice, so never fewer). */
function longerThan(text: string, max: number): boolean {
  if (text.length <= max) return false
  let n = 0
  for (const _ of text) if (++n > max) return true
  return false
}

/**
 * Refuses a record about to be kept whose names, notes or description are
 * longer than the service holds. Every way a record is kept (an area's
 * requests and the generic record request) passes its records through here.
 */
export function checkTextLimits(record: SFSObject): void {
  for (const { fields, max, error } of TEXT_LIMITS) {
    for (const key of fields) {
      const t = record.getType(key)
      if (t !== T.UTF_STRING && t !== T.TEXT) continue
      if (longerThan((t === T.TEXT ? record.getText(key) : record.getUtfString(key)) ?? '', max)) throw new ReplyError(error)
    }
  }
}
