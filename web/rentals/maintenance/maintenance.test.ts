import { describe, expect, it } from 'vitest'
import { RentalTenant, RepairRequest } from '../records'
import { filterRepairs, repairFigures, repairFormError, repairsRangeRequest, statusChangeFor, tenantChoices } from './maintenance'

const NOW = new Date(2024, 2, 20, 12)
const NOT_SET = '1970-01-01 03:00:00'
const tenants = new Map([
  [1, Object.assign(new RentalTenant(), { id: 1, name: 'Peter Kamau', username: '0711222333', exited: NOT_SET })],
  [2, Object.assign(new RentalTenant(), { id: 2, name: 'Alice Wanjiru', username: '0722000111', exited: '2024-01-01 00:00:00' })],
])
const repair = (r: Partial<RepairRequest>) => Object.assign(new RepairRequest(), { uid: 1, created: '2024-03-20 08:00:00' }, r)
const repairs = [
  repair({ id: 1, status: 0, priority: 2, title: 'Sink LEAK' }),
  repair({ id: 2, status: 1, priority: 3, title: 'Roof' }),
  repair({ id: 3, status: 2, priority: 3, title: 'Socket', uid: 2 }),
  repair({ id: 4, status: 0, priority: 0, title: 'Gate', uid: 9 }),
  repair({ id: 5, status: 0, priority: 1, title: 'Old', created: '2024-01-02 08:00:00' }),
]
const today = { timeFilter: 'today', startDate: '', endDate: '' }
const none = { search: '', status: 'all', priority: 'all' }

describe('maintenance rows and figures', () => {
  it.each([
    ['held tenants in range, highest id first', today, none, [3, 2, 1]],
    ['search lower-cased on the title', today, { ...none, search: 'leak' }, [1]],
    ['search lower-cased on the name', today, { ...none, search: 'ALICE' }, [3]],
    ['search as typed on the phone', today, { ...none, search: '0711222' }, [2, 1]],
    ['status filter', today, { ...none, status: 'received' }, [2]],
    ['emergency priority filter', today, { ...none, priority: 'emergency' }, [3, 2]],
    ['all time brings the old one', { ...today, timeFilter: 'alltime' }, none, [5, 3, 2, 1]],
  ])('%s', (_, range, filter, ids) => {
    expect(filterRepairs(repairs, tenants, range, filter, NOW).map((r) => r.repair.id)).toEqual(ids)
  })

  it('counts every held repair, high priority being high or emergency not completed', () => {
    expect(repairFigures(repairs)).toEqual({ pending: 3, received: 1, completed: 1, highPriority: 2 })
  })
})

describe('maintenance requests', () => {
  it('sends a status change by the position of the chosen name', () => {
    expect(statusChangeFor(repairs[1], 'Completed')).toMatchObject({ rid: 2, uid: 1, repairStatus: 2 })
    expect(statusChangeFor(repairs[1], 'Pending')).toMatchObject({ repairStatus: 0 })
    expect(statusChangeFor(repairs[1], 'Closed')).toBeNull()
  })

  it('asks for the range with the held ids made in it', () => {
    const r = repairsRangeRequest(repairs, today, NOW)
    expect([r.keys, r.existingKeys, r.startDate, r.endDate]).toEqual([['repairs'], [1, 2, 3, 4], '2024-03-20 00:00:00', '2024-03-20 23:59:59'])
  })

  it('offers active tenants and needs a tenant for a new repair and a title', () => {
    expect(tenantChoices(tenants.values()).map((t) => t.id)).toEqual([1])
    expect(repairFormError(repair({ uid: 0, title: 'X' }), true)).toBe('Tenant is required')
    expect(repairFormError(repair({ uid: 0, title: 'X' }), false)).toBe('')
    expect(repairFormError(repair({ title: ' ' }), true)).toBe('Title is required')
  })
})
