// The SMS manager page's rules: how many numbers the box holds, the message
// length in code points (an emoji is one character, as the provider counts
// it), when sending is allowed, and the follow-up of a queued campaign.
import type { CampaignResult } from './records'
import { formatMoney } from '../foundation/format/number'

export const MESSAGE_LIMIT = 720
export const CAMPAIGN_POLL_MS = 2000
export const CAMPAIGN_POLL_LIMIT_MS = 120_000

/** The numbers as the page counts them: pieces between newlines, commas, semicolons, bars and slashes, trimmed, non-empty. */
export function splitNumbers(text: string): string[] {
  return text
    .split(/[\n\r,;|/]+/)
    .map((p) => p.trim())
    .filter((p) => p !== '')
}

/** "3 numbers entered.", "1 number entered.", or "" when none. */
export function numberCountText(text: string): string {
  const n = splitNumbers(text).length
  return n === 0 ? '' : `${n} number${n === 1 ? '' : 's'} entered.`
}

export const codePoints = (text: string): number => [...text].length

export function canSend(phones: string, message: string, sending: boolean): boolean {
  return phones.trim() !== '' && message.trim() !== '' && codePoints(message) <= MESSAGE_LIMIT && !sending
}

export function skippedText(result: CampaignResult): string {
  const n = result.skipped
  return n > 0 ? `${n} invalid or duplicate number${n === 1 ? '' : 's'} skipped.` : ''
}

/** en-KE with exactly two decimals. */
export const creditText = (balance: number): string => formatMoney(balance)

export function lastCheckedText(at: number): string {
  if (at === 0) return 'Balance not checked yet'
  const time = new Intl.DateTimeFormat('en-US', { hour: '2-digit', minute: '2-digit', second: '2-digit' }).format(new Date(at))
  return `Last checked ${time}`
}

export interface CampaignFollowStore {
  smsManager: { lastResult: CampaignResult | null }
  API_SMS_CAMPAIGN_STATUS(campaignId: number): number
  API_SMS_BALANCE(): number
}

export interface Timers {
  now(): number
  setInterval(fn: () => void, ms: number): unknown
  clearInterval(handle: unknown): void
}

export const browserTimers: Timers = {
  now: () => Date.now(),
  setInterval: (fn, ms) => globalThis.setInterval(fn, ms),
  clearInterval: (h) => globalThis.clearInterval(h as ReturnType<typeof setInterval>),
}

/**
 * Follows one campaign at a time: asked at once and every 2 s, until it is
 * no longer the current result, its status is "complete" (then the balance
 * is read again) or 120 s have passed. `follow` is called whenever the
 * current campaign id changes; `stop` when the page goes.
 */
export function campaignFollower(store: CampaignFollowStore, timers: Timers = browserTimers) {
  let handle: unknown = null
  let campaignId = 0
  let startedAt = 0

  function stop(): void {
    if (handle !== null) timers.clearInterval(handle)
    handle = null
  }

  function tick(): void {
    const r = store.smsManager.lastResult
    if (!r || r.campaignId !== campaignId) return stop()
    if (r.status === 'complete') {
      stop()
      store.API_SMS_BALANCE()
      return
    }
    if (timers.now() - startedAt >= CAMPAIGN_POLL_LIMIT_MS) return stop()
    store.API_SMS_CAMPAIGN_STATUS(campaignId)
  }

  return {
    follow(id: number): void {
      stop()
      campaignId = id
      if (id === 0) return
      startedAt = timers.now()
      store.API_SMS_CAMPAIGN_STATUS(id)
      handle = timers.setInterval(tick, CAMPAIGN_POLL_MS)
    },
    /** Called when the result's figures change, so that a completed campaign stops at once. */
    check(): void {
      const r = store.smsManager.lastResult
      if (handle !== null && r && r.campaignId === campaignId && r.status === 'complete') tick()
    },
    stop,
    get running(): boolean {
      return handle !== null
    },
  }
}
