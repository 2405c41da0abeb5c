// The daily report's bulk send against a store on a fake service: one send
// for all chosen customers, busy until the last answer whatever the order,
// one success toast only when every report was queued, and no second send
// while one is in flight.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../foundation/messageCodes'
import { posFixture } from '../../testing/pos/posFixture'
import { sendButtonText, sendDailyReports, type DailyReport } from './salesSms'
import { NOT_CONNECTED } from '../../foundation/business/requestOutcome'

const reports: DailyReport[] = [
  { customer: 4, message: 'Hello Amina' },
  { customer: 5, message: 'Hello Baraka' },
  { customer: 6, message: 'Hello Chebet' },
]

function setUp() {
  const f = posFixture()
  const outcomes: boolean[] = []
  const send = () => sendDailyReports(f.store, f.env.notifier, reports, (ok) => outcomes.push(ok))
  const button = () => sendButtonText(f.store.submittingBulkSms, reports.length)
  return { f, outcomes, send, button }
}

describe('daily report bulk send', () => {
  it('sends one request per customer and stays "Sending..." until the last reply, in any order', () => {
    const { f, outcomes, send, button } = setUp()
    expect(button()).toBe('Send (3)')
    expect(send()).toBe(true)
    expect(f.sent.map((s) => [s.code, s.json.customers, s.json.message])).toEqual(
      reports.map((r) => [MessageCode.MESSAGE_POS_BULK_SMS, [r.customer], r.message]),
    )
    for (const index of [1, 2]) {
      f.reply({}, index)
      expect(button()).toBe('Sending...')
      expect(f.toasts).toEqual([])
    }
    f.reply({}, 0)
    expect(button()).toBe('Send (3)')
    expect(f.toasts).toEqual(['success:Bulk SMS:SMS queued successfully!'])
    expect(outcomes).toEqual([true])
  })

  it('toasts each failure and no success; the flag clears only when every request has answered', () => {
    const { f, outcomes, send } = setUp()
    send()
    f.fail('Customer opted out of SMS', 1)
    expect(f.store.submittingBulkSms).toBe(true)
    f.reply({}, 0)
    expect(f.store.submittingBulkSms).toBe(true)
    f.reply({}, 2)
    expect(f.store.submittingBulkSms).toBe(false)
    expect(f.toasts).toEqual(['error:Bulk SMS:Customer opted out of SMS'])
    expect(outcomes).toEqual([false])
  })

  it('a second press while sending sends nothing; after the last answer a new send goes out', () => {
    const { f, send } = setUp()
    send()
    expect(send()).toBe(false)
    expect(f.sent).toHaveLength(3)
    f.reply({}, 0)
    f.reply({}, 1)
    expect(send()).toBe(false)
    expect(f.sent).toHaveLength(3)
    f.reply({}, 2)
    expect(send()).toBe(true)
    expect(f.sent).toHaveLength(6)
  })

  it('without a connection every report fails at once and the send ends, not stuck busy', () => {
    const f = posFixture({ connected: false })
    expect(sendDailyReports(f.store, f.env.notifier, reports)).toBe(true)
    expect(f.store.submittingBulkSms).toBe(false)
    expect(f.toasts).toEqual(Array(3).fill(`error:Bulk SMS:${NOT_CONNECTED}`))
  })

  it('an empty selection sends nothing and sets no flag', () => {
    const f = posFixture()
    expect(sendDailyReports(f.store, f.env.notifier, [])).toBe(false)
    expect([f.sent.length, f.store.submittingBulkSms]).toEqual([0, false])
  })
})
