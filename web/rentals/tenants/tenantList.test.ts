// The tenants page's list: search, the status cases, sorts, figures,
// balance texts and the numbered pager.
import { describe, expect, it } from 'vitest'
import { RentalTenant } from '../records'
import { balanceText, filterTenants, pageOf, sortTenants, tenantListFigures, type TenantFilter } from './tenantList'
import { pageButtonsAroundCurrent } from '../../foundation/format/paging'

const ACTIVE = '1970-01-01 03:00:00'
const t = (id: number, over: Partial<RentalTenant>) => Object.assign(new RentalTenant(), { id, exited: ACTIVE, nissue: ACTIVE, status: 'active' }, over)

const TENANTS = [
  t(1, { name: 'Anne Wanjiru', username: '0722111222', building: 'Block A', address: 'A10', balance: 0.1 }),
  t(2, { name: 'Brian Otieno', username: '0733444555', building: 'Block B', address: 'B2', balance: 1200.4, nissue: '2024-03-01 10:00:00' }),
  t(3, { name: 'Carol Anne', username: '0700722000', building: 'Block A', address: 'A9', balance: -250 }),
  t(4, { name: 'David Kip', username: '0711000000', building: 'Block C', address: 'C1', balance: 5000, status: 'vacated', exited: '2024-02-01 00:00:00' }),
  t(5, { name: 'Esther M', username: '0722000999', building: 'Block B', address: 'B1', balance: 300, status: 'notice' }),
]
const ids = (filter: Partial<TenantFilter>) => filterTenants(TENANTS, { search: '', building: 'all', status: 'all', ...filter }).map((x) => x.id)

describe('tenants list', () => {
  it.each([
    ['everyone, highest id first', {}, [5, 4, 3, 2, 1]],
    ['"0722" in the phone', { search: '0722' }, [5, 3, 1]],
    ['"ANNE" in names, any case', { search: 'ANNE' }, [3, 1]],
    ['"block b" in the building', { search: 'block b' }, [5, 2]],
    ['"a9" in the unit', { search: 'a9' }, [3]],
    ['a building', { building: 'Block A' }, [3, 1]],
    ['"notice": the word, or a notice in force', { status: 'notice' }, [5, 2]],
    ['"overdue": active and owing beyond 10 cents', { status: 'overdue' }, [5, 2]],
    ['"paid": active and within 10 cents', { status: 'paid' }, [3, 1]],
    ['"vacated"', { status: 'vacated' }, [4]],
    ['"active" by the word', { status: 'active' }, [3, 2, 1]],
  ])('keeps %s', (_name, filter, expected) => {
    expect(ids(filter)).toEqual(expected)
  })

  it('a phone search is literal', () => {
    expect(ids({ search: '0722 111' })).toEqual([])
  })

  it('sorts units by their letters, then their number', () => {
    const units = [t(1, { address: 'B2' }), t(2, { address: 'A10' }), t(3, { address: 'A9' }), t(4, { address: 'a1' })]
    expect(sortTenants(units, 'unit-asc').map((x) => x.address)).toEqual(['a1', 'A9', 'A10', 'B2'])
    expect(sortTenants(units, 'unit-desc').map((x) => x.address)).toEqual(['B2', 'A10', 'A9', 'a1'])
    const moved = [t(1, { entered: '2024-05-01 00:00:00' }), t(2, { entered: '2023-01-01 00:00:00' })]
    expect(sortTenants(moved, 'movein-asc').map((x) => x.id)).toEqual([2, 1])
    expect(sortTenants(moved, 'movein-desc').map((x) => x.id)).toEqual([1, 2])
  })

  it('counts the figures over what is shown', () => {
    expect(tenantListFigures(TENANTS)).toEqual({ total: 5, active: 3, notice: 1, overdue: 3, totalBalance: 1500.5 })
  })

  it.each([
    [0, 'Ksh 0', 'settled'],
    [-250, '-Ksh 250', 'credit'],
    [1200.4, '+Ksh 1,200', 'owed'],
    [24750, '+Ksh 24,750', 'owed'],
    [-1_250_000.5, '-Ksh 1,250,001', 'credit'],
    [0.1, 'Ksh 0', 'settled'],
    [-0.11, '-Ksh 0', 'credit'],
  ])('balance %d reads %s', (balance, text, tone) => {
    expect(balanceText(balance)).toEqual({ text, tone })
  })

  it.each([
    [1, 5, [1, 2, 3, 4, 5]],
    [5, 10, [1, '...', 4, 5, 6, '...', 10]],
    [1, 10, [1, 2, '...', 10]],
    [3, 10, [1, 2, 3, 4, '...', 10]],
    [9, 10, [1, '...', 8, 9, 10]],
  ])('page %i of %i shows %j', (current, last, buttons) => {
    expect(pageButtonsAroundCurrent(last, current)).toEqual(buttons)
  })

  it('pages a list with its first and last entries', () => {
    const list = Array.from({ length: 45 }, (_, i) => i)
    expect(pageOf(list, 3, 20)).toMatchObject({ first: 41, last: 45, pages: 3 })
    expect(pageOf([], 1, 20)).toMatchObject({ first: 0, last: 0, pages: 1 })
  })
})
