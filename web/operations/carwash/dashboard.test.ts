// The dashboard's range fetch: what it asks for, and that a refusal or an
// unsent request ends Loading with the "Load Wash Manuals" toast.
import { describe, expect, it } from 'vitest'
import { effectScope, nextTick, reactive } from 'vue'
import type { SFSObject } from '../../foundation/sfs/index'
import type { OnFailed, OnSuccess } from '../../foundation/business/types'
import { WashEntry } from './records'
import { useWashRange, washRangeRequest, type WashRangeStore } from './dashboard'

const NOW = new Date(2026, 2, 10, 12)
const wash = (id: number, washtime: string, created = '') => Object.assign(new WashEntry(), { id, washtime, created })

describe('the wash range fetch', () => {
  it('asks for the range by local date-time, leaving out the washes held in it', () => {
    const held = [wash(1, '2026-03-10 08:00:00'), wash(2, '2026-03-09 23:59:59'), wash(3, '', '2026-03-10 07:00:00')]
    const r = washRangeRequest(held, { timeFilter: 'today', startDate: '', endDate: '' }, NOW)
    expect([r.keys, r.existingKeys, r.startDate, r.endDate]).toEqual([['washManual'], [1, 3], '2026-03-10 00:00:00', '2026-03-10 23:59:59'])
  })

  it('fetches on opening and on a change of range; a refusal or an unsent request ends Loading with a toast', async () => {
    const calls: { onSuccess?: OnSuccess; onFailed?: OnFailed }[] = []
    let connected = true
    const toasts: string[] = []
    const store: WashRangeStore = reactive({
      washManual: new Map(),
      customDateRange: { timeFilter: 'today', startDate: '', endDate: '' },
      GLOBAL_REQUEST: (_code: number, _m: SFSObject, onSuccess?: OnSuccess, onFailed?: OnFailed) => {
        if (!connected) return 0
        calls.push({ onSuccess, onFailed })
        return calls.length
      },
    })
    const scope = effectScope()
    const { loading } = scope.run(() => useWashRange(store, () => ({ postNotificationError: (t, m) => void toasts.push(`${t}:${m}`) }), () => NOW))!
    expect([calls.length, loading.value]).toEqual([1, true])
    store.customDateRange.timeFilter = 'week'
    await nextTick()
    expect(calls.length).toBe(2)
    calls[0].onSuccess?.({} as SFSObject) // an earlier fetch ending leaves the latest loading
    expect(loading.value).toBe(true)
    calls[1].onFailed?.('Range too large.')
    expect([loading.value, toasts]).toEqual([false, ['Load Wash Manuals:Range too large.']])
    connected = false
    store.customDateRange.timeFilter = 'month'
    await nextTick()
    expect([loading.value, toasts.length]).toEqual([false, 2])
    scope.stop()
  })
})
