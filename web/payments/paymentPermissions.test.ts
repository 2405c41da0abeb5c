import { describe, expect, it } from 'vitest'
import { Permission, PermissionGrant, PermissionGrants } from '../foundation/records/foundation'
import { hasPaymentPermission } from './paymentPermissions'
import { paybillProvidersOf } from './claims/managerProviders'
import { PaymentProvider } from './records'

/** A registry whose system business grants the rights listed, each in the business given. */
function registry(paymentBusinessId: number, rights: [string, number][]) {
  const allPermissions = new Map(rights.map(([name, business], i) => [i + 1, Object.assign(new Permission(), { id: i + 1, name, business })]))
  const adminPermissions = new PermissionGrants()
  for (const id of allPermissions.keys()) adminPermissions.permissions.set(id, Object.assign(new PermissionGrant(), { pid: id }))
  const system = { allPermissions, adminPermissions }
  return { paymentBusinessId, getBusiness: (id: number) => (id === 0 ? (system as never) : undefined) }
}

describe('payment rights', () => {
  it.each([
    ['granted in the payments business', 7, [['payments.stk_push-4', 7]], 'stk_push', 4, true],
    ['granted in business 2 only, the payments business being 7', 7, [['payments.stk_push-4', 2]], 'stk_push', 4, false],
    ['granted for another method', 1, [['payments.transact-5', 1]], 'transact', 6, false],
    ['the other right', 1, [['payments.transact-5', 1]], 'stk_push', 5, false],
    ['no payments business', 0, [['payments.transact-5', 0]], 'transact', 5, false],
    ['moving money is read in the payments business, not in business 2', 1, [['payments.move_money-5', 2]], 'move_money', 5, false],
    ['moving money granted in the payments business', 1, [['payments.move_money-5', 1]], 'move_money', 5, true],
  ] as const)('%s', (_, business, rights, right, provider, want) => {
    expect(hasPaymentPermission(registry(business, rights as unknown as [string, number][]), right, provider)).toBe(want)
  })
})

describe('methods a business claims on', () => {
  it('keeps the business order and leaves out methods the payments business lacks', () => {
    const providers = new Map([2, 4].map((id) => [id, Object.assign(new PaymentProvider(), { id, name: `P${id}` })]))
    expect(paybillProvidersOf(providers, { paybillProviders: [4, 9, 2] }).map((p) => p.id)).toEqual([4, 2])
    expect(paybillProvidersOf(providers, undefined)).toEqual([])
  })
})
