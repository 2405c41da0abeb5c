// A building's counters as the stand-in works them out from its units, their
// tenants and the tenants' repairs, on a small ledger worked by hand.
import { describe, expect, it } from 'vitest'
import { RentalBuilding, RentalTenant, RentalUnit, RepairRequest } from '../../../web/rentals/records'
import { recomputeBuilding, type Ledger } from './ledger'

const NOT_SET = '1970-01-01 03:00:00'
const unit = (id: number, bid: number, cost: number, tenant: number) => Object.assign(new RentalUnit(), { id, bid, cost, tenant })
const tenant = (id: number, bid: number, balance: number, more: Partial<RentalTenant> = {}) =>
  Object.assign(new RentalTenant(), { id, bid, balance, exited: NOT_SET, nissue: NOT_SET, ...more })
const repair = (id: number, uid: number, status: number) => Object.assign(new RepairRequest(), { id, uid, status })

describe('a building\'s counters', () => {
  it('counts its units, the occupied ones and their rent, who owes more than 10 cents, notices and repairs', () => {
    const ledger: Ledger = {
      // Block 1: two let units and an empty one; block 2's unit counts in nothing here.
      units: [unit(11, 1, 10_000, 1), unit(12, 1, 12_002, 2), unit(13, 1, 8_000, 0), unit(21, 2, 50_000, 3)],
      tenants: [
        tenant(1, 1, 0.11, { nissue: '2026-03-01 09:00:00' }), // owes 11 cents, under notice
        tenant(2, 1, 0.1), // owes 10 cents: not yet due
        tenant(3, 2, 500),
        tenant(4, 1, 1_000, { exited: '2026-02-28 10:00:00', nissue: '2026-02-01 09:00:00' }), // left: counts in nothing
      ],
      // Tenant 1's two repairs, one done; tenant 2's done; tenant 4 left with one open.
      repairs: [repair(1, 1, 0), repair(2, 1, 2), repair(3, 2, 2), repair(4, 4, 0), repair(5, 3, 1)],
      buildings: [],
      payments: [],
      penalties: [],
      unitRents: [],
    }
    const b = recomputeBuilding(Object.assign(new RentalBuilding(), { id: 1 }), ledger)
    expect({ units: b.units, occupied: b.occupied, monthyRevenue: b.monthyRevenue, averageRent: b.averageRent }).toEqual({
      units: 3,
      occupied: 2,
      monthyRevenue: 22_002, // 10,000 + 12,002
      averageRent: 10_001, // 30,002 / 3 = 10,000.67
    })
    expect({ paymentsDue: b.paymentsDue, vacationsDue: b.vacationsDue, pendingIssues: b.pendingIssues, receivedIssues: b.receivedIssues }).toEqual({
      paymentsDue: 1,
      vacationsDue: 1,
      pendingIssues: 1,
      receivedIssues: 3,
    })
  })

  it('gives an empty building an average rent of 0', () => {
    const b = recomputeBuilding(Object.assign(new RentalBuilding(), { id: 9 }), { units: [], tenants: [], repairs: [], buildings: [], payments: [], penalties: [], unitRents: [] })
    expect([b.units, b.occupied, b.averageRent, b.monthyRevenue]).toEqual([0, 0, 0, 0])
  })
})
