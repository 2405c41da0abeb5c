// The holds page against a point-of-sale store on a recording connection.
import { describe, expect, it } from 'vitest'
import { posFixture } from '../../testing/pos/posFixture'
import { createHoldsPage, type HoldNotice } from './holdsPage'

function setup() {
  const f = posFixture()
  f.push(
    { k: 'customers', p: { '5': { id: 5, name: 'Grace Wambui', phone: '0711' } } },
    { k: 'customerHolds', p: { '1': { id: 1, cid: 5, product: 101, quantity: 2.5, remaining: 2.5, unittype: 'kg', status: 0, created: '2026-01-15 09:00:00' } } },
  )
  const notices: HoldNotice[] = []
  const queued: string[] = []
  const page = createHoldsPage(f.store, {
    notice: (n) => void notices.push(n),
    queue: () => ({ postNotificationSuccess: () => {}, postNotificationError: (t, m) => void queued.push(`${t}: ${m}`) }),
  })
  return { f, page, notices, queued }
}

describe('the holds page', () => {
  it('opens by fetching the holds it lacks; a failure goes to the notification queue', () => {
    const { f, page, queued } = setup()
    page.mount()
    expect(f.sent.at(-1)!.json.request).toMatchObject({ keys: ['customerHolds'], filters: [0], existingKeys: [1] })
    f.fail('offline')
    expect(queued).toEqual(['Customer Holds: offline'])
  })

  it('refuses a release beyond what remains, and releases all that remains', () => {
    const { f, page, notices } = setup()
    page.openRelease(f.store.customerHolds.get(1)!)
    expect(page.state.quantity).toBe(2.5)
    const before = f.sent.length
    page.state.quantity = '2.6'
    page.release()
    expect(notices.at(-1)).toEqual({ type: 'warning', title: 'Too much', message: 'Only 2.5 remains on this hold.' })
    expect(f.sent.length).toBe(before)
    page.state.quantity = '2.5'
    page.release()
    expect(f.sent.at(-1)!.json).toMatchObject({ hold: 1, quantity: 2.5 })
    f.reply({})
    expect(notices.at(-1)).toEqual({ type: 'success', title: 'Goods released', message: '2.5 kg released to Grace Wambui.' })
    expect(page.state.releasing).toBeNull()
  })

  it('refreshes every hold again and says how it went', () => {
    const { f, page, notices } = setup()
    page.refresh()
    expect(f.sent.at(-1)!.json.request).toMatchObject({ existingKeys: [] })
    f.reply({})
    expect(notices.at(-1)).toEqual({ type: 'success', title: 'Holds refreshed', message: 'Customer holds are up to date.' })
    page.refresh()
    f.fail('timeout')
    expect(notices.at(-1)).toEqual({ type: 'error', title: 'Refresh failed', message: 'timeout' })
  })
})
