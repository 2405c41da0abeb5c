import { describe, expect, it } from 'vitest'
import { RentalTenant, TenantPenalty } from '../records'
import { tenantFigures } from '../tenants/statement'
import { activePenaltySum, canSavePenalty, newPenaltyFor, penaltyPage, tenantPenalties, withStatus } from './penalties'

const fine = (id: number, amount: number, status = 0, uid = 7) => Object.assign(new TenantPenalty(), { id, uid, amount, status })

describe('a tenant’s penalties', () => {
  const all = [fine(1, 0.1), fine(4, 0.2, 1), fine(3, 519.99), fine(2, 99, 0, 8), fine(5, 0.29)]

  it('lists every status of the tenant, newest first, a page at a time', () => {
    const mine = tenantPenalties(7, all)
    expect(mine.map((p) => p.id)).toEqual([5, 4, 3, 1])
    expect(penaltyPage(mine, '5', 1)).toMatchObject({ pages: 1, first: 1, last: 4 })
    const many = Array.from({ length: 17 }, (_, i) => fine(i + 1, 1))
    expect(penaltyPage(many, '15', 2)).toMatchObject({ page: 2, pages: 2, first: 16, last: 17 })
    expect(penaltyPage(many, 'All', 1)).toMatchObject({ pages: 1, last: 17 })
    expect(penaltyPage([], '15', 1)).toMatchObject({ first: 0, last: 0, pages: 1 })
  })

  it('adds active penalties in cents, and the statement’s Total Due follows a delete and a restore', () => {
    // 0.10 + 519.99 + 0.29; the deleted 0.20 and another tenant's 99 left out
    expect(activePenaltySum(tenantPenalties(7, all))).toBe(520.38)
    const tenant = Object.assign(new RentalTenant(), { id: 7, opening: 1000 })
    const due = (penalties: TenantPenalty[]) => tenantFigures(tenant, [], { payments: [], penalties }, new Date(2024, 2, 1)).totalDue
    const held = [fine(1, 0.1), fine(2, 0.2)]
    expect(due(held)).toBe(1000.3)
    const deleted = withStatus(held[1], 1)
    // The copy changes; the held one waits for the service's push.
    expect(held[1].status).toBe(0)
    expect(due([held[0], deleted])).toBe(1000.1)
    expect(due([held[0], withStatus(deleted, 0)])).toBe(1000.3)
  })

  it('starts a new penalty active for the tenant, and saves only with at least a cent', () => {
    expect(newPenaltyFor(7)).toMatchObject({ id: 0, uid: 7, status: 0 })
    expect([canSavePenalty(null), canSavePenalty(fine(0, 0)), canSavePenalty(fine(0, 0.004)), canSavePenalty(fine(0, 0.01))]).toEqual([false, false, false, true])
  })
})
