// The rental area of the stand-in: Riverside Apartments (business 3, seeded
// in seed.ts) and the tenant requests: create a tenant in a vacant unit
// (101), update a profile (98), issue (99) and cancel (100) a vacation
// notice, and the rent (199) and overdue (200) reminders; buildings, units,
// vacating, tenant SMS and rent history are in premises.ts. Every change
// recomputes the tenant's balance, status and last payment and the
// building's counters, pushed before the reply. Tenant passwords are kept
// hashed beside the records and never leave: records go out with an empty
// password.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { ModuleType } from '../../../web/foundation/business/types'
import { RentalTenant, RentalUnit, TenantForm } from '../../../web/rentals/records'
import { noticeInForce, readRecordTime, stillTenant } from './time'
import { ReplyError } from '../../messageService'
import { hashSecret } from '../../secrets'
import { installArea, type AreaHost, type AreaRequest } from '../area'
import { commit } from './commit'
import { PREMISES_RULES, TENANT_NOT_FOUND, UNIT_NOT_FOUND, saveBuilding, saveUnit, tenantSmsHandler, vacateTenant } from './premises'
import { NOT_SET, seedRentals } from './seed'
import { SMS_RULES, bulkSmsHandler } from './sms'
import { kraReportHandler } from './kra'
import { PAYMENT_RULES, createPayment, saveRepair, updatePayment } from './payments'
import { checkMoneyFields } from '../../limits'

export { FORMER_TENANT } from './seed'
export * from './premises'
export * from './sms'
export * from './kra'
export * from './payments'
export * from './books'

export const UNIT_NOT_VACANT = 'That unit already has a tenant.'
export const BAD_PHONE = 'Phone number must be 10 digits starting with 07 or 01'
export const PASSWORD_REQUIRED = 'Password is required'
export const SHORT_PASSWORD = 'Password must be at least 6 characters'
export const NAMES_REQUIRED = 'First and last name are required.'
export const NOT_ACTIVE = 'That tenant has already left.'
export const NOTICE_IN_FORCE = 'That tenant has already given notice.'
export const NO_NOTICE = 'That tenant has no notice to cancel.'
export const BAD_VACATING_DATE = 'Choose the date of vacating.'

/** Tenant passwords (scrypt hashes) by tenant id, kept per business beside its tenants; never in a record. */
const passwords = new WeakMap<Map<string, SFSObject>, Map<number, string>>()
export function tenantPasswordHashes(tenants: Map<string, SFSObject>): Map<number, string> {
  let m = passwords.get(tenants)
  if (!m) passwords.set(tenants, (m = new Map()))
  return m
}

const PHONE = /^0[17]\d{8}$/

function checkPassword(password: string, required: boolean): void {
  if (password === '') {
    if (required) throw new ReplyError(PASSWORD_REQUIRED)
  } else if (password.length < 6) throw new ReplyError(SHORT_PASSWORD)
}

function checkForm(form: TenantForm): void {
  if (!PHONE.test(form.username.trim())) throw new ReplyError(BAD_PHONE)
  if (form.firstname.trim() === '' || form.lastname.trim() === '') throw new ReplyError(NAMES_REQUIRED)
}

function heldTenant(ctx: AreaRequest, id: number): RentalTenant {
  const o = ctx.records('tenants').get(String(id))
  if (!o) throw new ReplyError(TENANT_NOT_FOUND)
  return new RentalTenant().decode(o)
}

/** The tenant's amounts: the balance carried in from before. */
const TENANT_MONEY = ['opening'] as const

const PROFILE_FIELDS = ['kid', 'rdeposit', 'rdate', 'opening', 'relief', 'registration', 'entered', 'rstart', 'username', 'firstname', 'lastname', 'phone', 'occupation', 'nok', 'noc'] as const

async function createTenant(req: SFSObject, ctx: AreaRequest) {
  checkMoneyFields(req, TENANT_MONEY)
  const form = new TenantForm().decode(req)
  const unitRecord = ctx.records('units').get(String(form.hid))
  if (!unitRecord) throw new ReplyError(UNIT_NOT_FOUND)
  const unit = new RentalUnit().decode(unitRecord)
  if (unit.tenant !== 0) throw new ReplyError(UNIT_NOT_VACANT)
  checkForm(form)
  checkPassword(form.password, true)
  const hash = await hashSecret(form.password)
  // Checked again after the wait: another request may have filled the unit.
  if (new RentalUnit().decode(ctx.records('units').get(String(unit.id))!).tenant !== 0) throw new ReplyError(UNIT_NOT_VACANT)
  const id = Math.max(0, ...[...ctx.records('tenants').keys()].map(Number)) + 1
  const building = ctx.records('buildings').get(String(unit.bid))?.getUtfString('name') ?? ''
  const now = formatDateTime(new Date())
  const t = new RentalTenant()
  for (const k of PROFILE_FIELDS) (t as unknown as Record<string, unknown>)[k] = form[k]
  Object.assign(t, {
    id, bid: unit.bid, hid: unit.id, name: `${form.firstname.trim()} ${form.lastname.trim()}`, created: now, signature: NOT_SET, nissue: NOT_SET, nexpiry: NOT_SET,
    exited: NOT_SET, building, address: unit.name, rent: unit.cost, total: unit.cost,
  })
  tenantPasswordHashes(ctx.records('tenants')).set(id, hash)
  Object.assign(unit, { tenant: id, status: 'occupied', entered: form.entered || now })
  commit(ctx, [t], [unit])
  return { id }
}

async function updateTenant(req: SFSObject, ctx: AreaRequest) {
  const t = heldTenant(ctx, req.getLong('uid') ?? 0)
  checkMoneyFields(req, TENANT_MONEY)
  const form = new TenantForm().decode(req)
  checkForm(form)
  checkPassword(form.password, false)
  // The edit's bid, hid and cost are 0: a profile edit never moves the tenant.
  for (const k of PROFILE_FIELDS) (t as unknown as Record<string, unknown>)[k] = form[k]
  t.name = `${form.firstname.trim()} ${form.lastname.trim()}`
  if (form.password !== '') tenantPasswordHashes(ctx.records('tenants')).set(t.id, await hashSecret(form.password))
  commit(ctx, [t])
}

function issueNotice(req: SFSObject, ctx: AreaRequest) {
  const t = heldTenant(ctx, req.getLong('uid') ?? 0)
  if (!stillTenant(t)) throw new ReplyError(NOT_ACTIVE)
  if (noticeInForce(t)) throw new ReplyError(NOTICE_IN_FORCE)
  const expiry = readRecordTime(req.getUtfString('expiry') ?? '')
  if (!expiry) throw new ReplyError(BAD_VACATING_DATE)
  Object.assign(t, { nissue: formatDateTime(new Date()), nexpiry: formatDateTime(expiry), nreason: (req.getUtfString('reason') ?? '').trim(), ncancel: false })
  commit(ctx, [t])
}

function cancelNotice(req: SFSObject, ctx: AreaRequest) {
  const t = heldTenant(ctx, req.getLong('uid') ?? 0)
  if (!noticeInForce(t)) throw new ReplyError(NO_NOTICE)
  Object.assign(t, { nissue: NOT_SET, nexpiry: NOT_SET, nreason: '', ncancel: true })
  commit(ctx, [t])
}

/** Reminders go out as SMS from the service; here they are counted. */
function reminders(overdueOnly: boolean) {
  return (_req: SFSObject, ctx: AreaRequest) => {
    const tenants = [...ctx.records('tenants').values()].map((o) => new RentalTenant().decode(o)).filter(stillTenant)
    const to = overdueOnly ? tenants.filter((t) => t.balance > 0.1) : tenants
    return { sent: to.filter((t) => t.username !== '').length }
  }
}

export function installRentalsArea(peer: AreaHost): void {
  installArea(peer, {
    moduleType: ModuleType.SUITE_USER_TENANT,
    seed: seedRentals,
    collections: {
      ...PAYMENT_RULES,
      units: { filterField: 'bid' },
      ...PREMISES_RULES,
      ...SMS_RULES,
    },
    requests: {
      [MessageCode.MESSAGE_ADMIN_TENANT_CREATE]: createTenant,
      [MessageCode.MESSAGE_ADMIN_PROFILE_UPDATE]: updateTenant,
      [MessageCode.MESSAGE_ADMIN_NOTICE_ISSUE]: issueNotice,
      [MessageCode.MESSAGE_ADMIN_NOTICE_CANCEL]: cancelNotice,
      [MessageCode.MESSAGE_ADMIN_TENANT_RENT_REMINDER]: reminders(false),
      [MessageCode.MESSAGE_ADMIN_TENANT_LATE_REMINDER]: reminders(true),
      [MessageCode.MESSAGE_ADMIN_BUSINESS_UPDATE]: saveBuilding,
      [MessageCode.MESSAGE_ADMIN_UNIT_UPDATE]: saveUnit,
      [MessageCode.MESSAGE_ADMIN_TENANT_VACATE]: vacateTenant,
      [MessageCode.MESSAGE_ADMIN_TENANT_SMS]: tenantSmsHandler(peer.company),
      [MessageCode.MESSAGE_ADMIN_TENANT_BULK_SMS]: bulkSmsHandler(peer.company),
      [MessageCode.MESSAGE_ADMIN_TENANT_KRA_EXCEL_REPORT]: kraReportHandler(peer.company),
      [MessageCode.MESSAGE_ADMIN_PAYMENT_CREATE]: createPayment,
      [MessageCode.MESSAGE_ADMIN_PAYMENT_UPDATE]: updatePayment,
      [MessageCode.MESSAGE_ADMIN_REPAIR_UPDATE]: saveRepair,
    },
  })
}
