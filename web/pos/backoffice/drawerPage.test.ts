// The cash drawer page against a store on a fake service: what it sends on
// mount and on the quiet refresh (nothing while the document is hidden), the
// session kept chosen when the day's sessions arrive, and cash recorded only
// in the active session with amounts it can read.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../foundation/messageCodes'
import { posFixture } from '../../testing/pos/posFixture'
import { AMOUNT_ERROR } from './drawerModel'
import { createDrawerPage, REFRESH_MS, type DrawerPageEnv } from './drawerPage'

function setUp(opts: { visible?: boolean; confirm?: boolean } = {}) {
  const f = posFixture({ now: new Date(2026, 0, 15, 12, 0) })
  f.push(
    { k: 'activeSession', p: { session: 31 } },
    {
      k: 'sessions',
      p: {
        '30': { id: 30, status: 1, started: '2026-01-14 06:00:00', stopped: '2026-01-14 22:00:00' },
        '31': { id: 31, status: 0, started: '2026-01-15 06:00:00', stopped: '' },
      },
    },
  )
  const ticks: (() => void)[] = []
  const env: DrawerPageEnv = {
    now: () => new Date(2026, 0, 15, 12, 0),
    confirm: () => opts.confirm ?? true,
    visible: () => opts.visible ?? true,
    setInterval: (fn, ms) => (ms === REFRESH_MS ? ticks.push(fn) : 0),
    clearInterval: () => void ticks.splice(0),
  }
  const page = createDrawerPage(f.store, env)
  const sent = (code: number) => f.sent.filter((s) => s.code === code)
  return { f, page, ticks, sent }
}

describe('cash drawer page', () => {
  it('on mount selects the active session, fetches the day\'s sessions over 30 days and loads the drawer', () => {
    const { f, page, sent } = setUp()
    page.mount()
    expect(f.store.drawerSelection.session).toBe(31)
    const range = sent(MessageCode.MESSAGE_STORE_DATA_REQUEST)[0].json.request as Record<string, unknown>
    expect([range.keys, range.startDate, range.endDate, range.existingKeys]).toEqual([['sessions'], '2025-12-16 00:00:00', '2026-01-15 23:59:59', []])
    expect(sent(MessageCode.MESSAGE_POS_DRAWER_DAY).map((s) => s.json.session)).toEqual([31])
    page.unmount()
    expect(f.store.drawerSelection.session).toBeNull()
  })

  it.each([
    { visible: true, loads: 2 },
    { visible: false, loads: 1 },
  ])('the 4-second refresh loads quietly only while the document is visible ($visible)', ({ visible, loads }) => {
    const { f, page, ticks, sent } = setUp({ visible })
    page.mount()
    ticks[0]()
    expect(sent(MessageCode.MESSAGE_POS_DRAWER_DAY)).toHaveLength(loads)
    expect(f.store.drawer.loading).toBe(true) // the mount's load, not the quiet one
    page.unmount()
    expect(ticks).toHaveLength(0)
  })

  it('moving to a day without the chosen session picks the newest offered and loads it', () => {
    const { f, page, sent } = setUp()
    page.mount()
    page.previousDay()
    // 14 January offers only the stopped session 30: the live 31 started on the 15th.
    expect(page.state.day).toBe('2026-01-14')
    expect(f.store.drawerSelection.session).toBe(30)
    expect(sent(MessageCode.MESSAGE_POS_DRAWER_DAY).map((s) => s.json.session)).toEqual([31, 30])
    expect(page.recordBlocked.value).toBe('Cash movements can only be recorded in the active session #31.')
    page.nextDay()
    page.nextDay()
    expect(page.state.day).toBe('2026-01-15')
  })

  it('records cash only in the active session, with amounts it can read, then goes back to today', () => {
    const { f, page, sent } = setUp()
    page.mount()
    page.select(30)
    page.state.credit = '12,50'
    page.record()
    expect([page.state.localMessage, page.state.localError]).toEqual(['Cash movements can only be recorded in the active session #31.', true])
    page.select(31)
    expect(page.state.localMessage).toBe('')
    page.state.credit = '12.345'
    page.record()
    expect(page.state.localMessage).toBe(AMOUNT_ERROR)
    page.state.credit = '12,50'
    page.state.note = '  Change given  '
    page.record()
    expect(sent(MessageCode.MESSAGE_POS_DRAWER_OPEN).map((s) => s.json)).toEqual([{ credit: 1250, debit: 0, note: 'Change given', b: 2 }])
    expect([page.state.credit, page.state.debit, page.state.note, page.state.day]).toEqual(['', '', '', '2026-01-15'])
    expect(f.store.drawerSelection.session).toBe(31)
  })

  it('asks before deleting or restoring an entry and sends nothing when refused', () => {
    const refused = setUp({ confirm: false })
    refused.page.mount()
    refused.page.toggleEntry(1, false)
    expect(refused.sent(MessageCode.MESSAGE_POS_DRAWER_ENTRY)).toHaveLength(0)
    const agreed = setUp()
    agreed.page.mount()
    agreed.page.toggleEntry(1, true)
    expect(agreed.sent(MessageCode.MESSAGE_POS_DRAWER_ENTRY).map((s) => s.json)).toEqual([{ session: 31, id: 1, deleted: false, b: 2 }])
  })

  it('saves an empty opening as a manual 0 and refuses one it cannot read', () => {
    const { page, sent } = setUp()
    page.mount()
    page.saveOpening()
    page.state.opening = '-3'
    page.saveOpening()
    expect(page.state.localMessage).toBe('Opening must be a number like 12.50')
    expect(sent(MessageCode.MESSAGE_POS_DRAWER_OPENING).map((s) => [s.json.source, s.json.opening])).toEqual([['manual', 0]])
  })
})
