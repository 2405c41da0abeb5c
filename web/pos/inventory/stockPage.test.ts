// @vitest-environment jsdom
// The stock sheet page mounted on a store fed by pushes: the first session of
// the day is chosen on the next turn, a pushed sheet replaces the working
// copy while typed counts stay, and a new date clears them; the transfers
// page keeps an unsaved change across a push the same way.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { bytesToBase64 } from '../../foundation/sfs/index'
import { fakeService } from '../../testing/fakeService'
import { posFixture } from '../../testing/pos/posFixture'
import { StockSheetDetails, StockSheetItem, StockTransfer } from '../core/records/index'
import PosStockPage from './PosStockPage.vue'
import PosStockTransfersPage from './PosStockTransfersPage.vue'

const mounted: VueWrapper[] = []
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
})
afterEach(() => {
  while (mounted.length > 0) mounted.pop()!.unmount()
  vi.useRealTimers()
})

function sheet(sold: number, transfers: Partial<StockTransfer>[] = []): string {
  const d = new StockSheetDetails()
  d.items.set(12, Object.assign(new StockSheetItem(), { id: 12, open: 10, total: 10, sold }))
  for (const t of transfers) d.transfers.set(`${t.user}_${t.id}`, Object.assign(new StockTransfer(), t))
  return bytesToBase64(d.toBytes())
}

/** A shop with today's session 30 and its sheet, and a page of it mounted. */
function open(component: unknown) {
  const svc = fakeService({ 'tillro.businessCode': '4500' })
  const f = posFixture()
  f.push(
    { k: 'products', p: { '12': { id: 12, did: 1, name: 'Milk' } } },
    { k: 'sessions', p: { '30': { id: 30, started: '2026-01-15 06:00:00', status: 0 } } },
    { k: 'activeSession', p: { session: 30, stocksheet: 30, created: '2026-01-15 06:00:00' } },
    { k: 'stocksheets', p: { '30': { id: 30, session: 30, details: sheet(2, [{ id: 12, user: 3, add: 5 }]) } } },
  )
  const w = mount(component as never, { props: { pos: f.store } as never, global: { plugins: [svc.pinia] as never } })
  mounted.push(w)
  return { f, w }
}

const input = (w: VueWrapper, testId: string) => w.find(`[data-testid="${testId}"]`).element as HTMLInputElement

describe('the stock sheet page', () => {
  it('chooses the day\'s first session on the next turn and keeps a typed count across a pushed sheet', async () => {
    const { f, w } = open(PosStockPage)
    expect(f.store.stocksheet.selectedSessionId).toBe(0)
    await vi.runAllTimersAsync()
    expect(f.store.stocksheet.selectedSessionId).toBe(30)
    expect(w.find('[data-testid="stock-row"]').exists()).toBe(true)

    const close = w.find('[data-testid="stock-close"]')
    await close.setValue('6')
    await close.trigger('change')
    expect(f.store.stocksheet.closeEdits.get(12)).toBe(6)

    f.push({ k: 'stocksheets', p: { '30': { id: 30, session: 30, details: sheet(4) } } })
    await Promise.resolve()
    expect(f.store.stocksheet.tempStocksheetDetails?.items.get(12)?.sold).toBe(2)
    await vi.runAllTimersAsync()
    expect(f.store.stocksheet.tempStocksheetDetails?.items.get(12)?.sold).toBe(4)
    expect(input(w, 'stock-close').value).toBe('6')
    expect(w.find('[data-testid="stock-eclose"]').text()).toBe('6')
    expect((w.find('[data-testid="stock-save"]').element as HTMLButtonElement).disabled).toBe(false)

    f.store.stocksheet.selectedDate = '2026-01-14'
    f.store.STOCKSHEET_HANDLE_DATE_CHANGE()
    await vi.runAllTimersAsync()
    expect([f.store.stocksheet.closeEdits.size, f.store.stocksheet.selectedSessionId]).toEqual([0, 0])
    expect(w.find('[data-testid="stock-empty"]').exists()).toBe(true)
  })
})

describe('the transfers page', () => {
  it('commits a typed quantity and keeps it across a pushed sheet', async () => {
    const { f, w } = open(PosStockTransfersPage)
    await vi.runAllTimersAsync()
    f.store.TRANSFER_SET_VIEW(3)
    await vi.runAllTimersAsync()
    const taken = w.find('[data-testid="ledger-row"][data-key="3_12"] [data-testid="ledger-taken"]')
    await taken.setValue('2')
    await taken.trigger('change')
    expect(f.store.stockTransfer.edits.get('3_12')).toEqual({ take: 2 })
    expect((w.find('[data-testid="transfer-save"]').element as HTMLButtonElement).disabled).toBe(false)

    f.push({ k: 'stocksheets', p: { '30': { id: 30, session: 30, details: sheet(3, [{ id: 12, user: 3, add: 5, sold: 1 }]) } } })
    await vi.runAllTimersAsync()
    expect(w.find('[data-testid="ledger-row"][data-key="3_12"] [data-testid="ledger-active"]').text()).toBe('2')
    expect((w.find('[data-testid="ledger-row"][data-key="3_12"] [data-testid="ledger-taken"]').element as HTMLInputElement).value).toBe('2')
  })
})
