// The stock sheet's rows and totals, the sessions of a day, the typed counts
// and transfer changes across failed saves and pushed sheets, Copy, the
// print job and reconciliation.
import { describe, expect, it } from 'vitest'
import { posFixture } from '../../testing/pos/posFixture'
import { PageOrientation, PageSize } from '../../foundation/print/printerState'
import { bytesToBase64 } from '../../foundation/sfs/index'
import { StockSheetDetails, StockSheetItem, StockTransfer, type PosSession } from '../core/records/index'
import { sessionsOnDate, stockSheetRows, stockSheetTotals } from './stocksheet'
import { reconciliationRows, reconciliationStatus, readCount } from './reconciliation'

type F = ReturnType<typeof posFixture>
type Item = Partial<StockSheetItem> & { id: number }

function detailsBytes(items: Item[], transfers: Partial<StockTransfer>[] = []): Uint8Array {
  const d = new StockSheetDetails()
  for (const i of items) d.items.set(i.id, Object.assign(new StockSheetItem(), i))
  for (const t of transfers) d.transfers.set(`${t.user}_${t.id}`, Object.assign(new StockTransfer(), t))
  return d.toBytes()
}

/** Pushes the sheet of a session as the service would. */
function pushSheet(f: F, session: number, items: Item[], transfers: Partial<StockTransfer>[] = []): void {
  f.push({ k: 'stocksheets', p: { [String(session)]: { id: session, session, details: bytesToBase64(detailsBytes(items, transfers)) } } })
}

/** A store with products 11 and 12, session `session` of 15 January and its sheet selected. */
function sheetFixture(session: number, items: Item[], transfers: Partial<StockTransfer>[] = []): F {
  const f = posFixture()
  f.push(
    { k: 'products', p: { '11': { id: 11, did: 2, name: 'Sugar', quantity: 5 }, '12': { id: 12, did: 1, name: 'Milk', quantity: 20 } } },
    { k: 'sessions', p: { [String(session)]: { id: session, started: '2026-01-15 06:00:00', status: 0 } } },
  )
  pushSheet(f, session, items, transfers)
  f.store.stocksheet.selectedSessionId = session
  f.store.STOCKSHEET_LOAD_STOCKSHEET()
  return f
}

const row = (f: F, id: number) => stockSheetRows(f.store).find((r) => r.id === id)!

describe('stock sheet rows', () => {
  it.each([
    { name: 'typed opening on the baseline', session: 1, item: { id: 12, open: 0, add: 3, sold: 2 }, open: '7', close: undefined, want: { open: 7, total: 10, eClose: 8, close: 0, discrepancy: -8 } },
    { name: 'negative opening becomes 0', session: 1, item: { id: 12, open: 5, add: 3, sold: 2 }, open: '-4', close: undefined, want: { open: 0, total: 3, eClose: 1 } },
    { name: 'negative close stays', session: 2, item: { id: 12, open: 10, add: 5, sold: 12 }, open: undefined, close: '-4', want: { close: -4, eClose: 3, discrepancy: -7 } },
    { name: 'counted short', session: 2, item: { id: 12, open: 10, add: 5, sold: 12 }, open: undefined, close: '2', want: { total: 15, eClose: 3, discrepancy: -1 } },
    { name: 'text that is not a number is 0', session: 2, item: { id: 12, open: 4, add: 0, sold: 0 }, open: undefined, close: 'abc', want: { close: 0, discrepancy: -4 } },
  ])('$name', ({ session, item, open, close, want }) => {
    const f = sheetFixture(session, [item])
    if (open !== undefined) f.store.STOCKSHEET_UPDATE_ITEM_OPEN(12, open)
    if (close !== undefined) f.store.STOCKSHEET_UPDATE_ITEM_CLOSE(12, close)
    expect(row(f, 12)).toMatchObject(want)
  })

  it('sorts by display number, names missing products and counts only open holds', () => {
    const f = sheetFixture(2, [{ id: 11, open: 1 }, { id: 99, open: 1 }, { id: 12, open: 1 }])
    f.push({
      k: 'customerHolds',
      p: {
        '1': { id: 1, product: 12, remaining: 2, status: 0 },
        '2': { id: 2, product: 12, remaining: 5, status: 1 },
        '3': { id: 3, product: 12, remaining: 7, status: 2 },
        '4': { id: 4, product: 12, remaining: 1.5, status: 0 },
      },
    })
    expect(stockSheetRows(f.store).map((r) => [r.id, r.name, r.held])).toEqual([[99, 'Unknown Product #99', 0], [12, 'Milk', 3.5], [11, 'Sugar', 0]])
  })

  it('sums every column over all rows', () => {
    const f = sheetFixture(2, [{ id: 11, open: 10, add: 5, sold: 12, close: 2 }, { id: 12, open: 4, add: 1, sold: 5 }])
    expect(stockSheetTotals(stockSheetRows(f.store))).toEqual({ open: 14, add: 6, total: 20, sold: 17, held: 0, eClose: 3, close: 2, discrepancy: -1 })
  })

  it('Copy sets each close to the stored total less sold, ignoring typed openings', () => {
    const f = sheetFixture(1, [{ id: 11, open: 10, add: 5, total: 15, sold: 12 }, { id: 12, open: 2, total: 2, sold: 2 }])
    f.store.STOCKSHEET_UPDATE_ITEM_OPEN(12, 6)
    f.store.STOCKSHEET_HANDLE_COPY_STOCK()
    expect(stockSheetRows(f.store).map((r) => [r.id, r.close, r.discrepancy])).toEqual([[12, 0, -4], [11, 3, 0]])
  })

  it('offers the sessions that started on the local day, oldest first', () => {
    const s = (id: number, started: string) => ({ id, started }) as PosSession
    const sessions = [s(3, '2026-01-15 22:10:00'), s(1, '2026-01-14 23:59:59'), s(2, '2026-01-15 00:00:00'), s(4, '2026-01-16 00:00:00'), s(5, '')]
    expect(sessionsOnDate(sessions, '2026-01-15').map((x) => x.id)).toEqual([2, 3])
    expect(sessionsOnDate(sessions, '2026-01-17')).toEqual([])
  })
})

describe('saving the stock sheet', () => {
  it('keeps typed counts through a failed save and a pushed sheet, and the retry sends them', () => {
    const f = sheetFixture(2, [{ id: 11, open: 10, add: 5, total: 15, sold: 12 }, { id: 12, open: 4, total: 4 }])
    f.store.STOCKSHEET_UPDATE_ITEM_CLOSE(11, 2)
    f.store.STOCKSHEET_UPDATE_ITEM_OPEN(12, 9) // not the baseline session: not written
    f.store.STOCKSHEET_HANDLE_SAVE()
    const sent = (i: number) => StockSheetDetails.fromBytes(f.sent[i].message.getSFSObject('stocksheet')!.getByteArray('details')!)
    expect(f.sent[0].code).toBe(2006)
    expect([sent(0).items.get(11)?.close, sent(0).items.get(12)?.open]).toEqual([2, 4])
    f.fail('The service is busy.')
    expect(f.toasts).toEqual(['error:Stocksheet Error:The service is busy.'])
    expect([f.store.stocksheet.closeEdits.get(11), f.store.stocksheet.submitting]).toEqual([2, false])
    // A sale elsewhere pushes the sheet again: the working copy is reloaded, the count stays.
    pushSheet(f, 2, [{ id: 11, open: 10, add: 5, total: 15, sold: 13 }, { id: 12, open: 4, total: 4 }])
    f.store.STOCKSHEET_RELOAD_WORKING_COPY()
    expect(row(f, 11)).toMatchObject({ sold: 13, close: 2, discrepancy: 0 })
    f.store.STOCKSHEET_HANDLE_SAVE()
    expect(sent(1).items.get(11)).toMatchObject({ close: 2, sold: 13 })
    f.reply()
    expect(f.store.stocksheet.closeEdits.size).toBe(0)
    expect(f.toasts.at(-1)).toBe('success:Stocksheet Saved:Stocksheet updated successfully!')
  })

  it('keeps a count typed while the save was in flight', () => {
    const f = sheetFixture(2, [{ id: 11 }, { id: 12 }])
    f.store.STOCKSHEET_UPDATE_ITEM_CLOSE(11, 2)
    f.store.STOCKSHEET_HANDLE_SAVE()
    f.store.STOCKSHEET_UPDATE_ITEM_CLOSE(11, 3)
    f.store.STOCKSHEET_UPDATE_ITEM_CLOSE(12, 1)
    f.reply()
    expect([...f.store.stocksheet.closeEdits]).toEqual([[11, 3], [12, 1]])
  })

  it('writes typed openings on the baseline session', () => {
    const f = sheetFixture(1, [{ id: 12, open: 0, add: 3, sold: 2 }])
    f.store.STOCKSHEET_UPDATE_ITEM_OPEN(12, '7')
    f.store.STOCKSHEET_HANDLE_SAVE()
    expect(StockSheetDetails.fromBytes(f.sent[0].message.getSFSObject('stocksheet')!.getByteArray('details')!).items.get(12)?.open).toBe(7)
  })

  it('drops typed counts and transfer changes on a date or session change', () => {
    const f = sheetFixture(2, [{ id: 11 }])
    f.store.STOCKSHEET_UPDATE_ITEM_CLOSE(11, 2)
    f.store.TRANSFER_COMMIT(3, 11, 'add', '4')
    f.store.STOCKSHEET_HANDLE_SESSION_CHANGE()
    expect([f.store.stocksheet.closeEdits.size, f.store.stockTransfer.edits.size]).toEqual([0, 0])
    f.store.STOCKSHEET_UPDATE_ITEM_CLOSE(11, 2)
    f.store.STOCKSHEET_HANDLE_DATE_CHANGE()
    expect([f.store.stocksheet.closeEdits.size, f.store.stocksheet.selectedSessionId, f.store.stocksheet.tempStocksheet]).toEqual([0, 0, null])
  })

  it('keeps transfer changes through a failed save and a worker-sale push, and the retry sends them', () => {
    const f = sheetFixture(2, [{ id: 12, total: 30 }], [{ id: 12, user: 3, open: 2, sold: 1 }])
    expect(f.store.TRANSFER_COMMIT(7, 12, 'add', '10')).toBe(true)
    expect(f.store.TRANSFER_COMMIT(3, 12, 'take', '1')).toBe(true)
    f.store.STOCKSHEET_HANDLE_SAVE()
    f.fail('Stock sheet busy')
    expect(f.store.stockTransfer.edits.size).toBe(2)
    // A worker sale pushes the sheet with more sold.
    pushSheet(f, 2, [{ id: 12, total: 30 }], [{ id: 12, user: 3, open: 2, sold: 2 }])
    f.store.STOCKSHEET_RELOAD_WORKING_COPY()
    f.store.STOCKSHEET_HANDLE_SAVE()
    const transfers = StockSheetDetails.fromBytes(f.sent[1].message.getSFSObject('stocksheet')!.getByteArray('details')!).transfers
    expect([...transfers].map(([k, t]) => [k, t.id, t.user, t.open, t.add, t.take, t.sold])).toEqual([
      ['3_12', 12, 3, 2, 0, 1, 2],
      ['7_12', 12, 7, 0, 10, 0, 0],
    ])
    f.reply()
    expect(f.store.stockTransfer.edits.size).toBe(0)
  })
})

describe('the stock sheet print', () => {
  it('queues the session sheet on landscape A4 named by the session start and id', () => {
    const f = sheetFixture(2, [{ id: 11 }])
    expect(f.store.STOCKSHEET_PRINT()).toBe(true)
    expect(f.printed).toHaveLength(1)
    const job = f.printed[0]
    expect([job.name, job.filename, job.pageSize, job.orientation]).toEqual(['stocksheet', 'stocksheet-Thu Jan 15 2026-2.pdf', PageSize.A4, PageOrientation.Landscape])
    expect(job.data).toMatchObject({ type: 'empty', session: { id: 2 } })
    f.store.stocksheet.selectedSessionId = 5
    expect(f.store.STOCKSHEET_PRINT()).toBe(false)
  })
})

describe('reconciliation', () => {
  function counts() {
    const f = posFixture()
    f.push(
      { k: 'categories', p: { '1': { id: 1, name: 'Dairy' } } },
      { k: 'products', p: { '11': { id: 11, did: 2, name: 'Sugar', quantity: 5, sku: 'DK-11' }, '12': { id: 12, did: 1, name: 'Milk', quantity: 20, category: 1 } } },
    )
    return f
  }

  it.each([
    { name: 'a changed count is staged', set: [[11, 7]], entries: [[11, 7]] },
    { name: 'the current quantity removes the entry', set: [[11, 7], [11, 5]], entries: [] },
    { name: 'a negative count is ignored', set: [[11, -1]], entries: [] },
    { name: 'an unknown product is ignored', set: [[99, 3]], entries: [] },
    { name: 'a zero count is staged', set: [[12, 0]], entries: [[12, 0]] },
  ])('$name', ({ set, entries }) => {
    const f = counts()
    for (const [id, n] of set) f.store.RECONCILE_SET_ACTUAL_COUNT(id, n)
    expect([...f.store.reconciliation.tempReconciliations]).toEqual(entries)
  })

  it('sends mode and only the changed products, and keeps them when the save fails', () => {
    const f = counts()
    f.store.reconciliation.reconciliationMode = 'current'
    f.store.RECONCILE_SET_ACTUAL_COUNT(12, 18.5)
    f.store.RECONCILE_HANDLE_SAVE()
    expect([f.sent[0].code, f.sent[0].json]).toEqual([2019, { mode: 'current', items: { '12': 18.5 }, b: 2 }])
    f.fail('No such product.')
    expect(f.store.reconciliation.tempReconciliations.size).toBe(1)
    f.store.reconciliation.isLocked = true
    expect(f.store.RECONCILE_HANDLE_SAVE()).toBe(0)
    f.store.RECONCILE_SET_ACTUAL_COUNT(11, 1)
    expect(f.store.reconciliation.tempReconciliations.has(11)).toBe(false)
  })

  it('lists, filters and searches rows with their status', () => {
    const f = counts()
    f.store.RECONCILE_SET_ACTUAL_COUNT(11, 7)
    expect(reconciliationRows(f.store).map((r) => [r.product.id, r.actualCount])).toEqual([[12, undefined], [11, 7]])
    f.store.reconciliation.filterStatus = 'modified'
    expect(reconciliationRows(f.store).map((r) => r.product.id)).toEqual([11])
    f.store.reconciliation.filterStatus = 'all'
    f.store.reconciliation.searchQuery = 'dairy'
    expect(reconciliationRows(f.store).map((r) => r.product.id)).toEqual([12])
    expect([reconciliationStatus(false, true), reconciliationStatus(true, true), reconciliationStatus(true, false), reconciliationStatus(false, false)]).toEqual(['clear', 'CHG', 'OK', 'OK'])
    expect([readCount(''), readCount('  '), readCount('-2'), readCount('x'), readCount('0'), readCount('4.5')]).toEqual([null, null, null, null, 0, 4.5])
  })
})
