// A paybill's rows: which may be retried or cancelled, what kind each is by
// the method's category, and the sum of what completed.
import { describe, expect, it } from 'vitest'
import { PaymentStatus } from '../enums'
import { PaymentTransaction } from '../records'
import { canCancel, canRetry, completedSum, paybillTotal, phoneOrAccount, rowKinds } from './paybillRows'

const { PAYMENT_PENDING, PAYMENT_PROCESSING, PAYMENT_CONFIRMING, PAYMENT_CONFIRMED, PAYMENT_FAILED, PAYMENT_CANCELLED, PAYMENT_COMPLETED } = PaymentStatus

describe('RETRY and CANCEL', () => {
  it.each([
    ['pending', PAYMENT_PENDING, '', false, true],
    ['processing', PAYMENT_PROCESSING, '', false, true],
    ['confirming', PAYMENT_CONFIRMING, 'SREF000001', false, true],
    ['confirmed', PAYMENT_CONFIRMED, 'SREF000001', false, true],
    ['a status the client does not know', 7, '', false, true],
    ['failed without a reference', PAYMENT_FAILED, '', true, false],
    ['failed with a reference', PAYMENT_FAILED, 'SREF000001', false, false],
    ['cancelled without a reference', PAYMENT_CANCELLED, '', true, false],
    ['cancelled with a reference', PAYMENT_CANCELLED, 'SREF000001', false, false],
    ['completed', PAYMENT_COMPLETED, 'SREF000001', false, false],
    ['completed without a reference', PAYMENT_COMPLETED, '', false, false],
  ])('%s', (_, status, reference, retry, cancel) => {
    expect([canRetry({ status, reference }), canCancel({ status, reference })]).toEqual([retry, cancel])
  })
})

describe('row kinds', () => {
  it.each([
    ['a client method: the M-Pesa subtype', 5, { subtype: 3, bank: 0 }, ['Pochi La Biashara']],
    ['a client method: an unknown subtype', 5, { subtype: 9, bank: 0 }, []],
    ['a bank method: Family by value, and a cheque', 2, { subtype: 1, bank: 7 }, ['Family', 'Cheque']],
    ['a bank method: Co-operative transfer', 2, { subtype: 0, bank: 1 }, ['Co-operative', 'Account Transfer']],
    ['a bank method: bank value 6 has no name', 2, { subtype: 0, bank: 6 }, ['Account Transfer']],
    ['a bank method: an unknown subtype', 2, { subtype: 9, bank: 7 }, ['Family']],
    ['a paybill shows neither', 6, { subtype: 1, bank: 7 }, []],
  ])('%s', (_, category, t, want) => {
    expect(rowKinds(t, category)).toEqual(want)
  })

  it('says the account of a bank row, else its phone', () => {
    expect([phoneOrAccount({ account: 'CHQ 1', phone: '0711' }), phoneOrAccount({ account: '', phone: '0711' })]).toEqual(['CHQ 1', '0711'])
  })
})

describe('Total Sum', () => {
  it('adds the completed amounts of every mode in cents, and nothing else', () => {
    const t = (status: number, amount: number, mode = 0) => Object.assign(new PaymentTransaction(), { status, amount, mode })
    const list = [t(PAYMENT_COMPLETED, 0.1), t(PAYMENT_COMPLETED, 0.2), t(PAYMENT_COMPLETED, 1019.99, 1), t(PAYMENT_COMPLETED, 0.29), t(PAYMENT_FAILED, 500), t(PAYMENT_PENDING, 70), t(PAYMENT_COMPLETED, NaN)]
    expect(completedSum(list)).toBe(1020.58)
    expect(completedSum([])).toBe(0)
  })
})

describe('the paybill figure over the filtered rows of every mode', () => {
  const NOW = new Date(2026, 2, 15, 12, 0, 0)
  const t = (id: number, mode: number, status: number, amount: number, name: string, completed: string, provider = 9) =>
    Object.assign(new PaymentTransaction(), { id, provider, mode, status, amount, name, completed, created: completed })
  const FIXTURE = [
    t(1, 0, PAYMENT_COMPLETED, 1000, 'Wanjiru Kamau', '2026-03-15 09:00:00'),
    t(2, 1, PAYMENT_COMPLETED, 19.99, 'Otieno Ouma', '2026-03-15 10:00:00'),
    t(3, 0, PAYMENT_FAILED, 500, 'Achieng Atieno', '2026-03-15 11:00:00'),
    t(4, 0, PAYMENT_COMPLETED, 0.29, 'Kiprop Kiptoo', '2026-03-01 09:00:00'),
    t(5, 0, PAYMENT_COMPLETED, 9000, 'Wanjiru Kamau', '2026-03-15 09:30:00', 8),
  ]
  const filter = (searchTerm: string, timeFilter: string) => ({ searchTerm, selectedStatus: 'all', selectedUser: 'all', customDateRange: { timeFilter, startDate: '', endDate: '' } })

  it.each([
    ['today: money in and out that completed, not the failed one', '', 'today', 1019.99],
    ['the period keeps the older payment too', '', 'alltime', 1020.28],
    ['the search keeps one name', 'wanjiru', 'today', 1000],
    ['a search that keeps nothing', 'zzz', 'alltime', 0],
  ])('%s', (_, search, period, want) => {
    expect(paybillTotal(FIXTURE, 9, filter(search, period), NOW)).toBe(want)
  })
})
