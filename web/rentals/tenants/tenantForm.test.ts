// The tenant form's rules and how it opens for a new tenant and an edit.
import { describe, expect, it } from 'vitest'
import { RentalTenant, RentalUnit, TenantForm } from '../records'
import { editFormFrom, newCreateForm, validateTenantForm } from './tenantForm'

const valid = (over: Partial<TenantForm> = {}) =>
  Object.assign(new TenantForm(), {
    username: '0722000111', password: 'secret1', firstname: 'Anne', lastname: 'Njeri', kid: 12345678, occupation: 'Teacher',
    nok: 'Mary', noc: '0111222333', entered: '2024-01-01 00:00:00', rstart: '2024-01-01 00:00:00', rdate: 5,
  }, over)

describe('tenant form', () => {
  it.each([
    ['a valid new tenant', {}, false, {}],
    ['an edit without a password', { password: '' }, true, {}],
    ['a new tenant without a password', { password: '' }, false, { password: 'Password is required' }],
    ['a five-character password', { password: 'abcde' }, true, { password: 'Password must be at least 6 characters' }],
    ['no phone', { username: '' }, false, { username: 'Phone number is required' }],
    ['a phone starting 08', { username: '0822000111' }, false, { username: 'Phone number must be 10 digits starting with 07 or 01' }],
    ['a seven-digit ID', { kid: 1234567 }, false, { kid: 'ID number must be 8 digits' }],
    ['blank names and occupation', { firstname: ' ', lastname: '', occupation: '' }, false, { firstname: 'First name is required', lastname: 'Last name is required', occupation: 'Occupation is required' }],
    ['next of kin missing', { nok: '', noc: '' }, false, { nok: 'Next of kin name is required', noc: 'Next of kin contact is required' }],
    ['a short kin contact', { noc: '07123' }, false, { noc: 'Contact must be 10 digits starting with 07 or 01' }],
    ['no dates and no pay day', { entered: '', rstart: '', rdate: 0 }, false, { entered: 'Move-in date is required', rstart: 'Rent date is required', rdate: 'Rent pay day is required' }],
  ])('%s', (_name, over, editing, errors) => {
    expect(validateTenantForm(valid(over), editing)).toEqual(errors)
  })

  it('binds a new tenant to the unit, moving in today', () => {
    const unit = Object.assign(new RentalUnit(), { id: 14, bid: 3, cost: 18_000 })
    expect(newCreateForm(unit, 14, new Date(2026, 0, 5, 0, 30))).toMatchObject({ bid: 3, hid: 14, cost: 18_000, entered: '2026-01-05 00:00:00', rstart: '2026-01-05 00:00:00', password: '' })
  })

  it('fills an edit from the tenant, never its password, and never moves it', () => {
    const held = Object.assign(new RentalTenant(), { id: 4, bid: 3, hid: 14, username: '0711222333', password: 'hash', firstname: 'Peter', kid: 23456789, entered: '', created: '2025-06-01 09:30:00', rstart: '1970-01-01 03:00:00', opening: 400 })
    const form = editFormFrom(held, new Date(2026, 0, 5))
    expect(form).toMatchObject({ password: '', bid: 0, hid: 0, cost: 0, username: '0711222333', firstname: 'Peter', kid: 23456789, opening: 400, entered: '2025-06-01 00:00:00', rstart: '2025-06-01 00:00:00' })
  })
})
