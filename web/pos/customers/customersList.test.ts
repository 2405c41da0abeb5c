// The customer list's rules: search, balance classes at a cent's edge, the
// created range, paging and the header figures.
import { describe, expect, it } from 'vitest'
import {
  activeFilterCount, balanceCounts, customerFigures, filterCustomers, pageOf, type CustomerListFilter, type ListedCustomer,
} from './customersList'
import { kshTightWholeMoney as formatKshWhole } from '../../foundation/format/money'

const c = (id: number, name: string, email: string, phone: string, balance: number, created: string): ListedCustomer => ({ id, name, email, phone, balance, created })
const ALL = [
  c(2, 'Jane Wanjiru', 'jane@duka.co.ke', '0712345678', -1200, '2026-01-05 08:30:00'),
  c(3, 'Peter Ochieng', '', '0722456789', -0.01, '2026-01-10 12:00:00'),
  c(4, 'Amina Hassan', 'AMINA@mail.com', '0733567890', 0.011, '2026-01-12 23:59:59'),
  c(5, 'Grace Wambui', '', '0711678901', 0, ''),
]
const filter = (over: Partial<CustomerListFilter>): CustomerListFilter => ({ search: '', balance: 'all', createdFrom: '', createdTo: '', ...over })

describe('filtering customers', () => {
  it.each<[Partial<CustomerListFilter>, number[]]>([
    [{}, [2, 3, 4, 5]],
    [{ search: '  JANE ' }, [2]],
    [{ search: 'amina@' }, [4]],
    [{ search: '0733' }, [4]],
    [{ balance: 'debt' }, [2]],
    [{ balance: 'zero' }, [3, 5]],
    [{ balance: 'credit' }, [4]],
    [{ createdFrom: '2026-01-10 12:00:00' }, [3, 4]],
    [{ createdTo: '2026-01-12 23:59:58' }, [2, 3]],
    [{ createdFrom: '2026-01-06 00:00:00', createdTo: '2026-01-12 23:59:59', balance: 'zero' }, [3]],
  ])('%j lists %j', (over, ids) => {
    expect(filterCustomers(ALL, filter(over)).map((x) => x.id)).toEqual(ids)
  })

  it('counts the filters set and the customers of each class', () => {
    expect([activeFilterCount(filter({})), activeFilterCount(filter({ balance: 'debt', createdTo: '2026-01-01 00:00:00' }))]).toEqual([0, 2])
    expect(balanceCounts(ALL)).toEqual({ all: 4, debt: 1, credit: 1, zero: 2 })
  })
})

describe('paging', () => {
  it.each([
    [45, 1, 20, { page: 1, pages: 3, first: 1, last: 20 }],
    [45, 3, 20, { page: 3, pages: 3, first: 41, last: 45 }],
    [45, 9, 20, { page: 3, pages: 3, first: 41, last: 45 }],
    [0, 1, 20, { page: 1, pages: 1, first: 0, last: 0 }],
  ])('%i rows, page %i of %i per page', (n, page, size, expected) => {
    const list = Array.from({ length: n }, (_, i) => i)
    const p = pageOf(list, page, size)
    expect({ page: p.page, pages: p.pages, first: p.first, last: p.last }).toEqual(expected)
    expect(p.rows).toEqual(list.slice(p.first ? p.first - 1 : 0, p.last))
  })
})

describe('header figures', () => {
  it('sums debts and credits in cents, nets them and says who owes', () => {
    const f = customerFigures([...ALL, c(6, 'X', '', '', 0.1, ''), c(7, 'Y', '', '', 0.2, '')])
    expect(f).toEqual({ count: 6, debt: 1200.01, credit: 0.31, net: 1199.7, netLabel: 'Owed' })
    expect(customerFigures([c(8, 'Z', '', '', 5, '')]).netLabel).toBe('We owe')
    expect([formatKshWhole(1234.5), formatKshWhole(Number.NaN)]).toEqual(['Ksh1,235', 'Ksh0'])
  })
})
