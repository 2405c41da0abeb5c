// A customer's ticket as the invoice and the payments panel read it: the
// subtotal and what the shown payments leave against the total, to the cent.
import { describe, expect, it } from 'vitest'
import { ticketBalance, ticketSubtotal } from './ticketInvoice'

describe('a ticket\'s figures', () => {
  it.each([
    ['goods of 59.97 with 2.68 of tax and 0.29 off', { total: 62.36, tax: 2.68, discount: 0.29 }, 59.97],
    ['no tax or discount', { total: 19.99, tax: 0, discount: 0 }, 19.99],
    ['0.1 + 0.2 of tax', { total: 1.3, tax: 0.1 + 0.2, discount: 0 }, 1],
  ])('subtotal of %s', (_, t, subtotal) => {
    expect(ticketSubtotal(t)).toBe(subtotal)
  })

  it.each([
    ['paid in full in 19.99 and 0.29', 20.28, [19.99, 0.29], { totalPaid: 20.28, balance: 0, short: false }],
    ['0.29 short', 20.28, [19.99], { totalPaid: 19.99, balance: 0.29, short: true }],
    ['0.1 + 0.2 over 0.29', 0.29, [0.1, 0.2], { totalPaid: 0.3, balance: 0.01, short: false }],
    ['nothing paid', 19.99, [], { totalPaid: 0, balance: 19.99, short: true }],
  ])('%s', (_, total, amounts, want) => {
    expect(ticketBalance(total, amounts.map((amount, i) => ({ method: i + 1, amount })))).toEqual(want)
  })
})
