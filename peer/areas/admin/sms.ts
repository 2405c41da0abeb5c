// The SMS side of the stand-in's system business: a fixed credit, sends
// that check and count the numbers by the service's own rules and send
// nothing, and campaigns that move to "complete" over the polls.
import { ReplyError } from '../../messageService'

/** A message's most characters, counted in code points as the provider counts them (an emoji is one). */
export const MESSAGE_LIMIT = 720
export const MAX_NUMBERS = 1000
export const NO_MESSAGE = 'Type a message to send.'
export const MESSAGE_TOO_LONG = `A message has at most ${MESSAGE_LIMIT} characters.`
export const TOO_MANY_NUMBERS = 'Send to at most 1,000 numbers at a time.'
export const NO_VALID_NUMBER = 'Enter at least one valid Kenyan mobile number.'
export const NO_SUCH_CAMPAIGN = 'That campaign is not available.'

export const DEMO_CREDIT = 1234.5
export const DEMO_PARTNER_ID = '4500-DEMO'

/** The pieces of a list of numbers: between newlines, commas, semicolons, bars and slashes, trimmed, blanks left out. */
export function numberPieces(text: string): string[] {
  return text
    .split(/[\n\r,;|/]+/)
    .map((p) => p.trim())
    .filter((p) => p !== '')
}

const codePoints = (text: string): number => [...text].length

/** A Kenyan mobile number as 2547… or 2541…, or null when it is not one. */
export function kenyanMobile(text: string): string | null {
  const t = text.replace(/[\s-]/g, '')
  const m = /^(?:\+?254|0)([17]\d{8})$/.exec(t)
  return m ? `254${m[1]}` : null
}

export interface Campaign {
  id: number
  companyCode: string
  numbers: string[]
  skipped: number
  polls: number
}

/** The numbers that will be sent to and how many were skipped (invalid or repeated). */
export function checkSend(phones: string, message: string): { numbers: string[]; skipped: number } {
  if (message.trim() === '') throw new ReplyError(NO_MESSAGE)
  if (codePoints(message) > MESSAGE_LIMIT) throw new ReplyError(MESSAGE_TOO_LONG)
  const pieces = numberPieces(phones)
  if (pieces.length > MAX_NUMBERS) throw new ReplyError(TOO_MANY_NUMBERS)
  const numbers = [...new Set(pieces.map(kenyanMobile).filter((n): n is string => n !== null))]
  if (numbers.length === 0) throw new ReplyError(NO_VALID_NUMBER)
  return { numbers, skipped: pieces.length - numbers.length }
}

/**
 * A campaign's figures at its next poll (its status as "campaignStatus": the
 * reply's "status" is the success flag): the first finds half of it sent,
 * the second finds it complete. Numbers ending in 9 stand for handsets that
 * never take the message, so "failed" shows something.
 */
export function campaignFigures(c: Campaign): Record<string, unknown> {
  c.polls++
  const total = c.numbers.length
  if (c.polls < 2) {
    const sent = Math.ceil(total / 2)
    return { campaignStatus: 'sending', total, queued: total - sent, sent, delivered: 0, failed: 0, unknown: 0 }
  }
  const failed = c.numbers.filter((n) => n.endsWith('9')).length
  return { campaignStatus: 'complete', total, queued: 0, sent: total, delivered: total - failed, failed, unknown: 0 }
}
