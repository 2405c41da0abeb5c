import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../foundation/messageCodes'
import { PageOrientation, PageSize } from '../../foundation/print/printerState'
import { posFixture } from '../../testing/pos/posFixture'
import { CustomerDeposit, PosCustomer, PosTicket, TicketDetails, TicketItem } from '../core/records/index'
import type { StatementPrintData } from '../core/print/statementModel'
import { createReportsPage } from './reportsPage'

function setup() {
  const now = new Date(2026, 0, 15, 12, 0)
  const f = posFixture({ now })
  const errors: string[] = []
  const printed: { name: string; filename: string; pageSize: number; orientation: number; data: unknown }[] = []
  const kamau = Object.assign(new PosCustomer(), { id: 7, name: 'Kamau & Sons (Nakuru)', phone: '0722000500', address: 'Nakuru', debt: 19.99, balance: -119.7 })
  f.store.customers.set(7, kamau)
  const d = new TicketDetails()
  d.items.set(3, Object.assign(new TicketItem(), { id: 3, quantity: 2, unit: 50, total: 100 }))
  f.store.tickets.set(40, Object.assign(new PosTicket(), { id: 40, cid: 7, total: 100, created: '2026-01-14 10:00:00', details: d.toBytes() }))
  f.store.customerDeposits.set(2, Object.assign(new CustomerDeposit(), { id: 2, cid: 7, amount: 0.29, method: 1, created: '2026-01-14 12:00:00' }))
  f.store.invoiceSettings.paymentMethods = {
    coop_bank: { name: 'Co-op Bank', details: { 'Account Name': 'Duka Kuu', Paybill: '400200', 'M-Pesa Till': '555', Branch: 'Moi Ave' } },
    mpesa: { name: 'M-Pesa', details: { Till: '555' } },
  }
  const page = createReportsPage(f.store, {
    notifier: () => ({ postNotificationError: (t, m) => void errors.push(`${t}:${m}`) }),
    now: () => now,
    methodName: (id) => (id === 1 ? 'Cash' : `Method ${id}`),
    printDocument: (name, filename, pageSize, orientation, data) => void printed.push({ name, filename, pageSize, orientation, data }),
  })
  return { f, page, errors, printed }
}

describe('the reports page', () => {
  it('a customer ledger asks for the customer\'s tickets and deposits; only the tickets\' failure is told', () => {
    const { f, page, errors } = setup()
    page.setType('customer')
    expect(page.canGenerate.value).toBe(false)
    page.state.search = 'kam'
    expect(page.suggestions.value.map((e) => e.name)).toEqual(['Kamau & Sons (Nakuru)'])
    page.choose(page.suggestions.value[0])
    page.setTimeFilter('alltime')
    page.generate()
    expect(f.sent.map((s) => [s.code, (s.json.request as { keys: string[] }).keys, (s.json.request as { filters: number[] }).filters, (s.json.request as { startDate: string }).startDate])).toEqual([
      [MessageCode.MESSAGE_STORE_DATA_REQUEST, ['tickets'], [7], ''],
      [MessageCode.MESSAGE_STORE_DATA_REQUEST, ['customerDeposits'], [7], ''],
    ])
    expect(page.state.loading).toBe(true)
    f.fail('nope', 1)
    expect(errors).toEqual([])
    f.fail('nope', 0)
    expect(errors).toEqual(['Error:Failed to load ledger data'])
    expect(page.state).toMatchObject({ loading: false, hasSearched: false })
    page.generate()
    f.reply({}, 2)
    expect(page.state.hasSearched).toBe(true)
    expect(page.customer.value!.entries.map((e) => [e.reference, e.balance])).toEqual([
      ['DEP-2', -119.7],
      ['INV-40', -119.99],
      ['B/F', -19.99],
    ])
  })

  it('switching the ledger type clears the chosen entity', () => {
    const { page } = setup()
    page.setType('customer')
    page.choose({ id: 7, name: 'Kamau', phone: '' })
    page.setType('product')
    expect(page.state).toMatchObject({ selected: null, search: '', hasSearched: false, page: 1 })
  })

  it('prints the statement and the detailed one on A4 with the stem, today and the coop_bank method', () => {
    const { page, printed } = setup()
    page.setType('customer')
    page.choose({ id: 7, name: 'Kamau & Sons (Nakuru)', phone: '' })
    page.setTimeFilter('alltime')
    page.printStatement(false)
    page.printStatement(true)
    expect(printed.map((p) => [p.name, p.filename, p.pageSize, p.orientation])).toEqual([
      ['customer-info-ledger', 'Statement_Kamau___Sons__Nakuru_2026-01-15.pdf', PageSize.A4, PageOrientation.Portrait],
      ['customer-detail0-ledger', 'DetailedStatement_Kamau___Sons__Nakuru_2026-01-15.pdf', PageSize.A4, PageOrientation.Portrait],
    ])
    const plain = printed[0].data as StatementPrintData
    // Net −119.70, balance −119.70: it opens at 0 and closes at the customer's balance; the
    // period starts with the debt brought forward, a second before the first ticket.
    expect(plain).toMatchObject({ openingBalance: 0, totals: { totalDebit: 119.99, totalCredit: 0.29, closingBalance: -119.7 }, periodStart: new Date(2026, 0, 14, 9, 59, 59).toISOString() })
    expect(plain.entries.map((e) => [e.reference, e.runningBalance])).toEqual([['B/F', -19.99], ['INV-40', -119.99], ['DEP-2', -119.7]])
    expect(plain.paymentMethods).toEqual({ coop_bank: { name: 'Co-op Bank', details: { 'Account Name': 'Duka Kuu', Paybill: '400200', 'M-Pesa Till': '555' } } })
    const detailed = printed[1].data as StatementPrintData
    expect(detailed.entries[1]).toMatchObject({ items: [{ name: 'Product #3', quantity: 2, unit: 'pcs', unitPrice: 50, total: 100 }], outstanding: 100 })
    expect(detailed.entries[2]).toMatchObject({ paymentMethod: 'Cash' })
  })
})
