// The service's own rules for a payment method's fields: which categories
// take accounts, and which account fields hold a PIN that no reply carries;
// then the same answers as the methods page gives, category by category.
import { describe, expect, it } from 'vitest'
import { PaymentMethodCategory as C } from '../../../web/payments/records'
import { categoryHasPhone, isSecretAccount } from '../../../web/payments/methods/methodForm'
import { holdsPin, takesAccounts } from './methods'
import { transactionTime } from './transactionTime'
import { PaymentStatus } from '../../../web/payments/enums'

const KEYS = ['account1', 'account2', 'account3', 'account4'] as const

describe('a payment method\'s account fields', () => {
  it.each([
    [C.METHOD_CASH, false, ['account4']],
    [C.METHOD_BANK, true, ['account4']],
    [C.METHOD_MPESA_AGENT, true, ['account3', 'account4']],
    [C.METHOD_MPESA_TILL, true, ['account4']],
    [C.METHOD_CREDIT, false, ['account4']],
    [C.METHOD_VISA, false, ['account4']],
    [C.METHOD_CRYPTO, false, ['account4']],
    [12, true, ['account4']],
  ])('category %d: accounts %s, PINs in %j', (category, accounts, pins) => {
    expect(takesAccounts(category)).toBe(accounts)
    expect(KEYS.filter((k) => holdsPin(category, k))).toEqual(pins)
  })

  it('agree with the methods page for every category', () => {
    for (let category = 0; category <= 12; category++) {
      expect(takesAccounts(category), `category ${category}`).toBe(categoryHasPhone(category))
      for (const key of KEYS) expect(holdsPin(category, key), `${category} ${key}`).toBe(isSecretAccount(category, key))
    }
  })
})

describe('when a transaction is dated', () => {
  it.each([
    [PaymentStatus.PAYMENT_COMPLETED, '2026-03-02 10:00:00'],
    [PaymentStatus.PAYMENT_PENDING, '2026-03-01 09:00:00'],
    [PaymentStatus.PAYMENT_FAILED, '2026-03-01 09:00:00'],
    [PaymentStatus.PAYMENT_CONFIRMED, '2026-03-01 09:00:00'],
  ])('status %d: %s', (status, date) => {
    expect(transactionTime({ status, created: '2026-03-01 09:00:00', completed: '2026-03-02 10:00:00' })).toBe(date)
  })
})
