import { describe, expect, it } from 'vitest'
import { RentPayment, RentalUnit } from '../records'
import { chooseBuilding, chooseUnit, isValid, occupiedUnitsOf, upperCode, validatePaymentForm } from './paymentForm'

// Two buildings each with a unit named A1.
const units = [
  Object.assign(new RentalUnit(), { id: 1, bid: 1, name: 'A1', tenant: 11 }),
  Object.assign(new RentalUnit(), { id: 2, bid: 1, name: 'A2', tenant: 0 }),
  Object.assign(new RentalUnit(), { id: 3, bid: 2, name: 'A1', tenant: 33 }),
  Object.assign(new RentalUnit(), { id: 4, bid: 2, name: 'A10', tenant: 44 }),
  Object.assign(new RentalUnit(), { id: 5, bid: 2, name: 'A9', tenant: 55 }),
]
const held = new Map(units.map((u) => [u.id, u]))
const valid = () => Object.assign(new RentPayment(), { name: 'JOHN', code: 'ABC123', amount: 500, bid: 2, hid: 3, uid: 33, received: '2024-03-01T10:00' })

describe('building and unit choices', () => {
  it('offers the occupied units of the chosen building and picks that building’s unit', () => {
    expect(occupiedUnitsOf(units, 1).map((u) => u.id)).toEqual([1])
    expect(occupiedUnitsOf(units, 0)).toEqual([])
    // by name, numbers in names by their value
    expect(occupiedUnitsOf(units, 2).map((u) => u.name)).toEqual(['A1', 'A9', 'A10'])
    const form = new RentPayment()
    chooseBuilding(form, 2, units)
    chooseUnit(form, 'A1', units)
    expect([form.bid, form.hid, form.uid]).toEqual([2, 3, 33])
    chooseUnit(form, 'A10', units)
    expect([form.bid, form.hid, form.uid]).toEqual([2, 4, 44])
  })

  it('clears the unit and tenant when the new building does not have it', () => {
    const form = valid()
    chooseBuilding(form, 2, units)
    expect([form.hid, form.uid]).toEqual([3, 33])
    chooseBuilding(form, 1, units)
    expect([form.bid, form.hid, form.uid]).toEqual([1, 0, 0])
  })

  it('upper-cases the code as typed', () => expect(upperCode('abc123')).toBe('ABC123'))
})

describe('validation', () => {
  it.each([
    ['valid', {}, {}],
    ['no name', { name: ' ' }, { name: 'Name is required' }],
    ['no code', { code: '' }, { code: 'Transaction code is required' }],
    ['5-character code', { code: 'ABC12' }, { code: 'Transaction code must be at least 6 characters' }],
    ['5-character code between spaces', { code: '  ABC12 ' }, { code: 'Transaction code must be at least 6 characters' }],
    ['no amount', { amount: '' as unknown as number }, { amount: 'Amount is required' }],
    ['an amount left empty', { amount: null as unknown as number }, { amount: 'Amount is required' }],
    ['an amount that is not a number', { amount: '12,5' as unknown as number }, { amount: 'Amount is required' }],
    ['zero amount', { amount: 0 }, { amount: 'Amount must be greater than 0' }],
    ['less than a cent', { amount: 0.004 }, { amount: 'Amount must be greater than 0' }],
    ['exactly one cent', { amount: 0.01 }, {}],
    ['19.99', { amount: 19.99 }, {}],
    ['no building or unit', { bid: 0, hid: 0, uid: 0 }, { bid: 'Building is required', hid: 'Unit is required' }],
    ['a vacant unit', { bid: 1, hid: 2, uid: 0 }, { hid: 'Select a unit with an active tenant' }],
    ['a unit of another building', { bid: 1, hid: 3, uid: 33 }, { hid: 'Select a unit with an active tenant' }],
    ['a unit no longer held', { hid: 99 }, { hid: 'Select a unit with an active tenant' }],
    ['a tenant who no longer lives in the unit', { uid: 11 }, { hid: 'Select a unit with an active tenant' }],
    ['no time', { received: '' }, { received: 'Date and time is required' }],
    ['a blank time', { received: '  ' }, { received: 'Date and time is required' }],
  ])('%s', (_, change, errors) => {
    const found = validatePaymentForm(Object.assign(valid(), change), held)
    expect(found).toEqual(errors)
    expect(isValid(found)).toBe(Object.keys(errors).length === 0)
  })
})
