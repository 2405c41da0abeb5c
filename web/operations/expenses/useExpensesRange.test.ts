import { describe, expect, it } from 'vitest'
import { nextTick, reactive } from 'vue'
import { SFSObject } from '../../foundation/sfs/index'
import { recordRequests, type RecordedRequest } from '../../testing/recordRequests'
import { Expense } from './records'
import { useExpensesRange } from './useExpensesRange'
import { NOT_CONNECTED } from '../../foundation/business/requestOutcome'

function store(connected = true) {
  const sent: RecordedRequest<{ b?: number; request: { keys: string[]; existingKeys: number[]; startDate: string } }>[] = []
  const send = recordRequests(sent, () => connected)
  const s = reactive({
    expenses: new Map([[4, Object.assign(new Expense(), { id: 4, created: '2026-01-20 09:00:00' })]]),
    customDateRange: { timeFilter: 'today', startDate: '', endDate: '' },
    GLOBAL_REQUEST: send,
  })
  return { s, sent }
}

const NOW = () => new Date(2026, 0, 20, 12, 0, 0)

describe('expenses range fetch', () => {
  it('asks on opening and on each range change; a refusal ends Loading and keeps the service text', async () => {
    const { s, sent } = store()
    const range = useExpensesRange(s, NOW)
    expect([sent.length, sent[0].json.request.keys, sent[0].json.request.existingKeys, range.loading.value]).toEqual([1, ['expenses'], [4], true])
    sent[0].onFailed?.('The range is too long.')
    expect([range.loading.value, range.error.value]).toEqual([false, 'The range is too long.'])

    s.customDateRange.timeFilter = 'week'
    await nextTick()
    expect([sent.length, sent[1].json.request.startDate, range.loading.value, range.error.value]).toEqual([2, '2026-01-13 00:00:00', true, ''])
    s.customDateRange.timeFilter = 'month'
    await nextTick()
    // The older request's end does not hide the newer one's Loading.
    sent[1].onSuccess?.(new SFSObject())
    expect(range.loading.value).toBe(true)
    sent[2].onSuccess?.(new SFSObject())
    expect([range.loading.value, range.error.value]).toEqual([false, ''])
  })

  it('ends Loading at once when nothing can be sent', () => {
    const { s } = store(false)
    const range = useExpensesRange(s, NOW)
    expect([range.loading.value, range.error.value]).toEqual([false, NOT_CONNECTED])
  })
})
