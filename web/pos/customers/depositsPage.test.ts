// The deposits page's rules and its requests on a recording connection: which
// deposits a period and the filters list and in what order, the choices of
// the user and method selects, the figures (deleted deposits only in the
// list's total, "This Month" by the calendar), the range request of a period,
// paging, and deleting and restoring by an upsert of a copy.
import { nextTick } from 'vue'
import { describe, expect, it } from 'vitest'
import type { CrudNotifier } from '../../foundation/editor/index'
import { PaymentProvider } from '../../foundation/records/index'
import { CustomerDeposit, PosCustomer } from '../core/records/index'
import { posFixture } from '../../testing/pos/posFixture'
import { DELETE_DEPOSIT_TITLE } from './depositRequests'
import {
  createDepositsPage, depositFigures, depositMethods, kes, listDeposits, newDepositsFilters, recordingUsers, requestPeriodDeposits, type DepositsFilters,
} from './depositsPage'
import { NOT_CONNECTED } from '../../foundation/business/requestOutcome'

const NOW = new Date(2026, 0, 15, 12, 0)
const MANAGER = 2
const CASHIER = 3
const CASH = 1
const TILL = 2

const deposit = (id: number, created: string, fields: Partial<CustomerDeposit> = {}) =>
  Object.assign(new CustomerDeposit(), { id, uid: MANAGER, cid: 2, method: CASH, amount: 100, notes: '', created, ...fields })
const customers = new Map([
  [2, Object.assign(new PosCustomer(), { id: 2, name: 'Jane Wanjiru' })],
  [3, Object.assign(new PosCustomer(), { id: 3, name: 'Peter Ochieng' })],
])
const users = new Map([[MANAGER, 'Otieno Manager'], [CASHIER, 'Akinyi Cashier'], [9, '']])
const providers = new Map([[CASH, Object.assign(new PaymentProvider(), { id: CASH, name: 'Cash' })], [TILL, Object.assign(new PaymentProvider(), { id: TILL, name: 'M-Pesa Till' })]])

// Today twice (the later one first), yesterday, eight days ago, last month, and one with no date.
const HELD = [
  deposit(1, '2026-01-15 08:00:00', { notes: 'Account top-up' }),
  deposit(2, '2026-01-15 11:30:00', { cid: 3, uid: CASHIER, method: TILL, notes: 'School fees' }),
  deposit(3, '2026-01-14 23:59:59', { deleted: true, notes: 'Keyed twice' }),
  deposit(4, '2026-01-07 10:00:00', { cid: 3, method: 7 }),
  deposit(5, '2025-12-31 23:59:59', { uid: 9 }),
  deposit(6, ''),
]
const filters = (fields: Partial<DepositsFilters> = {}, range: Partial<DepositsFilters['range']> = {}): DepositsFilters => {
  const f = newDepositsFilters(NOW)
  return { ...f, ...fields, range: { ...f.range, ...range } }
}
const ids = (list: { id: number }[]) => list.map((d) => d.id)

describe('the deposits listed', () => {
  it.each([
    ['today, newest first', filters(), [2, 1]],
    ['yesterday, to its last second', filters({}, { timeFilter: 'yesterday' }), [3]],
    ['the last week', filters({}, { timeFilter: 'week' }), [2, 1, 3]],
    ['all time (an undated deposit in no period)', filters({}, { timeFilter: 'alltime' }), [2, 1, 3, 4, 5]],
    ['a custom range', filters({}, { timeFilter: 'custom', startDate: '2025-12-31', endDate: '2026-01-07' }), [4, 5]],
    ['a custom range without dates: today', filters({}, { timeFilter: 'custom', startDate: '', endDate: '' }), [2, 1]],
    ['a customer\'s name, in any case and with spaces', filters({ search: '  PETER ' }, { timeFilter: 'alltime' }), [2, 4]],
    ['words of the notes', filters({ search: 'keyed' }, { timeFilter: 'alltime' }), [3]],
    ['one user', filters({ user: String(CASHIER) }, { timeFilter: 'alltime' }), [2]],
    ['one method', filters({ method: String(CASH) }, { timeFilter: 'alltime' }), [1, 3, 5]],
  ])('%s', (_, f, want) => {
    expect(ids(listDeposits(HELD, customers, f, NOW))).toEqual(want)
  })

  it('offers the named users and the known methods of every held deposit, whatever the period', () => {
    expect(recordingUsers(HELD, users)).toEqual([{ value: String(CASHIER), label: 'Akinyi Cashier' }, { value: String(MANAGER), label: 'Otieno Manager' }])
    expect(depositMethods(HELD, providers)).toEqual([{ value: String(CASH), label: 'Cash' }, { value: String(TILL), label: 'M-Pesa Till' }])
  })

  it('figures the deposits that stand; the list\'s total counts deleted ones; "This Month" goes by the calendar month', () => {
    const listed = [
      deposit(1, '2026-01-15 08:00:00', { amount: 0.1 }),
      deposit(2, '2026-01-15 09:00:00', { amount: 0.2, cid: 3 }),
      deposit(3, '2026-01-15 10:00:00', { amount: 1000, deleted: true }),
      deposit(4, '2026-01-15 11:00:00', { amount: 100 }),
    ]
    const month = [deposit(5, '2026-01-01 00:00:00', { amount: 50 }), deposit(6, '2025-12-31 23:59:59', { amount: 70 }), deposit(7, '2026-01-31 23:59:59', { amount: 30 }), deposit(8, '2026-02-01 00:00:00', { amount: 90 })]
    expect(depositFigures(listed, [...listed, ...month], NOW)).toEqual({
      total: 100.3, count: 3, customers: 2, average: 33, monthTotal: 180.3, monthCount: 5, listedTotal: 1100.3,
    })
    expect(depositFigures([], [], NOW)).toMatchObject({ total: 0, count: 0, average: 0 })
  })

  it.each([
    [1234, 'KES 1,234'],
    [1234.5, 'KES 1,234.50'],
    [0.1 + 0.2, 'KES 0.30'],
    [1999.999, 'KES 2,000'],
    [Number.NaN, 'KES 0'],
  ])('writes %s as %s', (amount, text) => {
    expect(kes(amount)).toBe(text)
  })
})

describe('the deposits page on a recording connection', () => {
  function setup(connected = true) {
    const f = posFixture({ connected, now: NOW })
    for (const d of HELD) f.store.customerDeposits.set(d.id, d)
    for (const [id, c] of customers) f.store.customers.set(id, c)
    const toasts: string[] = []
    const questions: { title: string; yes: () => void; no: () => void }[] = []
    const notifier: CrudNotifier = {
      postNotificationSuccess: (t, m) => void toasts.push(`success:${t}:${m}`),
      postNotificationError: (t, m) => void toasts.push(`error:${t}:${m}`),
      postConfirmNotification: (_type, title, _message, yes, no) => void questions.push({ title, yes, no }),
    }
    const page = createDepositsPage(f.store, { notifier: () => notifier, now: () => NOW, users: () => users, providers: () => providers })
    return { f, page, toasts, questions }
  }
  const rangeRequest = (sent: { json: Record<string, unknown> }) => (sent.json as { request: Record<string, unknown> }).request

  it('asks for the period\'s deposits not held, shows loading until the reply, and asks again on a new period at page 1', async () => {
    const { f, page } = setup()
    page.start()
    expect(rangeRequest(f.sent[0])).toMatchObject({ keys: ['customerDeposits'], filters: [0], existingKeys: [1, 2], startDate: '2026-01-15 00:00:00', endDate: '2026-01-15 23:59:59' })
    expect(page.loading.value).toBe(true)
    f.reply()
    expect(page.loading.value).toBe(false)

    page.paging.page = 2
    page.setPeriod('alltime')
    await nextTick()
    expect([page.paging.page, page.loading.value]).toEqual([1, true])
    expect(rangeRequest(f.sent[1])).toMatchObject({ existingKeys: [1, 2, 3, 4, 5], startDate: '', endDate: '' })
    f.fail('Busy')
    expect(page.loading.value).toBe(false)
  })

  it('pages the list with numbered buttons, and a filter or page size returns to page 1', async () => {
    const { f, page } = setup()
    for (let id = 10; id < 100; id++) f.store.customerDeposits.set(id, deposit(id, `2026-01-15 09:${String(id % 60).padStart(2, '0')}:00`))
    await nextTick()
    page.paging.size = 10
    expect([page.shown.value.pages, page.buttons.value]).toEqual([10, [1, 2, 3, 4, 5, '...', 10]])
    page.goTo(6)
    expect([page.shown.value.first, page.shown.value.last, page.buttons.value]).toEqual([51, 60, [1, '...', 5, 6, 7, '...', 10]])
    page.goTo(99)
    expect(page.shown.value.page).toBe(10)
    page.filters.search = 'jane'
    await nextTick()
    expect(page.paging.page).toBe(1)
  })

  it('deletes after a yes by upserting a copy with deleted set, leaving the held deposit to the push; restores without asking', () => {
    const { f, page, toasts, questions } = setup()
    page.deleteDeposit(1)
    expect([questions.map((q) => q.title), f.sent.length]).toEqual([[DELETE_DEPOSIT_TITLE], 0])
    questions[0].no()
    expect(f.sent.length).toBe(0)

    page.deleteDeposit(1)
    questions[1].yes()
    expect(f.sent[0]).toMatchObject({ code: 19, json: { command: 2, key: 'customerDeposits', item: { id: 1, uid: MANAGER, cid: 2, method: CASH, amount: 100, deleted: true, notes: 'Account top-up' } } })
    expect(f.store.customerDeposits.get(1)?.deleted).toBe(false)
    // A second click while the first is on its way sends nothing.
    page.restoreDeposit(1)
    expect([page.isBusy(1), f.sent.length]).toEqual([true, 1])
    f.reply()
    expect(page.isBusy(1)).toBe(false)

    page.restoreDeposit(3)
    expect(f.sent[1].json).toMatchObject({ key: 'customerDeposits', item: { id: 3, deleted: false, notes: 'Keyed twice' } })
    f.fail('The deposit is already in that state.')
    expect(toasts).toEqual(['success:Deposit Deleted:Deposit has been marked as deleted.', 'error:Restore Error:The deposit is already in that state.'])
  })

  it('says a deposit that is not held was not found, and a request that never left was not sent', () => {
    const { page, toasts, questions } = setup()
    page.deleteDeposit(42)
    page.restoreDeposit(42)
    expect([toasts, questions.length]).toEqual([['error:Error:Deposit not found', 'error:Error:Deposit not found'], 0])

    const offline = setup(false)
    offline.page.restoreDeposit(3)
    expect([offline.toasts, offline.page.isBusy(3)]).toEqual([[`error:Restore Error:${NOT_CONNECTED}`], false])
  })

  it('takes a deposit deleted by someone else while the question was open as it is then', () => {
    const { f, page, questions } = setup()
    page.deleteDeposit(2)
    f.store.customerDeposits.delete(2)
    questions[0].yes()
    expect(f.sent.length).toBe(0)
  })
})

describe('the range request alone', () => {
  it('ends at once when it cannot be sent', () => {
    const f = posFixture({ connected: false, now: NOW })
    let done = 0
    expect(requestPeriodDeposits(f.store, newDepositsFilters(NOW).range, NOW, () => void done++)).toBe(0)
    expect(done).toBe(1)
  })
})
