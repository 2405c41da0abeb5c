// The claims page's window against a store that changes and a service that
// answers or refuses, on a fake clock.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick, reactive } from 'vue'
import { PaymentTransaction } from '../records'
import { PaymentStatus } from '../enums'
import { useClaimsView } from './useClaimsView'

function store() {
  const calls: { ok: () => void; fail: (e: string | null) => void }[] = []
  const s = reactive({
    transactions: new Map<number, PaymentTransaction>(),
    GLOBAL_REQUEST: (_code: number, _body: unknown, ok?: () => void, fail?: (e: string | null) => void) => {
      calls.push({ ok: ok ?? (() => {}), fail: fail ?? (() => {}) })
      return calls.length
    },
  })
  return { s, calls }
}

const paid = (id: number, processed: string) =>
  Object.assign(new PaymentTransaction(), { id, provider: 2, status: PaymentStatus.PAYMENT_COMPLETED, amount: 100, processed, completed: processed })

describe('claims window on a fake clock', () => {
  beforeEach(() => {
    vi.useFakeTimers()
    vi.setSystemTime(new Date(2026, 2, 15, 9, 30, 20))
  })
  afterEach(() => void vi.useRealTimers())

  it('follows new payments until the user edits it', async () => {
    const { s } = store()
    const view = useClaimsView(s as never, 2, 1, new Map())
    expect({ ...view.window }).toEqual({ startDate: '2026-03-14', startTime: '08:00', endDate: '2026-03-15', endTime: '09:30' })
    s.transactions.set(1, paid(1, '2026-03-15 09:30:59'))
    await nextTick()
    expect(view.window.endTime).toBe('09:30')
    s.transactions.set(2, paid(2, '2026-03-15 09:42:05'))
    await nextTick()
    expect(view.window.endTime).toBe('09:42')
    expect(view.rows.value.map((r) => r.transaction.id)).toEqual([1, 2])

    view.setWindow('startTime', '09:00')
    s.transactions.set(3, paid(3, '2026-03-15 10:15:00'))
    await nextTick()
    expect(view.window.endTime).toBe('09:42')
    expect(view.rows.value.map((r) => r.transaction.id)).toEqual([1, 2])
  })

  it('clears "Loading" when the range request fails, and only for the latest request', async () => {
    const { s, calls } = store()
    const view = useClaimsView(s as never, 2, 1, new Map())
    expect([calls.length, view.loading.value]).toEqual([1, true])
    view.setWindow('endTime', '09:45')
    await nextTick()
    expect(calls.length).toBe(2)
    calls[0].fail('busy')
    expect(view.loading.value).toBe(true)
    calls[1].fail('busy')
    expect(view.loading.value).toBe(false)
  })
})
