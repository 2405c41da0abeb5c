import { describe, expect, it } from 'vitest'
import { PaymentClaim, PaymentClaims, PaymentTransaction } from '../records'
import { PaymentStatus } from '../enums'
import {
  INVALID_CLAIM,
  UNKNOWN_USER,
  claimAmountError,
  claimBody,
  claimInfo,
  claimRows,
  claimSummary,
  claimUserOptions,
  claimWindowBounds,
  defaultClaimWindow,
  filterClaimRows,
  followNewest,
  inWindow,
  pickUsers,
  canClaim,
  canRemoveClaim,
  removeClaimBody,
} from './claims'

const users = new Map([
  [1, 'Wanjiku Admin'],
  [2, 'Otieno Manager'],
  [3, 'Akinyi Cashier'],
])

function claimsBytes(...claims: [number, number][]): Uint8Array {
  const c = new PaymentClaims()
  for (const [uid, total] of claims) c.claims.set(uid, Object.assign(new PaymentClaim(), { uid, total, timestamp: 1_700_000_000_000 }))
  return c.toBytes()
}

function payment(id: number, amount: number, processed: string, details: Uint8Array = new Uint8Array(0), extra: Partial<PaymentTransaction> = {}) {
  return Object.assign(new PaymentTransaction(), {
    id, amount, processed, completed: processed, provider: 2, status: PaymentStatus.PAYMENT_COMPLETED, details,
    name: `NAME ${id}`, phone: `07000000${id}`, reference: `REF${id}`,
  }, extra)
}

describe('claim check in cents', () => {
  // 1,000.30 less a claim of 10.10 leaves 990.20, which floats cannot hold exactly.
  const remaining = claimInfo(payment(1, 1000.3, '', claimsBytes([2, 10.1])), 3, users).remainingCents
  it.each([
    ['exactly the remaining amount', 990.2, null],
    ['one cent more', 990.21, INVALID_CLAIM],
    ['zero', 0, INVALID_CLAIM],
    ['negative', -5, INVALID_CLAIM],
    ['not a number', Number.NaN, INVALID_CLAIM],
    ['a part', 100, null],
  ])('%s', (_, amount, error) => {
    expect(remaining).toBe(99_020)
    expect(claimAmountError(amount, remaining)).toBe(error)
  })

  it.each([
    ['exactly the remaining 19.99', 19.99, null],
    ['one cent more', 20, INVALID_CLAIM],
    ['0.1 + 0.2', 0.1 + 0.2, null],
  ])('of 20.28 less a claim of 0.29: %s', (_, amount, error) => {
    const left = claimInfo(payment(1, 20.28, '', claimsBytes([2, 0.29])), 3, users).remainingCents
    expect(left).toBe(1_999)
    expect(claimAmountError(amount, left)).toBe(error)
  })

  it.each([
    ['a claim sends the amount as whole cents', claimBody(2, 7, 3, 1000.3 - 10.1), 990.2],
    ['a removal sends an amount of 0', removeClaimBody(2, 7, 3), 0],
  ])('%s, with the provider, transaction and user', (_, body, amount) => {
    expect(Object.fromEntries(body.getKeysArray().map((k) => [k, k === 'amount' ? body.getDouble(k) : body.getLong(k)]))).toEqual({
      providerId: 2,
      transactionId: 7,
      userId: 3,
      amount,
    })
  })
})

describe('claimInfo', () => {
  it.each([
    ['no bytes', new Uint8Array(0), { claimed: 0, remaining: 500, claims: 0 }],
    ['unreadable bytes', new Uint8Array([0x12, 0x00, 0x05, 0xff, 0x01]), { claimed: 0, remaining: 500, claims: 0 }],
    ['two claims', claimsBytes([2, 200], [3, 120.5]), { claimed: 320.5, remaining: 179.5, claims: 2 }],
    ['more than the amount', claimsBytes([2, 400], [3, 150]), { claimed: 550, remaining: -50, claims: 2 }],
  ])('%s', (_, details, want) => {
    const info = claimInfo(payment(1, 500, '', details), 3, users)
    expect([info.claimedAmount, info.remainingAmount, info.allClaims.length]).toEqual([want.claimed, want.remaining, want.claims])
  })

  it('names a user missing from the users map "Unknown User" and finds the own claim', () => {
    const info = claimInfo(payment(1, 500, '', claimsBytes([3, 100], [99, 50])), 3, users)
    expect(info.allClaims.map((c) => c.name)).toEqual(['Akinyi Cashier', UNKNOWN_USER])
    expect(info.userClaim?.amount).toBe(100)
    expect(canClaim(info)).toBe(false)
    expect(canClaim(claimInfo(payment(1, 500, '', claimsBytes([2, 500])), 3, users))).toBe(false)
    expect(canClaim(claimInfo(payment(1, 500, '', claimsBytes([2, 499.99])), 3, users))).toBe(true)
    // claimed beyond the amount: nothing is left to claim
    expect(canClaim(claimInfo(payment(1, 19.99, '', claimsBytes([2, 20.28])), 3, users))).toBe(false)
  })
})

describe('claim window', () => {
  it('starts yesterday at 08:00 and ends now, local', () => {
    expect(defaultClaimWindow(new Date(2026, 2, 1, 0, 15, 42))).toEqual({ startDate: '2026-02-28', startTime: '08:00', endDate: '2026-03-01', endTime: '00:15' })
  })

  it.each([
    ['times given', '10:05', '17:30', [10, 5, 0, 0], [17, 30, 59, 999]],
    ['times missing', '', '', [0, 0, 0, 0], [23, 59, 59, 999]],
    ['minutes missing', '9', '18', [9, 0, 0, 0], [18, 59, 59, 999]],
    ['minutes half typed', '9:', '18:', [9, 0, 0, 0], [18, 59, 59, 999]],
    ['hours missing before the minutes', ':30', ':30', [0, 30, 0, 0], [23, 30, 59, 999]],
    ['times unreadable', 'ab:cd', 'x:y', [0, 0, 0, 0], [23, 59, 59, 999]],
  ])('bounds with %s', (_, startTime, endTime, s, e) => {
    const b = claimWindowBounds({ startDate: '2026-03-01', startTime, endDate: '2026-03-02', endTime })!
    expect([b.start.getHours(), b.start.getMinutes(), b.start.getSeconds(), b.start.getMilliseconds()]).toEqual(s)
    expect([b.end.getHours(), b.end.getMinutes(), b.end.getSeconds(), b.end.getMilliseconds()]).toEqual(e)
  })

  it('has no bounds for a day the calendar lacks, rather than the next month\'s', () => {
    const w = { startDate: '2026-02-28', startTime: '08:00', endDate: '2026-02-28', endTime: '17:00' }
    expect(claimWindowBounds({ ...w, startDate: '2026-02-30' })).toBeNull()
    expect(claimWindowBounds({ ...w, endDate: '2026-04-31' })).toBeNull()
    expect(claimWindowBounds(w)?.end.getDate()).toBe(28)
  })

  it('keeps completed payments processed within the bounds, ends included', () => {
    const w = claimWindowBounds({ startDate: '2026-03-01', startTime: '08:00', endDate: '2026-03-01', endTime: '17:30' })
    const list = [
      payment(1, 10, '2026-03-01 07:59:59'),
      payment(2, 10, '2026-03-01 08:00:00'),
      payment(3, 10, '2026-03-01 17:30:59'),
      payment(4, 10, '2026-03-01 17:31:00'),
      payment(5, 10, '2026-03-01 12:00:00', undefined, { status: PaymentStatus.PAYMENT_FAILED }),
      payment(6, 10, '2026-03-01 12:00:00', undefined, { provider: 3 }),
    ]
    expect(inWindow(list, 2, w).map((t) => t.id)).toEqual([2, 3])
  })

  it('follows the newest completed payment past its end, and only then', () => {
    const w = { startDate: '2026-03-01', startTime: '08:00', endDate: '2026-03-02', endTime: '09:00' }
    expect(followNewest(w, [payment(1, 10, '2026-03-02 09:00:30')], 2)).toBeNull()
    expect(followNewest(w, [payment(1, 10, '2026-03-02 09:01:10'), payment(2, 10, '2026-03-02 08:00:00')], 2)).toEqual({ ...w, endTime: '09:01' })
    expect(followNewest(w, [payment(1, 10, '2026-03-03 00:02:00')], 2)).toEqual({ ...w, endDate: '2026-03-03', endTime: '00:02' })
    // Another provider's, an unfinished payment or one without a processed time does not move it.
    expect(followNewest(w, [payment(1, 10, '')], 2)).toBeNull()
    expect(followNewest(w, [payment(1, 10, '2026-03-03 00:02:00', undefined, { provider: 3 })], 2)).toBeNull()
    expect(followNewest(w, [payment(1, 10, '2026-03-03 00:02:00', undefined, { status: PaymentStatus.PAYMENT_PENDING })], 2)).toBeNull()
  })
})

describe('filters and summary', () => {
  const list = [
    payment(1, 1000, '2026-03-01 09:00:00', claimsBytes([3, 1000])),
    payment(2, 500, '2026-03-01 11:00:00', claimsBytes([2, 200])),
    payment(3, 250.29, '2026-03-01 10:00:00', undefined, { phone: '0722111333' }),
    payment(4, 100, '2026-03-01 12:00:00', claimsBytes([99, 40], [2, 10])),
    // claimed 20.28 of 19.99: 0.29 over
    payment(5, 19.99, '2026-03-01 08:00:00', claimsBytes([3, 15], [2, 5.28])),
  ]
  const rows = claimRows(list, 3, users)

  it.each([
    ['all', 'all', '', [4, 2, 3, 1, 5]],
    ['claimed', 'all', '', [4, 2, 1, 5]],
    ['unclaimed', 'all', '', [3]],
    ['partial', 'all', '', [4, 2, 5]],
    ['all', '2', '', [4, 2, 5]],
    ['all', 'all', 'ref3', [3]],
    ['all', 'all', 'name 1', [1]],
    ['all', 'all', '0722111', [3]],
    ['claimed', 'all', '07000000', [4, 2, 1, 5]],
  ] as const)('claim %s, user %s, search "%s"', (claim, user, search, ids) => {
    expect(filterClaimRows(rows, { claim, user, search }).map((r) => r.transaction.id)).toEqual(ids)
  })

  it('lists payments processed at the same time newest id first', () => {
    const same = claimRows([payment(6, 10, '2026-03-01 09:00:00'), payment(7, 10, '2026-03-01 09:00:00'), payment(5, 10, '2026-03-01 09:00:01')], 3, users)
    expect(filterClaimRows(same, { claim: 'all', user: 'all', search: '' }).map((r) => r.transaction.id)).toEqual([5, 7, 6])
  })

  it('offers known claimants once each, in order of first appearance', () => {
    expect(claimUserOptions(rows, users).map((o) => o.value)).toEqual(['all', '3', '2'])
  })

  it('sums in cents and rounds the claim rate', () => {
    // the over-claimed 0.29 takes away from what is unclaimed, and does not count as remaining
    expect(claimSummary(rows, 'all')).toEqual({
      total: 1870.28, claimed: 1270.28, unclaimed: 600, withClaims: 4, withRemaining: 3, userClaimed: null, claimRate: 68,
    })
    expect(claimSummary(rows, '2').userClaimed).toBe(215.28)
    expect(claimSummary(rows, '3').userClaimed).toBe(1015)
    expect(claimSummary([], 'all').claimRate).toBe(0)
  })
})

describe('removing a claim', () => {
  it.each([
    ['an administrator, another user\'s claim', 2, 3, true, true],
    ['a user, their own claim', 3, 3, false, true],
    ['a user, another user\'s claim', 2, 3, false, false],
  ])('%s: %s', (_, claimUid, me, admin, allowed) => {
    expect(canRemoveClaim(claimUid, me, admin)).toBe(allowed)
  })
})

describe('user picker', () => {
  const many = new Map(Array.from({ length: 30 }, (_, i) => [i + 1, i % 2 ? `Odd ${i + 1}` : `Even ${i + 1}`] as [number, string]))
  it.each([
    ['', 10, 1],
    ['odd', 15, 2],
    ['2', 12, 2],
    ['EVEN 1', 6, 1],
  ])('query "%s"', (q, count, first) => {
    const found = pickUsers(many, q)
    expect(found.length).toBe(Math.min(count, 20))
    expect(found[0].id).toBe(first)
  })
})
