// The SMS centre's rules: balance classes at their edges, the rows shown,
// and the selection steps that keep customers the search hides.
import { describe, expect, it } from 'vitest'
import {
  appendPlaceholder, balanceText, hiddenNote, inBalanceClass, offeredCustomers, pruneSelection, quickSelect, recipientsText, shownCustomers, smsBadge,
  toggleOne, toggleShown, type BalanceFilter, type SmsCustomer,
} from './smsCenter'

const customer = (id: number, name: string, phone: string, balance: number, smsDisabled = false): SmsCustomer => ({ id, name, phone, balance, smsDisabled })

const OWES = customer(2, 'Jane Wanjiru', '0712345678', -1200.5)
const TINY_DEBT = customer(3, 'Peter Ochieng', '0722456789', -0.0005)
const CREDIT = customer(4, 'Amina Hassan', '0733567890', 50)
const ZERO = customer(5, 'Grace Wambui', '0711678901', 0)
const EDGE_DEBT = customer(6, 'Kevin Kiplagat', '0700789012', -0.0011)
const OPTED_OUT = customer(7, 'Mary Atieno', '0799890123', -5206, true)
const ALL = [OWES, TINY_DEBT, CREDIT, ZERO, EDGE_DEBT, OPTED_OUT]
const OFFERED = offeredCustomers(ALL)

describe('balance classes', () => {
  it.each<[BalanceFilter, number[]]>([
    ['all', [2, 3, 4, 5, 6]],
    ['withDebt', [2, 6]],
    ['noDebt', [3, 4, 5]],
    ['withCredit', [4]],
    ['zeroBalance', [3, 5]],
  ])('"%s" holds %j of the offered', (filter, ids) => {
    expect(OFFERED.filter((c) => inBalanceClass(c, filter)).map((c) => c.id)).toEqual(ids)
  })

  it('counts a missing or unreadable balance as zero', () => {
    for (const balance of [undefined, Number.NaN]) {
      const odd = { balance } as unknown as SmsCustomer
      expect([smsBadge(odd), balanceText(odd), inBalanceClass(odd, 'zeroBalance')]).toEqual(['Zero', 'Balance: KES 0', true])
    }
  })

  it.each([
    [OWES, 'Debt', 'Debt: KES 1,200.50'],
    [TINY_DEBT, 'Zero', 'Balance: KES 0'],
    [CREDIT, 'Credit', 'Credit: KES 50.00'],
  ])('badges %#: %s with %s', (c, badge, text) => {
    expect([smsBadge(c), balanceText(c)]).toEqual([badge, text])
  })
})

describe('the offered and shown customers', () => {
  it('leaves out those with texts turned off, and says how many', () => {
    expect(OFFERED.map((c) => c.id)).not.toContain(7)
    expect([hiddenNote(0), hiddenNote(1), hiddenNote(2)]).toEqual([
      '',
      '1 customer with SMS disabled is hidden from this list.',
      '2 customers with SMS disabled are hidden from this list.',
    ])
  })

  it.each<[string, BalanceFilter, number[]]>([
    ['', 'all', [2, 3, 4, 5, 6]],
    ['WAN', 'all', [2]],
    ['mary', 'all', []],
    ['0733', 'all', [4]],
    ['07', 'withDebt', [2, 6]],
    ['a', 'noDebt', [4, 5]],
  ])('search %j under %s shows %j', (search, filter, ids) => {
    expect(shownCustomers(OFFERED, search, filter).map((c) => c.id)).toEqual(ids)
  })
})

describe('the selection', () => {
  it('Select All adds the shown not yet chosen after those chosen; pressed again removes only the shown', () => {
    const shown = shownCustomers(OFFERED, '', 'withDebt')
    const picked = toggleShown([4, 6], shown)
    expect(picked).toEqual([4, 6, 2])
    expect(toggleShown(picked, shown)).toEqual([4])
    expect(toggleShown([4], [])).toEqual([4])
  })

  it('Quick Select replaces the selection by every offered customer of the class, whatever the search shows', () => {
    expect(shownCustomers(OFFERED, 'jane', 'all').map((c) => c.id)).toEqual([2])
    expect(quickSelect(OFFERED, 'withDebt')).toEqual([2, 6])
    expect(quickSelect(OFFERED, 'all')).toEqual([2, 3, 4, 5, 6])
  })

  it('a row toggles itself; the order of choosing is kept', () => {
    expect(toggleOne(toggleOne([5], 2), 5)).toEqual([2])
    expect(toggleOne([5, 2], 4)).toEqual([5, 2, 4])
  })

  it('drops ids no longer offered and keeps the same array when none went', () => {
    const selected = [5, 7, 2]
    expect(pruneSelection(selected, OFFERED)).toEqual([5, 2])
    const kept = [5, 2]
    expect(pruneSelection(kept, OFFERED)).toBe(kept)
  })
})

describe('the message', () => {
  it('appends a placeholder only while it fits in 720 characters', () => {
    expect(appendPlaceholder('Dear ', '{name}')).toBe('Dear {name}')
    const full = 'x'.repeat(714)
    expect(appendPlaceholder(full, '{date}')).toBe(full + '{date}')
    expect(appendPlaceholder(full + 'y', '{date}')).toBe(full + 'y')
    expect([recipientsText(1), recipientsText(0), recipientsText(3)]).toEqual(['1 recipient selected', '0 recipients selected', '3 recipients selected'])
  })
})
