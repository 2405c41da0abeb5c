// The sales page against a store on a fake service: the session handed over
// from the sessions page, what a manager and a cashier see, the day's
// sessions loaded (and the toast when that fails), the session chosen as the
// day's sessions change, and the deposit and customer history requests with
// their collections, customers and ranges.
import { describe, expect, it } from 'vitest'
import { nextTick } from 'vue'
import { MessageCode } from '../../foundation/messageCodes'
import { posFixture } from '../../testing/pos/posFixture'
import { CustomerDeposit, PosCustomer, PosSession, PosTicket, TicketDetails } from '../core/records/index'
import { CLOCK_MS, HISTORY_START, createSalesPage, type SalesPageEnv } from './salesPage'

const NOW = new Date(2026, 0, 15, 12, 0)
const MANAGER = { id: 7, level: 2 }
const CASHIER = { id: 8, level: 3 }

function details(payments: [number, number][] = []): Uint8Array {
  const d = new TicketDetails()
  for (const [id, amount] of payments) d.payments.set(id, amount)
  return d.toBytes()
}

const session = (id: number, started: string, stopped = '') => Object.assign(new PosSession(), { id, status: stopped ? 1 : 0, started, stopped })
const ticket = (id: number, p: Partial<PosTicket> & { paid?: [number, number][] }) =>
  Object.assign(new PosTicket(), { id, session: 31, created: '2026-01-15 09:00:00', total: 500, ...p, details: details(p.paid) })

function setUp(user = MANAGER, now = NOW) {
  const f = posFixture({ now })
  const s = f.store
  s.sessions.set(30, session(30, '2026-01-14 20:00:00', '2026-01-15 02:00:00'))
  s.sessions.set(31, session(31, '2026-01-15 06:00:00'))
  s.sessions.set(29, session(29, '2026-01-14 06:00:00', '2026-01-14 18:00:00'))
  s.customers.set(12, Object.assign(new PosCustomer(), { id: 12, name: 'Juma Otieno' }))
  s.customers.set(13, Object.assign(new PosCustomer(), { id: 13, name: 'Wanjiru Kamau' }))
  s.tickets.set(101, ticket(101, { cid: 12, uid: 7 })) // pending
  s.tickets.set(102, ticket(102, { cid: 13, uid: 8, paid: [[0, 500]] })) // paid
  s.tickets.set(103, ticket(103, { cid: 13, uid: 8, paid: [[0, 100]] })) // partial
  s.tickets.set(104, ticket(104, { cid: 1, uid: 8 })) // walk-in
  s.tickets.set(90, ticket(90, { cid: 12, session: 20, created: '2025-11-02 10:00:00' })) // an older ticket of a pending customer
  s.tickets.set(91, ticket(91, { cid: 14, session: 20, created: '2025-11-02 10:00:00' })) // someone else's
  s.customerDeposits.set(5, Object.assign(new CustomerDeposit(), { id: 5, cid: 12, amount: 200, created: '2025-11-03 10:00:00' }))
  s.customerDeposits.set(6, Object.assign(new CustomerDeposit(), { id: 6, cid: 20, amount: 50, created: '2026-01-15 08:00:00' }))
  const ticks: (() => void)[] = []
  const env: SalesPageEnv = {
    now: () => now,
    notifier: f.env.notifier,
    user: () => user,
    users: () => new Map([[7, 'Mary Manager'], [8, 'Kevin Cashier']]),
    providers: () => new Map([[3, { name: 'M-Pesa' }]]),
    setInterval: (fn, ms) => (ms === CLOCK_MS ? ticks.push(fn) : 0),
    clearInterval: () => void ticks.splice(0),
  }
  const page = createSalesPage(s, env)
  const requests = () =>
    f.sent.filter((r) => r.code === MessageCode.MESSAGE_STORE_DATA_REQUEST).map((r) => r.json.request as Record<string, unknown>)
  const range = (r: Record<string, unknown>) => ({ keys: r.keys, filters: r.filters, existingKeys: r.existingKeys, startDate: r.startDate, endDate: r.endDate })
  return { f, s, page, ticks, requests, range }
}

describe('sales page', () => {
  it('takes the hand-over from the sessions page and leaves it empty; a cashier keeps their own filter', () => {
    for (const [user, cashier] of [[MANAGER, 8], [CASHIER, 8], [{ id: 9, level: 3 }, 9]] as const) {
      const { s, page, requests } = setUp(user)
      s.salesNavigation.selectedDate = '2026-01-14'
      s.salesNavigation.selectedSessionId = 30
      s.salesNavigation.selectedUserId = 8
      page.mount()
      expect([page.state.day, page.state.session, page.cashierFilter.value]).toEqual(['2026-01-14', 30, cashier])
      expect({ ...s.salesNavigation }).toEqual({ selectedDate: '', selectedSessionId: 0, selectedUserId: -1 })
      expect(requests()[0]).toMatchObject({ keys: ['sessions'], existingKeys: [30, 29], startDate: '2026-01-14 00:00:00', endDate: '2026-01-14 23:59:59' })
    }
    const { page } = setUp()
    page.mount()
    expect([page.state.day, page.state.session, page.state.cashier, page.state.tab, page.state.status]).toEqual(['2026-01-15', 0, 0, 'tickets', 'all'])
  })

  it('a manager sees every cashier and may pick one; anyone else sees only their own tickets and no all-cashier sections', () => {
    const manager = setUp(MANAGER)
    manager.page.mount()
    manager.f.reply()
    expect(manager.page.state.session).toBe(31)
    expect(manager.page.sets.value.L.map((t) => t.id)).toEqual([104, 103, 102, 101])
    expect(manager.page.allCashiers.value).toBe(true)
    manager.page.setCashier(7)
    expect([manager.page.sets.value.L.map((t) => t.id), manager.page.allCashiers.value]).toEqual([[101], false])

    const cashier = setUp(CASHIER)
    cashier.page.mount()
    cashier.f.reply()
    expect(cashier.page.isManager.value).toBe(false)
    cashier.page.setCashier(0)
    expect(cashier.page.sets.value.S.map((t) => t.id).sort()).toEqual([101, 102, 103, 104])
    expect(cashier.page.sets.value.L.map((t) => t.id)).toEqual([104, 103, 102])
    expect(cashier.page.allCashiers.value).toBe(false)
  })

  it('loads the day\'s sessions with a spinner; a failure toasts the service\'s text and still chooses a session', () => {
    const ok = setUp()
    ok.page.mount()
    expect(ok.page.state.loading).toBe(true)
    ok.f.reply({}, 0)
    expect([ok.page.state.loading, ok.page.state.session, ok.f.toasts]).toEqual([false, 31, []])

    const bad = setUp()
    bad.page.mount()
    bad.f.fail('Session store offline', 0)
    expect([bad.page.state.loading, bad.page.state.session]).toEqual([false, 31])
    expect(bad.f.toasts).toEqual(['error:Load Sessions:Session store offline'])
    // Only the sessions load is asked for after a failure, and nothing else is toasted.
    expect(bad.requests().map((r) => r.keys)).toEqual([['sessions'], ['customerDeposits']])
  })

  it('after the load asks once for the session\'s deposits and for the whole history of the customers left owing', () => {
    const { page, f, requests, range } = setUp()
    page.mount()
    f.reply({}, 0)
    const [, ...rest] = requests()
    expect(rest.map(range)).toEqual([
      { keys: ['customerDeposits'], filters: [0], existingKeys: [5, 6], startDate: '2026-01-15 06:00:00', endDate: '2026-01-15 12:00:00' },
      // 12 owes on #101, 13 on #103; the walk-in customer never counts.
      { keys: ['tickets'], filters: [12, 13], existingKeys: [101, 102, 103, 90], startDate: HISTORY_START, endDate: '2026-01-15 23:59:59' },
      { keys: ['customerDeposits'], filters: [12, 13], existingKeys: [5], startDate: HISTORY_START, endDate: '2026-01-15 23:59:59' },
    ])
  })

  it('a customer\'s history runs to the end of today, whatever year the clock reads', () => {
    const { page, f, s, requests, range } = setUp(MANAGER, new Date(2031, 2, 2, 9, 30))
    s.sessions.set(40, session(40, '2031-03-02 06:00:00'))
    s.tickets.set(140, ticket(140, { cid: 12, session: 40, created: '2031-03-02 08:00:00' }))
    page.mount()
    f.reply({}, 0)
    const history = requests().map(range).filter((r) => (r.filters as number[]).join() === '12')
    expect(history.map((r) => [r.keys, r.startDate, r.endDate])).toEqual([
      [['tickets'], HISTORY_START, '2031-03-02 23:59:59'],
      [['customerDeposits'], HISTORY_START, '2031-03-02 23:59:59'],
    ])
  })

  it('a closed session\'s deposits run to its stop; picking a session asks for its deposits and its customers\' history', () => {
    const { page, f, requests, range } = setUp()
    page.mount()
    f.reply({}, 0)
    const before = requests().length
    page.setDay('2026-01-14')
    f.reply({}, f.sent.length - 1)
    expect(page.state.session).toBe(30)
    page.selectSession(29)
    const sent = requests().slice(before + 1).map(range)
    expect(sent[0]).toEqual({ keys: ['customerDeposits'], filters: [0], existingKeys: [5, 6], startDate: '2026-01-14 20:00:00', endDate: '2026-01-15 02:00:00' })
    expect(sent.at(-1)).toMatchObject({ keys: ['customerDeposits'], filters: [0], startDate: '2026-01-14 06:00:00', endDate: '2026-01-14 18:00:00' })
    // Session 29 has no tickets: no one owes, so no history is asked for.
    expect(sent.filter((r) => (r.keys as string[])[0] === 'tickets')).toEqual([])
  })

  it('another day clears the session at once and chooses the newest of that day once its sessions are known', async () => {
    const { page, f, s, requests } = setUp()
    page.mount()
    f.reply({}, 0)
    page.setDay('2026-01-13')
    expect([page.state.session, page.state.loading]).toEqual([0, true])
    expect(requests().at(-1)).toMatchObject({ keys: ['sessions'], existingKeys: [], startDate: '2026-01-13 00:00:00' })
    // The reply's sessions arrive as pushes before it.
    f.push({ k: 'sessions', p: { '27': { id: 27, status: 1, started: '2026-01-13 06:00:00', stopped: '2026-01-13 20:00:00' } } })
    f.push({ k: 'sessions', p: { '28': { id: 28, status: 1, started: '2026-01-13 21:00:00', stopped: '2026-01-13 23:00:00' } } })
    // Pushes come in messages of their own: the page may choose before the reply.
    await nextTick()
    expect(page.state.session).toBe(28)
    const isLoad = (r: (typeof f.sent)[number]) => r.code === MessageCode.MESSAGE_STORE_DATA_REQUEST && (r.json.request as { keys: string[] }).keys[0] === 'sessions'
    f.reply({}, f.sent.length - 1 - [...f.sent].reverse().findIndex(isLoad))
    expect(page.state.session).toBe(28)
    // Its deposits were asked for once, when it was chosen.
    expect(requests().filter((r) => r.startDate === '2026-01-13 21:00:00')).toHaveLength(1)
    // A chosen session that leaves the day is let go; the next change of the day's sessions chooses again.
    s.sessions.delete(28)
    await nextTick()
    expect(page.state.session).toBe(0)
    f.push({ k: 'sessions', p: { '26': { id: 26, status: 1, started: '2026-01-13 05:00:00', stopped: '2026-01-13 05:30:00' } } })
    await nextTick()
    expect(page.state.session).toBe(27)
  })

  it('a session started the evening before is offered on the next day for its tickets after midnight', () => {
    const { page, f, s } = setUp()
    s.tickets.set(110, ticket(110, { session: 30, created: '2026-01-15 00:30:00', uid: 7 }))
    page.mount()
    expect(page.daySessions.value.map((x) => x.id)).toEqual([31, 30])
    f.reply({}, 0)
    page.selectSession(30)
    expect(page.sets.value.L.map((t) => t.id)).toEqual([110])
  })

  it('an older day\'s reply that comes after a newer day was picked changes nothing', () => {
    const { page, f } = setUp()
    page.mount()
    page.setDay('2026-01-14')
    f.fail('late', 0)
    expect([page.state.loading, f.toasts]).toEqual([true, []])
    f.reply({}, 1)
    expect([page.state.loading, page.state.session]).toEqual([false, 30])
  })

  it('keeps the running time current while mounted and stops after', () => {
    const { page, ticks } = setUp()
    page.mount()
    expect(ticks).toHaveLength(1)
    page.unmount()
    expect(ticks).toHaveLength(0)
  })

  it('the SMS selection buttons replace the selection, and Send texts only the chosen rows their own report', () => {
    const { page, f, s } = setUp()
    s.model.name = 'Duka Kuu Supermarket'
    s.customers.get(12)!.balance = -500
    s.customers.get(13)!.balance = 300
    s.customers.set(14, Object.assign(new PosCustomer(), { id: 14, name: 'Opted Out', smsDisabled: true, balance: -40 }))
    s.tickets.set(105, ticket(105, { cid: 14, uid: 7 }))
    page.mount()
    f.reply({}, 0)
    expect(page.rows.value.map((r) => r.customerId)).toEqual([12, 13])
    page.selectDebt()
    expect(page.state.smsSelection).toEqual([12])
    page.selectCredit()
    expect(page.state.smsSelection).toEqual([13])
    page.toggleAll()
    expect([page.state.smsSelection, page.allSelected.value]).toEqual([[12, 13], true])
    page.toggleAll()
    expect(page.state.smsSelection).toEqual([])
    // A customer chosen and then no longer listed is never texted.
    page.toggle(12, true)
    page.toggle(99, true)
    expect(page.sendReports()).toBe(true)
    const texts = f.sent.filter((r) => r.code === MessageCode.MESSAGE_POS_BULK_SMS)
    expect(texts.map((r) => r.json.customers)).toEqual([[12]])
    // Juma's deposit of 200 goes to his older ticket #90 first, leaving today's unpaid.
    expect(texts[0].json.message).toBe(
      'Hello Juma Otieno,\n\nYour business report from Duka Kuu Supermarket for 2026-01-15:\nItems: \nTotal: KES 500\nPaid: KES 0\nOwed: KES 500\nBalance: KES 500 (Debt)',
    )
    expect(page.sendReports()).toBe(false)
  })

  it('decodes each ticket once however often the page works its figures out, and again only when sync brings new details', () => {
    const { page, f, s } = setUp()
    let decoded = 0
    const decode = s.DECODE_TICKET_DETAILS
    s.DECODE_TICKET_DETAILS = (t) => {
      decoded++
      return decode(t)
    }
    page.mount()
    f.reply({}, 0)
    void [page.figures.value, page.rows.value, page.cashierRows.value, page.quick.value, page.products.value]
    const first = decoded
    for (const status of ['paid', 'partial', 'deposit', 'all'] as const) {
      page.state.status = status
      void [page.figures.value, page.rows.value]
    }
    expect(decoded).toBe(first)
    s.tickets.set(102, ticket(102, { cid: 13, uid: 8, paid: [[0, 200]] }))
    expect(page.figures.value.paidByPayments).toBe(300)
    expect(decoded).toBe(first + 1)
  })
})
