// The demo's payment codes tell one story: a code names one payment. The
// payments business's transactions each have a reference of their own; a
// rent payment carrying one claims that Riverside paybill transaction, and
// one saved without a tenant is that transaction's money (its payer, amount
// and time), so that " Assign " opens the payment the user expects; a water
// payment carrying one is that Maji Safi paybill transaction's money, one
// entered twice kept only once; a payment request's reference is its own
// transaction's. No two other records, in any area, share a code.
import { describe, expect, it } from 'vitest'
import type { SFSObject } from '../../web/foundation/sfs/index'
import { toCents } from '../../web/foundation/format/money'
import { PaymentTransaction, TempTransaction } from '../../web/payments/records'
import { RentPayment } from '../../web/rentals/records'
import { UtilityCustomerPayment } from '../../web/utility/records'
import { ModuleType } from '../../web/foundation/business/types'
import { seedDemoCompany } from '../seed'
import type { Peer } from '../server'
import { peerPerTest } from '../testing/testPeer'
import { PAYBILL } from './payments/index'
import { MAJI_PAYBILL } from './utility/paybill'

const stand = peerPerTest()

interface Holder {
  business: number
  type: number
  name: string
  key: string
  record: SFSObject
}

/** Every record of every business, live or of the older months, that carries a payment code, by code. */
function byCode(peer: Peer): Map<string, Holder[]> {
  const out = new Map<string, Holder[]>()
  for (const [business, b] of peer.company.businesses) {
    const sets: [string, Map<string, SFSObject>][] = []
    for (const [name, col] of peer.company.collectionsOf(business)) if (col.kind === 'records') sets.push([name, col.records])
    for (const [name, records] of peer.company.history.get(business) ?? new Map<string, Map<string, SFSObject>>()) sets.push([name, records])
    for (const [name, records] of sets) {
      for (const [key, record] of records) {
        const code = (b.type === ModuleType.SUITE_USER_TENANT && name === 'payments' ? record.getUtfString('code') : record.getUtfString('reference'))?.trim() ?? ''
        if (code === '') continue
        const list = out.get(code) ?? []
        list.push({ business, type: b.type, name, key, record })
        out.set(code, list)
      }
    }
  }
  return out
}

const is = (h: Holder, type: number, name: string) => h.type === type && h.name === name

/** Why the records sharing a code are not one payment's, or '' when they are. */
function unrelated(holders: Holder[]): string {
  const transactions = holders.filter((h) => is(h, ModuleType.SUITE_USER_PAYMENTS, 'transactions'))
  // The same transaction held live and among the older months would still be two.
  if (transactions.length !== 1) return `${transactions.length} transactions`
  const t = new PaymentTransaction().decode(transactions[0].record)
  const completed = (x: { completed: string }) => x.completed
  let waterLive = 0
  for (const h of holders) {
    if (h === transactions[0]) continue
    if (is(h, ModuleType.SUITE_USER_TENANT, 'payments')) {
      const p = new RentPayment().decode(h.record)
      if (t.provider !== PAYBILL) return `rent payment ${p.id} carries a transaction of provider ${t.provider}`
      if (p.uid === 0 && (p.name !== t.name || toCents(p.amount) !== toCents(t.amount) || p.received !== completed(t))) {
        return `rent payment ${p.id} without a tenant is ${p.name} ${p.amount} at ${p.received}, its transaction ${t.name} ${t.amount} at ${t.completed}`
      }
    } else if (is(h, ModuleType.SUITE_USER_UTILITY, 'utilityCustomerPayments')) {
      const p = new UtilityCustomerPayment().decode(h.record)
      if (t.provider !== MAJI_PAYBILL || toCents(p.amount) !== toCents(t.amount)) return `water payment ${p.id} of ${p.amount} carries a transaction of ${t.amount} (provider ${t.provider})`
      if (!p.deleted && ++waterLive > 1) return 'two water payments count it'
    } else if (is(h, ModuleType.SUITE_USER_PAYMENTS, 'tempTransactions')) {
      const r = new TempTransaction().decode(h.record)
      if (r.provider !== t.provider || toCents(r.amount) !== toCents(t.amount)) return `payment request ${r.id} is not its transaction's money`
    } else return `${h.name} ${h.key} of business ${h.business}`
  }
  // Rent payments count once: a transaction claimed by two would pay twice.
  if (holders.filter((h) => is(h, ModuleType.SUITE_USER_TENANT, 'payments')).length > 1) return 'two rent payments'
  return ''
}

describe('payment codes of the demo', () => {
  it('name one payment each, across every area, older months included', async () => {
    const peer = await stand.start({ company: seedDemoCompany(new Date(2026, 2, 15, 12, 0, 0)) })
    const codes = byCode(peer)
    expect(codes.size).toBeGreaterThan(100)
    const shared = [...codes].filter(([, holders]) => holders.length > 1)
    const faults = shared.map(([code, holders]) => [code, unrelated(holders)]).filter(([, why]) => why !== '')
    expect(faults).toEqual([])
    // The rules were exercised: rent payments claim paybill money, one without a tenant among them.
    const rentals = shared.flatMap(([, holders]) => holders.filter((h) => is(h, ModuleType.SUITE_USER_TENANT, 'payments'))).map((h) => new RentPayment().decode(h.record))
    expect(rentals.some((p) => p.uid > 0) && rentals.some((p) => p.uid === 0)).toBe(true)
  })
})
