// The tenant form's rules and how it opens: bound to a unit for a new
// tenant, filled from the held tenant for an edit (never with its password:
// an empty password keeps the tenant's).
import { formatLocalDate, toDateOnly } from '../../foundation/format/date'
import { TenantForm, type RentalTenant, type RentalUnit } from '../records'
import { isTimeSet } from '../time'

export type TenantFormErrors = Partial<Record<keyof TenantForm, string>>

const PHONE = /^0[17]\d{8}$/

/** The messages of every rule the form breaks; empty when it may be sent. */
export function validateTenantForm(form: TenantForm, editing: boolean): TenantFormErrors {
  const e: TenantFormErrors = {}
  const username = form.username.trim()
  if (username === '') e.username = 'Phone number is required'
  else if (!PHONE.test(username)) e.username = 'Phone number must be 10 digits starting with 07 or 01'
  if (form.password === '') {
    if (!editing) e.password = 'Password is required'
  } else if (form.password.length < 6) e.password = 'Password must be at least 6 characters'
  if (form.firstname.trim() === '') e.firstname = 'First name is required'
  if (form.lastname.trim() === '') e.lastname = 'Last name is required'
  if (!/^\d{8}$/.test(String(form.kid))) e.kid = 'ID number must be 8 digits'
  if (form.occupation.trim() === '') e.occupation = 'Occupation is required'
  if (form.nok.trim() === '') e.nok = 'Next of kin name is required'
  const noc = form.noc.trim()
  if (noc === '') e.noc = 'Next of kin contact is required'
  else if (!PHONE.test(noc)) e.noc = 'Contact must be 10 digits starting with 07 or 01'
  if (form.entered === '') e.entered = 'Move-in date is required'
  if (form.rstart === '') e.rstart = 'Rent date is required'
  if (!(form.rdate >= 1)) e.rdate = 'Rent pay day is required'
  return e
}

const midnight = (date: string) => (date === '' ? '' : `${date} 00:00:00`)

/** A new tenant's form, bound to the unit: its building, the unit and its rent. */
export function newCreateForm(unit: Pick<RentalUnit, 'id' | 'bid' | 'cost'> | undefined, unitId: number, now: Date): TenantForm {
  const form = new TenantForm()
  form.entered = midnight(formatLocalDate(now))
  form.rstart = form.entered
  form.bid = unit?.bid ?? 0
  form.hid = unit?.id ?? unitId
  form.cost = unit?.cost ?? 0
  return form
}

const datePart = (text: string) => (isTimeSet(text) ? toDateOnly(text) : '')

/** An edit's form from the held tenant; building, unit and rent stay 0 and the password empty. */
export function editFormFrom(tenant: RentalTenant, now: Date): TenantForm {
  const form = new TenantForm()
  const { username, firstname, lastname, occupation, phone, kid, noc, nok, rdate, rdeposit, opening, relief, registration } = tenant
  Object.assign(form, { username, firstname, lastname, occupation, phone, kid, noc, nok, rdate, rdeposit, opening, relief, registration })
  const today = formatLocalDate(now)
  const entered = datePart(tenant.entered) || datePart(tenant.created) || today
  form.entered = midnight(entered)
  form.rstart = midnight(datePart(tenant.rstart) || entered)
  return form
}

/** A date input's value back to the form: "<date> 00:00:00", empty stays empty. */
export const dateInputToForm = (value: string): string => midnight(value)
/** The form's time as a date input shows it. */
export const formToDateInput = (value: string): string => toDateOnly(value)

/** The ID number as typed: its number, 0 when it is not one. */
export function kidFromInput(text: string): number {
  const t = text.trim()
  return /^\d+$/.test(t) ? Number(t) : 0
}
