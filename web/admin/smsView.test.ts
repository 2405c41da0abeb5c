// The SMS manager's counting rules and the campaign follow-up, with a paused fake clock.
import { describe, expect, it } from 'vitest'
import { reactive } from 'vue'
import type { CampaignResult } from './records'
import { CAMPAIGN_POLL_MS, campaignFollower, canSend, codePoints, numberCountText, splitNumbers, type Timers } from './smsView'

describe('numbers entered', () => {
  it.each([
    ['', 0, ''],
    ['0712000001', 1, '1 number entered.'],
    ['0712000001, 0712000002\n0712000003', 3, '3 numbers entered.'],
    ['0712000001/0712000002;', 2, '2 numbers entered.'],
    [' ; , \n\n | ', 0, ''],
    ['0712000001|0712000002\r\n\r\n0712000003', 3, '3 numbers entered.'],
  ])('%j', (text, n, note) => {
    expect(splitNumbers(text)).toHaveLength(n)
    expect(numberCountText(text)).toBe(note)
  })
})

describe('sending is allowed', () => {
  const emoji = '😀'
  it.each([
    ['0712000001', 'Hi', false, true],
    ['  ', 'Hi', false, false],
    ['0712000001', '   ', false, false],
    ['0712000001', 'Hi', true, false],
    ['0712000001', emoji.repeat(720), false, true],
    ['0712000001', emoji.repeat(721), false, false],
    ['0712000001', 'a'.repeat(721), false, false],
  ])('%#', (phones, message, sending, allowed) => expect(canSend(phones, message, sending)).toBe(allowed))

  it('counts code points, not UTF-16 units', () => expect([codePoints('😀😀'), '😀😀'.length]).toEqual([2, 4]))
})

function fakeTimers() {
  let now = 0
  let next = 1
  const intervals = new Map<number, { fn: () => void; ms: number; at: number }>()
  const timers: Timers = {
    now: () => now,
    setInterval: (fn, ms) => (intervals.set(next, { fn, ms, at: now + ms }), next++),
    clearInterval: (h) => void intervals.delete(h as number),
  }
  const advance = (ms: number) => {
    const end = now + ms
    for (;;) {
      const due = [...intervals.entries()].filter(([, t]) => t.at <= end).sort((a, b) => a[1].at - b[1].at)[0]
      if (!due) break
      now = due[1].at
      due[1].at += due[1].ms
      due[1].fn()
    }
    now = end
  }
  return { timers, advance, intervals }
}

function follower() {
  const calls: string[] = []
  const result = (campaignId: number): CampaignResult => ({ campaignId, status: 'queued', total: 2, queued: 2, skipped: 0, sent: 0, delivered: 0, failed: 0, unknown: 0 })
  const store = reactive({
    smsManager: { lastResult: result(41) as CampaignResult | null },
    API_SMS_CAMPAIGN_STATUS: (id: number) => (calls.push(`status ${id}`), 1),
    API_SMS_BALANCE: () => (calls.push('balance'), 1),
  })
  const t = fakeTimers()
  return { store, calls, result, ...t, f: campaignFollower(store, t.timers) }
}

describe('campaign follow-up', () => {
  it('asks at once and every 2 s, and on completion stops and reads the balance once', () => {
    const { store, calls, advance, intervals, f } = follower()
    f.follow(41)
    advance(CAMPAIGN_POLL_MS * 2)
    expect(calls).toEqual(['status 41', 'status 41', 'status 41'])
    store.smsManager.lastResult!.status = 'complete'
    advance(CAMPAIGN_POLL_MS * 3)
    expect(calls.slice(3)).toEqual(['balance'])
    expect([f.running, intervals.size]).toEqual([false, 0])
  })

  it('stops after 120 s of a campaign that never completes, keeping its figures', () => {
    const { store, calls, advance, f } = follower()
    f.follow(41)
    advance(200_000)
    expect(calls.filter((c) => c === 'status 41')).toHaveLength(60)
    expect(calls).not.toContain('balance')
    expect([f.running, store.smsManager.lastResult?.status]).toEqual([false, 'queued'])
  })

  it('stops when the result is gone or another campaign, and a new campaign starts its own poll', () => {
    const { store, calls, result, advance, intervals, f } = follower()
    f.follow(41)
    store.smsManager.lastResult = null
    advance(CAMPAIGN_POLL_MS)
    expect([f.running, calls]).toEqual([false, ['status 41']])
    store.smsManager.lastResult = result(42)
    f.follow(42)
    f.follow(42)
    expect(intervals.size).toBe(1)
    f.stop()
    advance(CAMPAIGN_POLL_MS * 5)
    expect(calls).toEqual(['status 41', 'status 42', 'status 42'])
  })

  it('a completed status seen between polls stops at once', () => {
    const { store, calls, f } = follower()
    f.follow(41)
    store.smsManager.lastResult!.status = 'complete'
    f.check()
    expect([f.running, calls]).toEqual([false, ['status 41', 'balance']])
  })
})
