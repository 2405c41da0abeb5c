// A provider's transaction view over the payments store: the page it shows
// across pushes and filter changes, and the range request with its
// "Loading" flag.
import { describe, expect, it } from 'vitest'
import { effectScope, nextTick, ref } from 'vue'
import { parseJsonToSfs } from '../foundation/sfs/index'
import { MessageCode } from '../foundation/messageCodes'
import { createBusinessRegistry } from '../foundation/business/registry'
import { ModuleType, StoreOp, type OnFailed, type OnSuccess } from '../foundation/business/types'
import { createPaymentsBusiness, type PaymentsBusiness } from './store'
import { routeProviderId, useProviderTransactions } from './providerTransactions'
import { recordRequests } from '../testing/recordRequests'

const NOW = new Date(2026, 2, 15, 12, 0, 0)
const pad = (n: number) => String(n).padStart(2, '0')

function setup() {
  const sent: { code: number; json: { request: Record<string, unknown> }; onSuccess?: OnSuccess; onFailed?: OnFailed }[] = []
  let connected = true
  const ctx = {
    now: () => 0,
    sendMessageRequest: recordRequests(sent, () => connected),
  }
  const registry = createBusinessRegistry(ctx)
  const created = createPaymentsBusiness(ctx, () => ({ postNotificationSuccess() {}, postNotificationError() {} }))
  Object.assign(created.model, { id: 1, type: ModuleType.SUITE_USER_PAYMENTS })
  registry.register(1, created)
  const store = registry.getBusiness(1) as PaymentsBusiness
  const push = (k: string, p: unknown, o: number = StoreOp.STORE_UPSERT) =>
    registry.processMessage(MessageCode.MESSAGE_STORE_SYNC, 1, parseJsonToSfs(JSON.stringify({ b: 1, updates: [{ b: 1, k, o, p }] })))
  push('providerModels', { '3': { id: 3, category: 6, name: 'Paybill' }, '4': { id: 4, category: 7, name: 'Till' } })
  /** Completed deposits of provider 3 today, one a minute from 08:00. */
  const deposits = (from: number, count: number) =>
    Object.fromEntries(
      Array.from({ length: count }, (_, i) => from + i).map((id) => [
        String(id),
        { id, provider: 3, status: 100, mode: 0, amount: 100, name: `Mteja ${id}`, completed: `2026-03-15 08:${pad(id % 60)}:00` },
      ]),
    )
  const scope = effectScope()
  const view = (provider: number | (() => number)) => scope.run(() => useProviderTransactions(store, provider, () => NOW))!
  return { store, push, deposits, sent, view, disconnect: () => (connected = false) }
}

describe('provider transaction view', () => {
  it('keeps its page across a push, within the new page count, and starts again from page 1 on every filter change', async () => {
    const { store, push, deposits, view } = setup()
    push('transactions', deposits(1, 45))
    const v = view(3)
    expect([v.rows.value.length, v.pages.value, v.page.value]).toEqual([45, 3, 1])
    v.page.value = 3
    push('transactions', deposits(46, 1))
    await nextTick()
    expect([v.page.value, v.pageRows.value.length]).toEqual([3, 6])
    push('transactions', Object.fromEntries(Array.from({ length: 10 }, (_, i) => [String(i + 1), {}])), StoreOp.STORE_REMOVE)
    await nextTick()
    expect([v.pages.value, v.page.value, v.pageRows.value.length]).toEqual([2, 2, 16])

    const state = store.providerObjects.get(3)!
    const changes: [string, () => void][] = [
      ['search', () => (state.searchTerm = 'Mteja')],
      ['status', () => (state.selectedStatus = 'completed')],
      ['user', () => (state.selectedUser = 0)],
      ['page size', () => (v.pageSize.value = 10)],
      ['range', () => (state.customDateRange.timeFilter = 'week')],
      ['tab', () => (state.activeTab = 3)],
    ]
    for (const [what, change] of changes) {
      v.page.value = 2
      expect(v.page.value, what).toBe(2)
      change()
      await nextTick()
      expect(v.page.value, `after a change of ${what}`).toBe(1)
    }
  })

  it('asks for the range on opening and on every range change; "Loading" ends with the latest request, failed or not', async () => {
    const { store, push, sent, view } = setup()
    push('transactions', {
      '1': { id: 1, provider: 3, status: 100, completed: '2026-03-15 09:00:00' },
      '2': { id: 2, provider: 3, status: 100, completed: '2026-03-01 09:00:00' },
      '3': { id: 3, provider: 4, status: 100, completed: '2026-03-15 09:00:00' },
    })
    const v = view(3)
    expect(store.providerObjects.get(3)!.editForm.provider).toBe(3)
    expect(sent).toHaveLength(1)
    expect(sent[0].code).toBe(MessageCode.MESSAGE_STORE_DATA_REQUEST)
    expect(sent[0].json.request).toMatchObject({
      keys: ['transactions'],
      filters: [3],
      existingKeys: [1],
      startDate: '2026-03-15 00:00:00',
      endDate: '2026-03-15 23:59:59',
    })
    expect(v.loading.value).toBe(true)
    sent[0].onFailed!('Range too large')
    expect(v.loading.value).toBe(false)

    store.providerObjects.get(3)!.customDateRange.timeFilter = 'month'
    await nextTick()
    store.providerObjects.get(3)!.customDateRange.timeFilter = 'alltime'
    await nextTick()
    expect(sent.map((s) => s.json.request.startDate)).toEqual(['2026-03-15 00:00:00', '2026-02-13 00:00:00', '2000-01-01 00:00:00'])
    expect(sent[2].json.request.existingKeys).toEqual([1, 2])
    // The earlier request ending late does not hide the later one's "Loading".
    sent[1].onSuccess!(parseJsonToSfs('{}'))
    expect(v.loading.value).toBe(true)
    sent[2].onSuccess!(parseJsonToSfs('{}'))
    expect(v.loading.value).toBe(false)
  })

  it('does not stay "Loading" when the request cannot be sent', () => {
    const { view, disconnect } = setup()
    disconnect()
    expect(view(3).loading.value).toBe(false)
  })

  it.each([
    ['provider 0', 0],
    ['a provider without a page state', 9],
  ])('lists nothing and asks for nothing for %s', (_n, id) => {
    const { push, deposits, sent, view } = setup()
    push('transactions', deposits(1, 3))
    const v = view(id)
    expect([v.rows.value, v.pageState.value, v.pages.value, v.page.value, v.loading.value]).toEqual([[], undefined, 0, 1, false])
    expect(sent).toEqual([])
  })

  it('shares the filters of one provider between two views, and follows a change of provider', async () => {
    const { store, push, deposits, sent, view } = setup()
    push('transactions', { ...deposits(1, 2), '9': { id: 9, provider: 3, status: 100, completed: '2026-03-10 09:00:00' } })
    const a = view(3)
    const provider = ref(3)
    const b = view(() => provider.value)
    expect([a.rows.value.length, b.rows.value.length]).toEqual([2, 2])
    store.providerObjects.get(3)!.customDateRange.timeFilter = 'week'
    await nextTick()
    expect([a.rows.value.length, b.rows.value.length]).toEqual([3, 3])
    expect(sent).toHaveLength(4)
    provider.value = 4
    await nextTick()
    expect(b.rows.value).toEqual([])
    expect([sent.length, sent[4].json.request.filters, store.providerObjects.get(4)!.editForm.provider]).toEqual([5, [4], 4])
  })

  it.each([
    ['12', 12],
    [['7', '8'], 7],
    ['12abc', 12],
    ['abc', 0],
    ['-3', 0],
    [undefined, 0],
  ])('reads the route parameter %j as provider %i', (raw, id) => {
    expect(routeProviderId(raw)).toBe(id)
  })
})
