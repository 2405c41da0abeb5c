// The payment form's rules: the units a building offers (those with a
// tenant), choosing a building and a unit (always the unit of the chosen
// building, never a same-named one elsewhere), the code upper-cased as typed
// and the validation messages. Amounts are judged in whole cents.
import type { RentPayment, RentalUnit } from '../records'
import { toCentsHalfAwayFromZero } from '../../foundation/format/money'

export type PaymentField = 'name' | 'code' | 'amount' | 'bid' | 'hid' | 'received'
export type PaymentErrors = Partial<Record<PaymentField, string>>

type PaymentFormFields = Pick<RentPayment, 'name' | 'code' | 'amount' | 'bid' | 'hid' | 'uid' | 'received'>

/** The chosen building's units that have a current tenant, by name. */
export function occupiedUnitsOf(units: Iterable<RentalUnit>, buildingId: number): RentalUnit[] {
  const out: RentalUnit[] = []
  for (const u of units) if (u.bid === buildingId && buildingId > 0 && u.tenant > 0) out.push(u)
  return out.sort((a, b) => a.name.localeCompare(b.name, undefined, { numeric: true }))
}

/** Sets the building; a chosen unit that is not one of its occupied units is cleared with its tenant. */
export function chooseBuilding(form: PaymentFormFields, buildingId: number, units: Iterable<RentalUnit>): void {
  form.bid = buildingId
  if (!occupiedUnitsOf(units, buildingId).some((u) => u.id === form.hid)) {
    form.hid = 0
    form.uid = 0
  }
}

/** Sets the unit of that name in the chosen building, and its current tenant. */
export function chooseUnit(form: PaymentFormFields, unitName: string, units: Iterable<RentalUnit>): void {
  const unit = occupiedUnitsOf(units, form.bid).find((u) => u.name === unitName)
  form.hid = unit?.id ?? 0
  form.uid = unit?.tenant ?? 0
}

export const upperCode = (typed: string): string => typed.toUpperCase()

/** The messages of an invalid form; empty when it may be sent. */
export function validatePaymentForm(form: PaymentFormFields, units: ReadonlyMap<number, RentalUnit>): PaymentErrors {
  const errors: PaymentErrors = {}
  if (form.name.trim() === '') errors.name = 'Name is required'
  const code = form.code.trim()
  if (code === '') errors.code = 'Transaction code is required'
  else if (code.length < 6) errors.code = 'Transaction code must be at least 6 characters'
  const amount = form.amount as number | string | null
  if (amount === null || amount === '' || !Number.isFinite(Number(amount))) errors.amount = 'Amount is required'
  else if (toCentsHalfAwayFromZero(Number(amount)) < 1) errors.amount = 'Amount must be greater than 0'
  if (!(form.bid > 0)) errors.bid = 'Building is required'
  if (!(form.hid > 0)) errors.hid = 'Unit is required'
  else {
    const unit = units.get(form.hid)
    if (!unit || unit.bid !== form.bid || unit.tenant <= 0 || unit.tenant !== form.uid) errors.hid = 'Select a unit with an active tenant'
  }
  if (form.received.trim() === '') errors.received = 'Date and time is required'
  return errors
}

export const isValid = (errors: PaymentErrors): boolean => Object.keys(errors).length === 0
