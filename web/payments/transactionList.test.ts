import { describe, expect, it } from 'vitest'
import { PaymentTransaction } from './records'
import {
  clampPage,
  filterProviderTransactions,
  pageButtonsKeepingFive,
  pageCount,
  pageOf,
  showingText,
  transactionRangeRequest,
  userFilterOptions,
  withRunningBalance,
  type TransactionFilter,
} from './transactionList'

// Sunday 15 March 2026, noon in Nairobi.
const NOW = new Date(2026, 2, 15, 12, 0, 0)

const tx = (fields: Partial<PaymentTransaction>) => Object.assign(new PaymentTransaction(), { provider: 3, status: 100, ...fields })

const filter = (fields: Partial<TransactionFilter> = {}): TransactionFilter => ({
  searchTerm: '',
  selectedStatus: 'all',
  selectedUser: 'all',
  customDateRange: { timeFilter: 'alltime', startDate: '', endDate: '' },
  ...fields,
})

const FIXTURE = [
  tx({ id: 1, mode: 0, uid: 2, amount: 2450, name: 'Wanjiru Kamau', phone: '0712345678', reference: 'SLK4H7Q2XB', completed: '2026-03-10 09:00:00' }),
  tx({ id: 2, mode: 1, uid: 3, amount: 800, name: 'Otieno Ouma', phone: '0722111222', reference: 'SLM9P3R4TZ', completed: '2026-03-11 10:00:00' }),
  tx({ id: 3, mode: 0, uid: 2, amount: 150.5, name: 'Achieng Atieno', phone: '0733999000', reference: 'SLN2B8C1QW', status: 0, created: '2026-03-12 08:00:00' }),
  tx({ id: 4, mode: 0, uid: 3, amount: 99, name: 'Kiprop Kiptoo', phone: '0700123123', reference: 'SLP7D6E5RY', status: 1, created: '2026-03-13 07:00:00' }),
  tx({ id: 5, mode: 1, uid: 2, amount: 320, name: 'Njeri Wambui', phone: '0745555111', reference: 'SLQ1F2G3UI', status: 98, created: '2026-03-14 07:00:00' }),
  // another provider's, matching every filter
  tx({ id: 6, mode: 0, uid: 2, amount: 2450, name: 'Wanjiru Kamau', phone: '0712345678', reference: 'SLK4H7Q2XB', provider: 4, completed: '2026-03-10 09:00:00' }),
]

const ids = (list: PaymentTransaction[]) => list.map((t) => t.id)

describe('filterProviderTransactions', () => {
  it.each([
    { name: 'tab 0 keeps money in, newest first', tab: 0, f: {}, want: [4, 3, 1] },
    { name: 'tab 1 keeps money out', tab: 1, f: {}, want: [5, 2] },
    { name: 'tab 3 keeps every mode', tab: 3, f: {}, want: [5, 4, 3, 2, 1] },
    { name: 'tab 2 is no view: nothing has mode 2', tab: 2, f: {}, want: [] },
    { name: 'status by name', tab: 3, f: { selectedStatus: 'completed' }, want: [2, 1] },
    { name: 'a status outside the enum filters as pending', tab: 3, f: { selectedStatus: 'pending' }, want: [4, 3] },
    { name: 'user as text', tab: 3, f: { selectedUser: '2' }, want: [5, 3, 1] },
    { name: 'user as number', tab: 3, f: { selectedUser: 3 }, want: [4, 2] },
    { name: 'search in the name, any case', tab: 3, f: { searchTerm: 'WA' }, want: [5, 1] },
    { name: 'search in the phone', tab: 3, f: { searchTerm: '0722' }, want: [2] },
    { name: 'search in the reference, any case', tab: 3, f: { searchTerm: 'slp7' }, want: [4] },
    { name: 'search in the amount as written', tab: 3, f: { searchTerm: '150.5' }, want: [3] },
    { name: 'search, user and status together', tab: 3, f: { searchTerm: 'a', selectedUser: '2', selectedStatus: 'failed' }, want: [5] },
    { name: 'a search that matches nothing', tab: 3, f: { searchTerm: 'zzz' }, want: [] },
  ])('$name', ({ tab, f, want }) => {
    expect(ids(filterProviderTransactions(FIXTURE, 3, tab, filter(f), NOW))).toEqual(want)
  })

  it('provider 0 lists nothing', () => {
    expect(filterProviderTransactions(FIXTURE, 0, 3, filter(), NOW)).toEqual([])
  })

  it('selects by the effective date, both range ends included', () => {
    const list = [
      tx({ id: 1, completed: '2026-03-09 23:59:59' }),
      tx({ id: 2, completed: '2026-03-10 00:00:00' }),
      tx({ id: 3, completed: '2026-03-12 23:59:59' }),
      tx({ id: 4, completed: '2026-03-13 00:00:00' }),
      // completed: the completion counts, not the creation
      tx({ id: 5, created: '2026-03-09 23:00:00', completed: '2026-03-10 01:00:00' }),
      tx({ id: 6, created: '2026-03-12 22:00:00', completed: '2026-03-13 01:00:00' }),
      // not completed: the creation counts, whatever `completed` holds
      tx({ id: 7, status: 0, created: '2026-03-11 10:00:00', completed: '2026-03-20 10:00:00' }),
      tx({ id: 8, status: 99, created: '2026-03-09 10:00:00', completed: '2026-03-11 10:00:00' }),
      // the same moment written with a "T" or a fraction
      tx({ id: 9, completed: '2026-03-12T23:59:59' }),
      tx({ id: 10, completed: '2026-03-12 23:59:59.500' }),
      tx({ id: 11, completed: '' }),
    ]
    const got = filterProviderTransactions(list, 3, 3, filter({ customDateRange: { timeFilter: 'custom', startDate: '2026-03-10', endDate: '2026-03-12' } }), NOW)
    expect(ids(got)).toEqual([10, 9, 3, 7, 5, 2])
  })

  it('"today" is the local day of now', () => {
    const list = [tx({ id: 1, completed: '2026-03-15 00:00:00' }), tx({ id: 2, completed: '2026-03-14 23:59:59' }), tx({ id: 3, completed: '2026-03-15 23:59:59' })]
    expect(ids(filterProviderTransactions(list, 3, 3, filter({ customDateRange: { timeFilter: 'today', startDate: '', endDate: '' } }), NOW))).toEqual([3, 1])
  })
})

describe('withRunningBalance', () => {
  // Newest first, as the filter gives them; money in and out mixed.
  const list = [
    tx({ id: 1, mode: 0, amount: 100 }),
    tx({ id: 2, mode: 1, amount: 50, status: 0 }),
    tx({ id: 3, mode: 1, amount: 30 }),
    tx({ id: 4, mode: 0, amount: 0.1 }),
    tx({ id: 5, mode: 0, amount: 0.2 }),
  ]
  const figures = (tab: number, config?: { hasBalance: boolean; balance: number }) => withRunningBalance(list, tab, config).map((r) => r.cumulativeBalance)

  it.each([
    { tab: 0, want: [100, 100, 130, 130.1, 130.3] },
    { tab: 1, want: [-100, -100, -130, -130.1, -130.3] },
    // the all-modes tab signs each row by its own mode
    { tab: 3, want: [100, 100, 70, 70.1, 70.3] },
  ])('without a reported balance, tab $tab sums the completed rows from the newest down', ({ tab, want }) => {
    expect(figures(tab)).toEqual(want)
    expect(figures(tab, { hasBalance: false, balance: 5000 })).toEqual(want)
  })

  it('with a reported balance, the newest row shows it and each older row the balance after it', () => {
    expect(figures(3, { hasBalance: true, balance: 1000 })).toEqual([1000, 900, 900, 930, 929.9])
  })

  it('keeps the records as they are and pairs each with its figure', () => {
    const rows = withRunningBalance(list, 3)
    expect(rows.map((r) => r.transaction)).toEqual(list)
    expect(list.every((t) => t.cumulativeBalance === 0)).toBe(true)
  })
})

describe('paging', () => {
  it.each([
    { pages: 0, current: 1, want: [] },
    { pages: 1, current: 1, want: [1] },
    { pages: 7, current: 4, want: [1, 2, 3, 4, 5, 6, 7] },
    { pages: 10, current: 1, want: [1, 2, 3, 4, 5, '...', 10] },
    { pages: 10, current: 4, want: [1, 2, 3, 4, 5, '...', 10] },
    { pages: 10, current: 5, want: [1, '...', 4, 5, 6, '...', 10] },
    { pages: 10, current: 6, want: [1, '...', 5, 6, 7, '...', 10] },
    { pages: 10, current: 7, want: [1, '...', 6, 7, 8, 9, 10] },
    { pages: 10, current: 10, want: [1, '...', 6, 7, 8, 9, 10] },
    { pages: 8, current: 5, want: [1, '...', 4, 5, 6, 7, 8] },
  ])('pageButtonsKeepingFive($pages, $current)', ({ pages, current, want }) => {
    expect(pageButtonsKeepingFive(pages, current)).toEqual(want)
  })

  it('counts pages, keeps a page within them and cuts the page out', () => {
    expect([pageCount(0, 20), pageCount(20, 20), pageCount(21, 20), pageCount(101, 100)]).toEqual([0, 1, 2, 2])
    expect([clampPage(0, 5), clampPage(9, 5), clampPage(3, 5), clampPage(4, 0), clampPage(NaN, 3)]).toEqual([1, 5, 3, 1, 1])
    const list = Array.from({ length: 45 }, (_, i) => i + 1)
    expect([pageOf(list, 3, 20), pageOf(list, 1, 10).length]).toEqual([[41, 42, 43, 44, 45], 10])
  })

  it.each([
    [1, 20, 45, 'Showing 1 to 20 of 45 transactions'],
    [3, 20, 45, 'Showing 41 to 45 of 45 transactions'],
    [1, 20, 0, 'Showing 0 to 0 of 0 transactions'],
  ])('page %i of size %i with %i rows: %s', (page, size, total, text) => {
    expect(showingText(page, size, total)).toBe(text)
  })

  it('offers every user of the user map after "All Users"', () => {
    expect(userFilterOptions(new Map([[2, 'Otieno Manager'], [3, 'Akinyi Cashier']]))).toEqual([
      { value: 'all', label: 'All Users' },
      { value: '2', label: 'Otieno Manager' },
      { value: '3', label: 'Akinyi Cashier' },
    ])
  })
})

describe('transactionRangeRequest', () => {
  it('asks for the provider\'s transactions of the range, naming those held by effective date', () => {
    const held = [
      tx({ id: 1, completed: '2026-02-01 00:00:00' }),
      tx({ id: 2, completed: '2026-02-28 23:59:59' }),
      tx({ id: 3, completed: '2026-03-01 00:00:00' }),
      tx({ id: 4, status: 0, created: '2026-02-10 10:00:00', completed: '2026-03-05 00:00:00' }),
      tx({ id: 5, provider: 4, completed: '2026-02-10 10:00:00' }),
    ]
    const req = transactionRangeRequest(held, 3, { timeFilter: 'custom', startDate: '2026-02-01', endDate: '2026-02-28' }, NOW)
    expect(req).toMatchObject({
      keys: ['transactions'],
      filters: [3],
      existingKeys: [1, 2, 4],
      startDate: '2026-02-01 00:00:00',
      endDate: '2026-02-28 23:59:59',
      lastId: 0,
      pageSize: 0,
    })
  })
})
