import { describe, expect, it } from 'vitest'
import { DataRequest } from '../../foundation/business/dataRequest'
import type { SFSObject } from '../../foundation/sfs/index'
import { PaymentTransaction } from '../../payments/index'
import { RentPayment } from '../records'
import { createPaymentsFetch } from './paymentsFetch'

/** A store whose requests wait until the test answers them. */
function pendingStore() {
  const sent: { request: DataRequest; ok: () => void; fail: (e: string) => void }[] = []
  return {
    sent,
    GLOBAL_REQUEST(_code: number, body: SFSObject, ok: (r: SFSObject) => void, fail: (e: string | null) => void) {
      sent.push({ request: new DataRequest().decode(body.getSFSObject('request')!), ok: () => ok(body), fail })
      return sent.length
    },
  }
}

function setup(paybills: number[], withBank = true) {
  const rental = Object.assign(pendingStore(), {
    payments: new Map([[5, Object.assign(new RentPayment(), { id: 5 })]]),
    paybillProviders: paybills,
    customDateRange: { timeFilter: 'today', startDate: '', endDate: '' },
  })
  const bank = Object.assign(pendingStore(), { transactions: new Map([[1, Object.assign(new PaymentTransaction(), { id: 1, provider: 3 })]]) })
  const loading: boolean[] = []
  const fetch = createPaymentsFetch({ rental, bank: () => (withBank ? bank : undefined), setLoading: (on) => loading.push(on), now: () => new Date(2024, 2, 20, 9) })
  return { rental, bank, loading, fetch }
}

describe('the payments page fetch', () => {
  it('asks each paybill only after the rental payments arrive, and ends loading with them', () => {
    const { rental, bank, loading, fetch } = setup([3, 4])
    fetch()
    expect(loading).toEqual([true])
    expect(bank.sent).toEqual([])
    rental.sent[0].ok()
    expect(loading).toEqual([true, false])
    expect(bank.sent.map((s) => [s.request.filters, s.request.existingKeys, s.request.endDate])).toEqual([[[3], [1], '2024-03-20 23:59:59'], [[4], [], '2024-03-20 23:59:59']])
  })

  it.each([
    ['a refused rental request', [3], true, false],
    ['no paybills', [], true, true],
    ['no payments business', [3], false, true],
  ])('sends no transaction request after %s, and loading still ends', (_, paybills, withBank, ok) => {
    const { rental, bank, loading, fetch } = setup(paybills, withBank)
    fetch()
    if (ok) rental.sent[0].ok()
    else rental.sent[0].fail('refused')
    expect(bank.sent).toEqual([])
    expect(loading).toEqual([true, false])
  })

  it('lets only the latest fetch end loading', () => {
    const { rental, loading, fetch } = setup([])
    fetch()
    fetch()
    rental.sent[0].ok()
    expect(loading).toEqual([true, true])
    rental.sent[1].ok()
    expect(loading).toEqual([true, true, false])
  })
})
