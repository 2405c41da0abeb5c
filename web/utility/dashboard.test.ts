// The dashboard's period, day buckets in local time, method totals, axis
// labels, lists and status shares; and the SMS centre's selection.
import { describe, expect, it } from 'vitest'
import { PaymentProvider } from '../payments/index'
import { UtilityCustomer, UtilityCustomerPayment, UtilityReading } from './records'
import { axisLabel, dailyCollections, dashboardCards, methodCollections, periodPayments, periodRequestBounds, statusSummary, tooltipText, topDebtors } from './dashboard'
import { appendPlaceholder, quickSelect, shownRecipients, statusBadge, toggleShown } from './smsCenter'

const pay = (f: Partial<UtilityCustomerPayment>) => Object.assign(new UtilityCustomerPayment(), { cid: 1, method: 1 }, f)
const cust = (f: Partial<UtilityCustomer>) => Object.assign(new UtilityCustomer(), { enabled: true }, f)
const now = new Date(2026, 2, 31, 10, 0, 0)

describe('the dashboard period', () => {
  it('30 days on 31 March run from 2 March to 31 March, asked for as dates alone', () => {
    const bars = dailyCollections([], 30, now)
    expect([bars.length, bars[0].day, bars[0].label, bars.at(-1)!.day, bars.at(-1)!.label]).toEqual([30, '2026-03-02', 'Mar 2', '2026-03-31', 'Mar 31'])
    expect(periodRequestBounds(30, now)).toEqual({ start: '2026-03-02', end: '2026-03-31' })
  })

  it('puts a payment in the local day it was made, leaves out deleted ones and those outside the period', () => {
    const bars = dailyCollections(
      [
        pay({ amount: 19.99, completed: '2026-03-31 01:30:00' }),
        pay({ amount: 0.29, created: '2026-03-31 00:00:00' }),
        pay({ amount: 0.1 + 0.2, completed: '2026-03-30 23:59:59' }),
        pay({ amount: 999, completed: '2026-03-31 08:00:00', deleted: true }),
        pay({ amount: 5, completed: '2026-03-01 23:00:00' }),
      ],
      30,
      now,
    )
    expect(bars.slice(-2).map((b) => b.total)).toEqual([0.3, 20.28])
    expect(bars.filter((b) => b.total !== 0).map((b) => b.day)).toEqual(['2026-03-30', '2026-03-31'])
  })

  it('crosses the change of month and year by calendar day', () => {
    const bars = dailyCollections([], 60, new Date(2026, 0, 10, 9))
    expect([bars[0].day, bars.at(-1)!.day]).toEqual(['2025-11-12', '2026-01-10'])
  })
})

describe('dashboard figures', () => {
  const providers = new Map([[1, Object.assign(new PaymentProvider(), { id: 1, name: 'Cash' })], [3, Object.assign(new PaymentProvider(), { id: 3, name: 'Paybill' })]])

  it('sums by method for known providers only, coloured in the order first met', () => {
    const ps = [pay({ method: 3, amount: 19.99 }), pay({ method: 77, amount: 1000 }), pay({ method: 1, amount: 0.29 }), pay({ method: 3, amount: 0.29 })]
    expect(methodCollections(ps, providers)).toEqual([
      { name: 'Paybill', total: 20.28, colour: '#3b82f6' },
      { name: 'Cash', total: 0.29, colour: '#10b981' },
    ])
    // The unknown method still counts in what was collected.
    expect(dashboardCards([], ps, []).collected).toBe(1020.57)
  })

  it('counts customers, debt, credit, and the period\'s payments and invoices', () => {
    const customers = [cust({ id: 1, balance: -0.29 }), cust({ id: 2, balance: 19.99, enabled: false }), cust({ id: 3, balance: 0.0005 }), cust({ id: 4, balance: -1000 })]
    const payments = periodPayments([pay({ amount: 19.99, completed: '2026-03-30 10:00:00' }), pay({ amount: 5, completed: '2026-01-01 10:00:00' }), pay({ amount: 7, completed: '2026-03-30 10:00:00', deleted: true })], 30, now)
    const readings = [Object.assign(new UtilityReading(), { amount: 2500 }), Object.assign(new UtilityReading(), { amount: 0.29 })]
    expect(dashboardCards(customers, payments, readings)).toEqual({
      customers: 4, active: 3, collected: 19.99, paymentCount: 1, debt: 1000.29, owing: 2, credit: 19.99, prepaid: 1, invoices: 2, billed: 2500.29,
    })
    expect(topDebtors(customers).map((c) => c.id)).toEqual([4, 1])
  })

  it.each([
    [0, '0'], [999, '999'], [1000, '1.0K'], [12_345, '12.3K'], [999_999, '1000.0K'], [1_000_000, '1.0M'], [2_550_000, '2.5M'],
  ])('labels %i on the value axis as %s', (value, label) => {
    expect(axisLabel(value)).toBe(label)
  })

  it('writes the tooltip as the category, a line break and the amount', () => {
    expect(tooltipText('Mar 5', 12500)).toBe('Mar 5<br/>KES 12,500')
  })

  it.each([
    ['three customers, two enabled', [cust({ balance: 0 }), cust({ balance: -5 }), cust({ balance: 0, enabled: false })], { 'Paid Up': [2, 67], 'With Debt': [1, 33], Active: [2, 67], Inactive: [1, 33] }],
    ['no customers', [], { 'Paid Up': [0, 0], 'With Debt': [0, 0], Active: [0, 0], Inactive: [0, 0] }],
  ])('status shares with %s', (_name, customers, want) => {
    expect(Object.fromEntries(statusSummary(customers).map((l) => [l.label, [l.count, l.percent]]))).toEqual(want)
  })
})

describe('the SMS centre', () => {
  const ten = Array.from({ length: 10 }, (_, i) => cust({ id: i + 1, name: i < 4 ? `Kamau ${i}` : `Otieno ${i}`, account: `MS-${i}`, phone: `+2547000000${i}`, balance: i % 2 ? -100 : 0 }))

  it('"Select All" adds the shown rows, and again removes only those', () => {
    const shown = shownRecipients(ten, 'kamau', 'all')
    expect(shown).toHaveLength(4)
    const chosen = toggleShown(new Set([9]), shown)
    expect([...chosen].sort((a, b) => a - b)).toEqual([1, 2, 3, 4, 9])
    expect([...toggleShown(chosen, shown)]).toEqual([9])
  })

  it('finds by name or account in any case and by phone as typed, within the status filter', () => {
    expect(shownRecipients(ten, 'ms-3', 'all').map((c) => c.id)).toEqual([4])
    expect(shownRecipients(ten, '+25470000005', 'all').map((c) => c.id)).toEqual([6])
    expect(shownRecipients(ten, 'otieno', 'withDebt').map((c) => c.id)).toEqual([6, 8, 10])
  })

  it('quick selection takes every customer of the class, not only those shown', () => {
    expect([...quickSelect(ten, 'withDebt')]).toEqual([2, 4, 6, 8, 10])
    expect(quickSelect(ten, 'paid').size).toBe(5)
  })

  it.each([
    [{ enabled: false, balance: -5 }, 'Expired'],
    [{ enabled: true, balance: -5 }, 'With Debt'],
    [{ enabled: true, balance: 0, debt: 500 }, 'With Debt'],
    [{ enabled: true, balance: 20 }, 'Paid'],
  ])('badge of %j is %s', (f, badge) => {
    expect(statusBadge(cust(f))).toBe(badge)
  })

  it('appends placeholders at the end, never past 720 characters', () => {
    expect(appendPlaceholder('Dear ', '{name}')).toBe('Dear {name}')
    expect(appendPlaceholder('x'.repeat(716), '{name}')).toBe('x'.repeat(716))
  })
})
