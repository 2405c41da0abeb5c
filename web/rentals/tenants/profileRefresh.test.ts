// The profile refresh: what it asks for, and no more than once per 500 ms.
import { describe, expect, it } from 'vitest'
import { sfsToJsonText, type SFSObject } from '../../foundation/sfs/index'
import { createProfileRefresh } from './profileRefresh'

describe('profile refresh', () => {
  it('asks for the profile\'s collections from 2000 to now in local date-times, at most once per 500 ms', () => {
    const sent: Record<string, unknown>[] = []
    let clock = new Date(2026, 2, 15, 9, 30, 5).getTime()
    const refresh = createProfileRefresh({ GLOBAL_REQUEST: (code: number, o: SFSObject) => (sent.push({ code, ...JSON.parse(sfsToJsonText(o)) }), 1) }, () => clock)
    expect([refresh(), refresh()]).toEqual([true, false])
    clock += 499
    expect(refresh()).toBe(false)
    clock += 1
    expect(refresh()).toBe(true)
    expect(sent).toHaveLength(2)
    expect(sent[0]).toMatchObject({
      request: { keys: ['tenants', 'payments', 'penalties', 'units', 'buildings', 'unitRents', 'repairs'], startDate: '2000-01-01 00:00:00', endDate: '2026-03-15 09:30:05', lastId: 0, pageSize: 0, existingKeys: [] },
    })
  })
})
