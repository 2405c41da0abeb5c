import { afterEach, describe, expect, it, vi } from 'vitest'
import { UtilityCustomer, UtilityCustomerPayment, UtilityReading } from './records'
import { buildStatement, closingMark, entryDateText, receiptFileName, runningMark, statementFileName } from './statement'

const reading = (id: number, rdate: string, amount: number, extra: Partial<UtilityReading> = {}) =>
  Object.assign(new UtilityReading(), { id, cid: 1, rdate, amount, prev: 100, reading: 110, units: 10, rate: amount / 10, ...extra })
const payment = (id: number, created: string, amount: number, extra: Partial<UtilityCustomerPayment> = {}) =>
  Object.assign(new UtilityCustomerPayment(), { id, cid: 1, created, amount, method: 3, ...extra })
const providers = new Map([[3, { name: 'M-Pesa Paybill' }]])
const customer = (debt: number, balance = 0) => Object.assign(new UtilityCustomer(), { id: 1, debt, balance })

const rows = (s: ReturnType<typeof buildStatement>) => s.entries.map((e) => [e.key, e.debit, e.credit, e.balance])

describe('customer statement', () => {
  it('starts from the opening debt without adding it twice', () => {
    const s = buildStatement(customer(500, -1000), [reading(7, '2026-01-05 00:00:00', 1200)], [payment(2, '2026-01-20 10:00:00', 700)], providers)
    expect(rows(s)).toEqual([
      ['opening-debt', 500, 0, 500],
      ['reading-7', 1200, 0, 1700],
      ['payment-2', 0, 700, 1000],
    ])
    expect(s).toMatchObject({ totalDebit: 1700, totalCredit: 700, readingCount: 1, paymentCount: 1, closingBalance: -1000 })
    // the opening entry carries the epoch as its date (the printout gets it) and shows "-"
    expect(s.entries.map((e) => [entryDateText(e), e.date, e.description])).toEqual([
      ['-', '1970-01-01T00:00:00.000Z', 'Opening Balance (Previous System)'],
      ['2026-01-05 00:00:00', '2026-01-05 00:00:00', 'Monthly Reading'],
      ['2026-01-20 10:00:00', '2026-01-20 10:00:00', 'Payment (M-Pesa Paybill)'],
    ])
  })

  it('has no opening entry without a debt, leaves deleted payments out and names unknown methods', () => {
    const s = buildStatement(
      customer(0),
      [reading(8, '2026-02-05 00:00:00', 900, { notes: 'Estimated' }), reading(7, '2026-01-05 00:00:00', 1200)],
      [payment(3, '2026-01-10 08:00:00', 400, { deleted: true }), payment(4, '2026-01-11 08:00:00', 300, { method: 99 })],
      providers,
    )
    expect(rows(s)).toEqual([
      ['reading-7', 1200, 0, 1200],
      ['payment-4', 0, 300, 900],
      ['reading-8', 900, 0, 1800],
    ])
    expect(s.entries.map((e) => e.description)).toEqual(['Monthly Reading', 'Payment (Unknown)', 'Estimated'])
    expect([s.paymentCount, s.totalCredit]).toEqual([1, 300])
  })

  it('keeps readings before payments of the same time, and a credit running below zero', () => {
    const s = buildStatement(customer(0), [reading(9, '2026-03-01 00:00:00', 100)], [payment(5, '2026-03-01 00:00:00', 250), payment(6, '2026-02-28 23:59:59', 50)], providers)
    expect(rows(s)).toEqual([
      ['payment-6', 0, 50, -50],
      ['reading-9', 100, 0, 50],
      ['payment-5', 0, 250, -200],
    ])
    expect(s.entries.map((e) => runningMark(e.balance))).toEqual(['CR', 'DR', 'CR'])
  })

  // The shell's web engine need not read "2026-01-07 09:15:00" (a space, no
  // offset) as Node does: only the standard date-time format is the same everywhere.
  const standardOnly = (parse: typeof Date.parse) => (text: string) =>
    /^\d{4}(-\d{2}(-\d{2})?)?(T\d{2}:\d{2}(:\d{2}(\.\d{3})?)?)?(Z|[+-]\d{2}:\d{2})?$/.test(text) ? parse(text) : NaN
  afterEach(() => {
    vi.restoreAllMocks()
  })

  it.each(['this engine', 'an engine that reads only the standard date-time format'])(
    'reads a date alone as local midnight, a local time to the minute or the second and an ISO time as the instant it names; undated and unreadable entries come first, in the order given (%s)',
    (engine) => {
      if (engine !== 'this engine') {
        const parse = Date.parse
        vi.spyOn(Date, 'parse').mockImplementation(standardOnly(parse))
      }
      // 21:30 UTC on the 5th is 00:30 on the 6th in Nairobi: after the reading dated the 6th.
      const s = buildStatement(
        customer(0),
        [
          reading(1, '2026-01-06', 100), reading(2, '', 40), reading(3, '2026-01-07 09:15:00', 20), reading(4, '2026-01-07 18:00:00', 5),
          reading(5, 'x2026-01-06', 2), reading(6, '2026-01-07 09:12', 3),
        ],
        [payment(1, '2026-01-05T21:30:00.000Z', 30), payment(2, 'unknown', 5), payment(3, '2026-01-07 09:10:00', 10)],
        providers,
      )
      expect(rows(s)).toEqual([
        ['reading-2', 40, 0, 40],
        ['reading-5', 2, 0, 42],
        ['payment-2', 0, 5, 37],
        ['reading-1', 100, 0, 137],
        ['payment-1', 0, 30, 107],
        ['payment-3', 0, 10, 97],
        ['reading-6', 3, 0, 100],
        ['reading-3', 20, 0, 120],
        ['reading-4', 5, 0, 125],
      ])
      expect(entryDateText(s.entries[0])).toBe('-')
    },
  )

  it('orders entries of one minute by the second, whatever order they are given in', () => {
    // 2.675 runs as 2.68 and 1.005, held just below, as 1.00: the nearest cent of each double.
    const s = buildStatement(
      customer(0),
      [reading(1, '2026-01-07 09:15:30', 19.99), reading(2, '2026-01-07 09:15:05', 0.29)],
      [payment(1, '2026-01-07 09:15:59', 1.005), payment(2, '2026-01-07 09:15:20', 2.675)],
      providers,
    )
    expect(rows(s)).toEqual([
      ['reading-2', 0.29, 0, 0.29],
      ['payment-2', 0, 2.675, -2.39],
      ['reading-1', 19.99, 0, 17.6],
      ['payment-1', 0, 1.005, 16.6],
    ])
  })

  it('runs and totals to the cent: bills of 0.10 and 0.20 paid with 0.30 leave nothing owed', () => {
    const s = buildStatement(
      customer(0, -19.99),
      [reading(1, '2026-01-05 00:00:00', 0.1), reading(2, '2026-01-06 00:00:00', 0.2), reading(3, '2026-01-09 00:00:00', 19.99)],
      [payment(1, '2026-01-07 10:00:00', 0.3)],
      providers,
    )
    expect(rows(s)).toEqual([
      ['reading-1', 0.1, 0, 0.1],
      ['reading-2', 0.2, 0, 0.3],
      ['payment-1', 0, 0.3, 0],
      ['reading-3', 19.99, 0, 19.99],
    ])
    expect(s.entries.map((e) => runningMark(e.balance))).toEqual(['DR', 'DR', 'CR', 'DR'])
    expect(s).toMatchObject({ totalDebit: 20.29, totalCredit: 0.3, closingBalance: -19.99 })
  })

  it.each([
    [-1000, 'DR'],
    [-19.99, 'DR'],
    [-0.002, 'DR'],
    // Exactly at the bound the customer does not owe.
    [-0.001, 'CR'],
    [-0.0005, 'CR'],
    [0, 'CR'],
    [0.29, 'CR'],
    [250, 'CR'],
  ] as [number, string][])('marks a closing balance of %f as %s', (balance, mark) => {
    expect(closingMark(balance)).toBe(mark)
  })
})

describe('file names', () => {
  it.each([
    ['Block A-12/Kiosk', '2026-03-04T09:00:00Z', 'Statement_Block_A_12_Kiosk_2026-03-04.pdf'],
    ['Wanjiru Kamau & Sons Hardware Supplies Ltd', '2026-03-04T09:00:00Z', 'Statement_Wanjiru_Kamau___Sons_Hardware__2026-03-04.pdf'],
    // 00:30 on the 5th in Nairobi is still the 4th in UTC
    ['Grace Wambui', '2026-03-04T21:30:00Z', 'Statement_Grace_Wambui_2026-03-04.pdf'],
    ['Grace Wambui', '2026-03-04T20:59:59Z', 'Statement_Grace_Wambui_2026-03-04.pdf'],
    ['Grace Wambui', '2026-03-05T00:00:00Z', 'Statement_Grace_Wambui_2026-03-05.pdf'],
    ['../../etc', '2026-03-05T00:00:00Z', 'Statement_______etc_2026-03-05.pdf'],
  ])('statement of "%s" at %s', (name, at, file) => {
    expect(statementFileName(name, new Date(at))).toBe(file)
  })

  it.each([
    ['SKL3R7T2E', 'RECEIPT_SKL3R7T2E.pdf'],
    ['PAY-2026/01 #7', 'RECEIPT_PAY-2026_01__7.pdf'],
    ['../x_y', 'RECEIPT____x_y.pdf'],
  ])('receipt %s', (number, file) => {
    expect(receiptFileName(number)).toBe(file)
  })
})
