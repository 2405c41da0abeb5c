import { beforeEach, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import type { RouteLocationNormalizedLoaded } from 'vue-router'
import { parseJsonToSfs } from '../foundation/sfs/index'
import { MessageCode } from '../foundation/messageCodes'
import { useTlrState } from '../foundation/state/tlrState'
import { defineBusinessStore, recordCollection } from '../foundation/business/store'
import { ModuleType, StoreOp } from '../foundation/business/types'
import { PaymentProvider } from './records'
import { createPaymentsBusiness } from './store'
import { isPaymentsBusiness, usePaymentsBusiness } from './usePaymentsBusiness'

const route = (businessId?: string) => ({ params: businessId === undefined ? {} : { businessId } }) as unknown as RouteLocationNormalizedLoaded
const ctx = { now: () => 0, sendMessageRequest: () => 0 }

beforeEach(() => setActivePinia(createPinia()))

/** A client store holding a point-of-sale business 2 with its own payment methods. */
function withPosBusiness() {
  const store = useTlrState()
  const pos = defineBusinessStore(ctx, { collections: { paymentProviders: recordCollection(() => new PaymentProvider()) } })
  Object.assign(pos.model, { id: 2, type: ModuleType.SUITE_USER_POS })
  store.business.register(2, pos)
  const push = (o: number, p: unknown) =>
    store.business.processMessage(MessageCode.MESSAGE_STORE_SYNC, 2, parseJsonToSfs(JSON.stringify({ b: 2, updates: [{ b: 2, k: 'paymentProviders', o, p }] })))
  push(StoreOp.STORE_UPSERT, { '1': { id: 1, category: 1, name: 'Cash' } })
  return { store, push }
}

describe('usePaymentsBusiness', () => {
  it('gives the payments business when the registry names one', () => {
    const { store } = withPosBusiness()
    const payments = createPaymentsBusiness(ctx)
    Object.assign(payments.model, { id: 1, type: ModuleType.SUITE_USER_PAYMENTS })
    store.business.register(1, payments)
    store.business.paymentBusinessId = 1
    const { paymentBusiness } = usePaymentsBusiness(route('2'), store)
    expect(paymentBusiness).toBe(store.business.getBusiness(1))
    expect(isPaymentsBusiness(paymentBusiness)).toBe(true)
  })

  it('without a payments business, gives only the route business\'s payment methods, following their changes', () => {
    const { store, push } = withPosBusiness()
    const { paymentBusiness } = usePaymentsBusiness(route('2'), store)
    expect(isPaymentsBusiness(paymentBusiness)).toBe(false)
    expect(Object.keys(paymentBusiness)).toEqual(['providerModels'])
    expect([...paymentBusiness.providerModels.values()].map((p) => p.name)).toEqual(['Cash'])
    // A clear replaces the collection; the view reads the new one.
    push(StoreOp.STORE_CLEAR, {})
    push(StoreOp.STORE_UPSERT, { '4': { id: 4, category: 7, name: 'Duka Till' } })
    expect([...paymentBusiness.providerModels.keys()]).toEqual([4])
  })

  it.each([
    { name: 'the named payments business is not loaded', paymentId: 5, routeId: '2', want: ['Cash'] },
    { name: 'the named business is not a payments business', paymentId: 3, routeId: '2', want: ['Cash'] },
    { name: 'the route names a business that is missing', paymentId: 0, routeId: '9', want: [] },
    { name: 'the route names no business', paymentId: 0, routeId: undefined, want: [] },
    { name: 'the route business has no payment methods collection', paymentId: 0, routeId: '3', want: [] },
    // business 0 is the system business, never the payments business
    { name: 'the registry names business 0', paymentId: 0, routeId: '2', want: ['Cash'] },
  ])('falls back when $name', ({ paymentId, routeId, want }) => {
    const { store } = withPosBusiness()
    const rental = store.business.moduleStoreFor(ModuleType.SUITE_USER_TENANT)
    Object.assign(rental.model, { id: 3, type: ModuleType.SUITE_USER_TENANT })
    store.business.register(3, rental)
    store.business.paymentBusinessId = paymentId
    const { paymentBusiness } = usePaymentsBusiness(route(routeId), store)
    expect(isPaymentsBusiness(paymentBusiness)).toBe(false)
    expect([...paymentBusiness.providerModels.values()].map((p) => p.name)).toEqual(want)
  })
})
