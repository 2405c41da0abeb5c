// @vitest-environment jsdom
// The deliveries page's opening and its steps, on a store with a recording
// connection and timers the test runs by hand: the day brought back to the
// active session's, the day's sessions asked for, a lone session chosen only
// after its wait, and a supplier refused without a session.
import { describe, expect, it } from 'vitest'
import { defineComponent, h, nextTick } from 'vue'
import { mount } from '@vue/test-utils'
import { MessageCode } from '../../foundation/messageCodes'
import { posFixture } from '../../testing/pos/posFixture'
import { LONE_SESSION_DELAY_MS } from './deliveryPage'
import { useDeliveryPage, type DeliveryPageEnv } from './useDeliveryPage'

function setUp(sessions: Record<string, unknown>, selectedDate = '2026-01-20') {
  const f = posFixture({ now: new Date(2026, 0, 20, 9, 0) })
  f.push({ k: 'activeSession', p: { session: 31, created: '2026-01-15 06:00:00' } }, { k: 'sessions', p: sessions })
  f.store.supplier.selectedDate = selectedDate
  const timers: { fn: () => void; ms: number; cleared: boolean }[] = []
  const errors: string[] = []
  const env: DeliveryPageEnv = {
    notifier: () => ({ postNotificationError: (title, text) => void errors.push(`${title}:${text}`) }),
    setTimeout: (fn, ms) => (timers.push({ fn, ms, cleared: false }), timers.length as unknown as ReturnType<typeof setTimeout>),
    clearTimeout: (id) => {
      if (id !== undefined) timers[(id as unknown as number) - 1].cleared = true
    },
  }
  let page!: ReturnType<typeof useDeliveryPage>
  const wrapper = mount(defineComponent({ setup: () => ((page = useDeliveryPage(f.store, env)), () => h('div')) }))
  const pending = () => timers.filter((t) => !t.cleared)
  return { f, page, wrapper, pending, errors }
}

const day15 = { '31': { id: 31, status: 0, started: '2026-01-15 06:00:00' } }

describe('deliveries page', () => {
  it("opens on the active session's day, asks for its sessions, and chooses the lone one only after its wait", () => {
    const { f, pending, wrapper } = setUp(day15)
    expect(f.store.supplier.selectedDate).toBe('2026-01-15')
    expect(f.sent.map((s) => [s.code, (s.json.request as Record<string, unknown>).existingKeys])).toEqual([[MessageCode.MESSAGE_STORE_DATA_REQUEST, [31]]])
    expect(pending().map((t) => t.ms)).toEqual([LONE_SESSION_DELAY_MS.opening])
    expect(f.store.supplier.selectedSessionId).toBe(0)
    pending()[0].fn()
    expect(f.store.supplier.selectedSessionId).toBe(31)
    wrapper.unmount()
  })

  it('a later day brings a second session: none is chosen by itself; a day of one chooses it after the shorter wait', async () => {
    const { f, page, pending } = setUp({ ...day15, '30': { id: 30, status: 1, started: '2026-01-14 06:00:00' }, '29': { id: 29, status: 1, started: '2026-01-14 18:00:00' } })
    pending()[0].fn()
    page.setDay('2026-01-14')
    expect([f.store.supplier.selectedSessionId, f.store.supplier.selectedDate]).toEqual([0, '2026-01-14'])
    await nextTick()
    expect(pending()).toEqual([])
    f.store.sessions.delete(29)
    await nextTick()
    expect(pending().map((t) => t.ms)).toEqual([LONE_SESSION_DELAY_MS.later])
    pending()[0].fn()
    expect(f.store.supplier.selectedSessionId).toBe(30)
  })

  it('refuses a supplier without a session; with one it opens a new delivery; a failed session load is reported', () => {
    const { f, page, errors } = setUp({})
    page.chooseSupplier(4)
    expect([errors, f.store.supplier.activeSupplier]).toEqual([['Session Required:Please select a session first'], 0])
    f.fail('Session expired', 0)
    expect(errors.at(-1)).toBe('Load Sessions:Session expired')
    page.selectSession(31)
    page.startNew()
    page.chooseSupplier(4)
    expect(f.store.supplier.tempDelivery).toMatchObject({ id: 0, session: 31, supplier: 4 })
    expect(page.showEditor.value).toBe(true)
  })
})
