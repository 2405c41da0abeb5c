// Stock handed to workers: commits of typed quantities, the overlay of
// unsaved changes on the sheet, what is issued out and left in the store,
// the ledgers and the side panel's figures.
import { describe, expect, it } from 'vitest'
import { PosProduct, StockSheetDetails, StockSheetItem, StockTransfer } from '../core/records/index'
import {
  activeWorkers,
  allWorkersLedger,
  commitTransfer,
  effectiveTransfers,
  ledgerTotals,
  mainStoreRows,
  remainingInStore,
  workerLedger,
  workerSummary,
  type TransferEdit,
} from './transfers'
import type { StockSheetRow } from './stocksheet'

const entry = (user: number, id: number, q: Partial<StockTransfer> = {}) => Object.assign(new StockTransfer(), { user, id, ...q })
const sheetOf = (...entries: StockTransfer[]) => new Map(entries.map((t) => [`${t.user}_${t.id}`, t]))
const shown = (m: Map<string, StockTransfer>) => [...m].map(([k, t]) => [k, t.open, t.add, t.take, t.sold])

describe('transfer commits', () => {
  it.each([
    { name: 'giving 10 of product 12 to worker 7', sheet: [], commits: [[7, 12, 'add', '10']], recorded: [true], result: [['7_12', 0, 10, 0, 0]] },
    { name: 'taking back part', sheet: [entry(7, 12, { add: 10 })], commits: [[7, 12, 'take', '2.5']], recorded: [true], result: [['7_12', 0, 10, 2.5, 0]] },
    { name: '0 removes an entry left empty', sheet: [entry(7, 12, { add: 10 })], commits: [[7, 12, 'add', '0']], recorded: [true], result: [] },
    { name: '0 keeps an entry the worker sold from', sheet: [entry(7, 12, { add: 10, sold: 3 })], commits: [[7, 12, 'add', '0']], recorded: [true], result: [['7_12', 0, 0, 0, 3]] },
    { name: '0 without an entry changes nothing', sheet: [], commits: [[7, 12, 'add', '0']], recorded: [false], result: [] },
    { name: 'negative and text are cleared, not stored', sheet: [entry(7, 12, { add: 4, take: 1 })], commits: [[7, 12, 'add', '-3'], [7, 12, 'take', 'abc']], recorded: [true, true], result: [] },
    { name: 'an emptied field of a new entry', sheet: [], commits: [[7, 12, 'take', '5'], [7, 12, 'take', '']], recorded: [true, true], result: [] },
  ] as { name: string; sheet: StockTransfer[]; commits: [number, number, 'add' | 'take', string][]; recorded: boolean[]; result: unknown[] }[])(
    '$name',
    ({ sheet, commits, recorded, result }) => {
      const base = sheetOf(...sheet)
      const edits = new Map<string, TransferEdit>()
      expect(commits.map(([w, p, field, text]) => commitTransfer(base, edits, w, p, field, text))).toEqual(recorded)
      expect(shown(effectiveTransfers(base, edits))).toEqual(result)
      expect(shown(base)).toEqual(sheet.map((t) => [`${t.user}_${t.id}`, t.open, t.add, t.take, t.sold]))
    },
  )

  it('lays the edits over a later sheet: the service fields follow it', () => {
    const edits = new Map<string, TransferEdit>()
    commitTransfer(sheetOf(entry(3, 12, { open: 2, sold: 1 })), edits, 3, 12, 'take', '1')
    expect(shown(effectiveTransfers(sheetOf(entry(3, 12, { open: 2, sold: 4 })), edits))).toEqual([['3_12', 2, 0, 1, 4]])
  })
})

describe('main store and ledgers', () => {
  const details = new StockSheetDetails()
  for (const [id, total] of [[12, 30], [11, 8], [13, 5]]) details.items.set(id, Object.assign(new StockSheetItem(), { id, total }))
  const products = new Map([[12, Object.assign(new PosProduct(), { id: 12, name: 'Milk' })], [11, Object.assign(new PosProduct(), { id: 11, name: 'Sugar' })]])
  const transfers = sheetOf(entry(7, 12, { add: 10 }), entry(3, 12, { open: 5, add: 10, take: 3, sold: 8 }), entry(3, 11, { sold: 0 }))

  it('issues out holdings per product and leaves the rest in store', () => {
    expect(mainStoreRows(details, transfers.values(), products, 'all').map((r) => [r.id, r.name, r.systemTotal, r.issuedOut, r.inStore])).toEqual([
      [12, 'Milk', 30, 22, 8],
      [11, 'Sugar', 8, 0, 8],
      [13, 'Product #13', 5, 0, 5],
    ])
    expect(mainStoreRows(details, transfers.values(), products, 'with_activity').map((r) => r.id)).toEqual([12])
    expect(remainingInStore(details, transfers.values())).toBe(21)
  })

  it('shows holdings and active stock, negative when more was sold than held', () => {
    const rows = allWorkersLedger(transfers, products, 'all')
    expect(rows.map((r) => [r.key, r.holdings, r.active])).toEqual([['7_12', 10, 10], ['3_12', 12, 4], ['3_11', 0, 0]])
    expect(allWorkersLedger(transfers, products, 'with_activity').map((r) => r.key)).toEqual(['7_12', '3_12'])
    const oversold = allWorkersLedger(sheetOf(entry(3, 12, { open: 5, add: 10, take: 3, sold: 14 })), products, 'all')
    expect(oversold[0].active).toBe(-2)
    expect(ledgerTotals(rows)).toEqual({ open: 5, add: 20, take: 3, sold: 8, holdings: 22, active: 14 })
  })

  it('gives one worker a row per sheet row, with zeros where they hold nothing', () => {
    const sheetRows = [{ id: 12 }, { id: 11 }, { id: 13 }] as StockSheetRow[]
    expect(workerLedger(3, sheetRows, transfers, products, 'all').map((r) => [r.key, r.add, r.active])).toEqual([['3_12', 10, 4], ['3_11', 0, 0], ['3_13', 0, 0]])
    expect(workerLedger(3, sheetRows, transfers, products, 'with_activity').map((r) => r.key)).toEqual(['3_12'])
    expect(workerSummary(3, transfers.values())).toEqual({ add: 10, take: 3, sold: 8, active: 4 })
    expect(activeWorkers(transfers.values())).toEqual({ users: 2, items: 2 })
  })
})
