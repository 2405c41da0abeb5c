import { beforeEach, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { useTlrState } from '../state/tlrState'
import { routeBusinessId, useAdminBusiness, useRouteBusiness } from './composables'
import { ModuleType } from './types'
import type { RouteLocationNormalizedLoaded } from 'vue-router'

const route = (businessId: unknown) => ({ params: businessId === undefined ? {} : { businessId } }) as unknown as RouteLocationNormalizedLoaded

beforeEach(() => setActivePinia(createPinia()))

describe('business composables', () => {
  it.each([
    ['3', 3],
    [['4', '5'], 4],
    ['0', 0],
    ['abc', undefined],
    ['3x', undefined],
    ['-1', undefined],
    ['', undefined],
    [undefined, undefined],
  ])('reads the route parameter %j as %j', (param, id) => {
    expect(routeBusinessId(route(param))).toBe(id)
  })

  it('picks the business of the route and the system business', () => {
    const store = useTlrState()
    const pos = store.business.moduleStoreFor(ModuleType.SUITE_USER_POS)
    Object.assign(pos.model, { id: 2, type: ModuleType.SUITE_USER_POS })
    store.business.register(2, pos)
    expect(useRouteBusiness(route('2'), store).business).toBe(store.business.getBusiness(2))
    expect(useRouteBusiness(route('9'), store).business).toBeUndefined()
    expect(useAdminBusiness(route('2'), store).adminBusiness).toBe(store.business.businesses[0])
  })
})
