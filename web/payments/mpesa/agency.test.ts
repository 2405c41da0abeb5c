import { describe, expect, it } from 'vitest'
import { PaymentTransaction } from '../records'
import { agencyFigures, canSavePin, moveFloatAmount, pinDigits, rowProfit } from './agency'

const NOW = new Date(2026, 2, 15, 12, 0, 0)
const t = (id: number, mode: number, amount: number, status = 100, provider = 5) =>
  Object.assign(new PaymentTransaction(), { id, mode, amount, status, provider, created: '2026-03-15 09:00:00', completed: status === 100 ? '2026-03-15 09:00:00' : '' })
const filter = { searchTerm: '', selectedStatus: 'all', selectedUser: 'all', customDateRange: { timeFilter: 'today', startDate: '', endDate: '' } }

describe('agent figures', () => {
  it('sums completed transactions of each tab and the commission on them', () => {
    // 2,519.99 and 19.99 are just below their cents in binary (251998.99999999997 and 1998.9999999999998).
    const list = [t(1, 0, 100.99), t(2, 0, 101), t(3, 1, 101), t(4, 1, 7_500), t(5, 1, 9_000, 98), t(6, 0, 500, 100, 6), t(7, 0, 2_519.99), t(8, 1, 19.99)]
    const f = agencyFigures(list, 5, filter, NOW)
    expect([f.moneyIn.length, f.moneyOut.length, f.all.length]).toEqual([3, 4, 7])
    expect([f.totalIn, f.totalOut, f.totalSum]).toEqual([2_721.98, 7_620.99, 10_342.97])
    // Deposits 4 + 8 + 12; withdrawals 8 + 30 + 0 (the failed one earns nothing).
    expect([f.depositCommission, f.withdrawalCommission, f.totalCommission]).toEqual([24, 38, 62])
  })

  it('gives every row a profit, deposit commission on tab 0 and withdrawal commission elsewhere', () => {
    expect([rowProfit(101, 0), rowProfit(101, 1), rowProfit(101, 3)]).toEqual([8, 8, 8])
    expect([rowProfit(100.5, 0), rowProfit(100.5, 3)]).toEqual([4, 200])
  })
})

describe('agent commands', () => {
  it.each<[string, { amount: number } | { error: string }]>([
    ['', { error: 'Move amount must be more than 0' }],
    ['0', { error: 'Move amount must be more than 0' }],
    ['-5', { error: 'Move amount must be more than 0' }],
    ['12abc', { error: 'Move amount must be more than 0' }],
    ['1500.50', { amount: 1500.5 }],
    ['0.29', { amount: 0.29 }],
  ])('reads the move amount %j', (text, result) => {
    expect(moveFloatAmount(text)).toEqual(result)
  })

  it.each<[string, string, boolean, boolean]>([
    ['0468', '1234', false, true],
    ['123', '1234', false, false],
    ['1234', '123', false, false],
    ['1234', '12345', false, true],
    ['1234', '012345', false, false],
    ['1234', '0123', false, true],
    ['1234', '5678', true, false],
  ])('old %s new %s busy %s: Save %s', (oldPin, newPin, busy, on) => {
    expect(canSavePin(oldPin, newPin, busy)).toBe(on)
  })

  it('keeps digits only in a PIN field, up to its length', () => {
    expect([pinDigits('12a3-45', 4), pinDigits('0 4 6 8 9 9 9', 6)]).toEqual(['1234', '046899'])
  })
})
