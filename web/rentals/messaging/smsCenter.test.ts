// The SMS centre's rules: statuses and badges of tenants in every standing,
// the search, and the selection steps that keep tenants the filter hides.
import { describe, expect, it } from 'vitest'
import { RentalTenant } from '../records'
import {
  MAX_SMS_LENGTH, activeTenantsOf, appendPlaceholder, listedTenants, matchesStatus, quickLabel, quickLabels, recipientsText, smsBadge, toggleListed, unsignedTenants, withAdded,
} from './smsCenter'

const NOT_SET = '1970-01-01 03:00:00'
const tenant = (over: Partial<RentalTenant>) =>
  Object.assign(new RentalTenant(), { exited: NOT_SET, signature: NOT_SET, nissue: NOT_SET, balance: 0, building: 'Block A', bid: 1, address: 'A1', username: '0711000000', name: 'T', ...over })

// One of each standing.
const PAID = tenant({ id: 1, name: 'Paid Signed', balance: 0.1, signature: '2025-01-02 10:00:00' })
const OWES = tenant({ id: 2, name: 'Owes Unsigned', balance: 0.11, building: 'Block B', bid: 2, address: 'B1', username: '0722555666' })
const NOTICE = tenant({ id: 3, name: 'Notice Owes', balance: 500, nissue: '2026-01-05 09:00:00', signature: '2025-01-02 10:00:00' })
const LEFT = tenant({ id: 4, name: 'Left Owes', balance: 900, exited: '2024-03-20 00:00:00', nissue: '2024-02-20 09:00:00' })
const ALL = [PAID, OWES, NOTICE, LEFT]

describe('statuses and badges', () => {
  it.each([
    ['all', [1, 2, 3, 4]],
    ['overdue', [2, 3]],
    ['paid', [1]],
    ['notice', [3]],
    ['active', [1, 2, 3]],
    ['vacated', [4]],
    ['unsigned', [2]],
  ])('"%s" holds %j', (status, ids) => {
    expect(ALL.filter((t) => matchesStatus(t, status)).map((t) => t.id)).toEqual(ids)
  })

  it('badges vacated over notice over overdue over paid, and ignores the status word', () => {
    expect(ALL.map((t) => smsBadge(Object.assign(t, { status: 'active' })))).toEqual(['paid', 'overdue', 'notice', 'vacated'])
  })

  it('never counts a tenant whose move-out time is unreadable as active, nor as unsigned once left', () => {
    const odd = tenant({ id: 9, exited: '' })
    expect(['active', 'overdue', 'paid', 'vacated'].map((s) => matchesStatus(odd, s))).toEqual([false, false, false, false])
    expect(unsignedTenants(ALL).map((t) => t.id)).toEqual([2])
  })
})

describe('the list', () => {
  it.each([
    ['', 'all', 'all', [4, 3, 2, 1]],
    ['block b', 'all', 'all', [2]],
    ['b1', 'all', 'all', [2]],
    ['owes', 'all', 'overdue', [3, 2]],
    ['0722555', 'all', 'all', [2]],
    ['', 'Block A', 'active', [3, 1]],
  ])('search %j, building %j, status %j lists %j, highest id first', (search, building, status, ids) => {
    expect(listedTenants(ALL, { search, building, status }).map((t) => t.id)).toEqual(ids)
  })
})

describe('the selection', () => {
  it('Select All of building A, then of building B, keeps A; pressed again on B removes only B', () => {
    const a = listedTenants(ALL, { search: '', building: 'Block A', status: 'all' })
    const b = listedTenants(ALL, { search: '', building: 'Block B', status: 'all' })
    const first = toggleListed(new Set(), a)
    const both = toggleListed(first, b)
    expect([...both].sort()).toEqual([1, 2, 3, 4])
    expect([...toggleListed(both, b)].sort()).toEqual([1, 3, 4])
  })

  it('Select All adds the rest when only some listed are selected, without repeats', () => {
    expect([...toggleListed(new Set([3, 9]), ALL)].sort()).toEqual([1, 2, 3, 4, 9])
  })

  it('Quick Select adds a building\'s active tenants to what is selected', () => {
    expect(activeTenantsOf(ALL, { id: 1 }).map((t) => t.id)).toEqual([1, 3])
    expect([...withAdded(new Set([2]), activeTenantsOf(ALL, { id: 1 }))].sort()).toEqual([1, 2, 3])
    expect(quickLabel(' Riverside  Court ')).toBe('Riverside')
  })

  it('labels Quick Select by first word, or by the whole name where the first word is shared', () => {
    const labels = quickLabels([{ id: 1, name: 'Block A' }, { id: 2, name: 'Block B' }, { id: 3, name: 'Riverside Court' }])
    expect([...labels.values()]).toEqual(['Block A', 'Block B', 'Riverside'])
  })
})

describe('the message', () => {
  it('appends a placeholder each time it is pressed, never past 720 characters', () => {
    expect(appendPlaceholder(appendPlaceholder('Hi ', '{name}'), '{name}')).toBe('Hi {name}{name}')
    const full = 'x'.repeat(MAX_SMS_LENGTH - 5)
    expect(appendPlaceholder(full, '{name}')).toBe(full)
  })

  it.each([[0, '0 recipients selected'], [1, '1 recipient selected'], [2, '2 recipients selected']])('%i reads %j', (n, text) => {
    expect(recipientsText(n)).toBe(text)
  })
})
