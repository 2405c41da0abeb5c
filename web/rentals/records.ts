// The rental area's records: tenants, their rent payments, penalties and
// repair requests, the buildings and units with each unit's rent history
// and types, and the records only sent (tenant form, unit settings, repair
// status, the unit a tenant leaves). Each record lists its fields once with
// their wire types; encoding writes them in that order, decoding reads every
// one (a missing field becomes empty).
import { SFSObject } from '../foundation/sfs/index'
import { putTextField, readBool, readDouble, readInt, readLong, readText, type WireRecord } from '../foundation/records/wire'

export { SmsTemplate } from '../foundation/records/foundation'

/** `string`: Text from 32,768 characters, UtfString below; `utf`: always UtfString. */
type WireKind = 'long' | 'int' | 'double' | 'bool' | 'string' | 'utf'
type Schema = readonly (readonly [string, WireKind])[]

function encodeFields(record: object, schema: Schema): SFSObject {
  const o = new SFSObject()
  const fields = record as Record<string, unknown>
  for (const [key, kind] of schema) {
    const v = fields[key]
    switch (kind) {
      case 'long': o.putLong(key, Number(v)); break
      case 'int': o.putInt(key, Number(v)); break
      case 'double': o.putDouble(key, Number(v)); break
      case 'bool': o.putBool(key, Boolean(v)); break
      case 'string': putTextField(o, key, String(v)); break
      case 'utf': o.putUtfString(key, String(v)); break
    }
  }
  return o
}

function decodeFields(record: object, schema: Schema, o: SFSObject): void {
  const fields = record as Record<string, unknown>
  for (const [key, kind] of schema) {
    switch (kind) {
      case 'long': fields[key] = readLong(o, key); break
      case 'int': fields[key] = readInt(o, key); break
      case 'double': fields[key] = readDouble(o, key); break
      case 'bool': fields[key] = readBool(o, key); break
      default: fields[key] = readText(o, key)
    }
  }
}

abstract class SchemaRecord implements WireRecord {
  protected abstract schema(): Schema
  encode(): SFSObject {
    return encodeFields(this, this.schema())
  }
  decode(o: SFSObject): this {
    decodeFields(this, this.schema(), o)
    return this
  }
}

const TENANT: Schema = [
  ['id', 'long'], ['kid', 'long'], ['bid', 'long'], ['hid', 'long'], ['rdeposit', 'int'], ['rdate', 'int'],
  ['opening', 'double'], ['relief', 'double'], ['registration', 'double'],
  ['username', 'string'], ['password', 'string'], ['firstname', 'string'], ['lastname', 'string'], ['name', 'string'],
  ['phone', 'string'], ['occupation', 'string'], ['nok', 'string'], ['noc', 'string'], ['ncancel', 'bool'],
  ['created', 'utf'], ['entered', 'utf'], ['rstart', 'utf'], ['signature', 'utf'], ['nissue', 'utf'], ['nexpiry', 'utf'], ['exited', 'utf'],
  ['nreason', 'string'], ['rent', 'double'], ['total', 'double'], ['balance', 'double'], ['status', 'string'],
  ['creditStatus', 'string'], ['lastPayment', 'string'], ['building', 'string'], ['address', 'string'],
]

/** A tenant. Times of year 1980 or earlier mean "not set" (see `isTimeSet`). */
export class RentalTenant extends SchemaRecord {
  id = 0
  /** National ID number. */
  kid = 0
  /** Building. */
  bid = 0
  /** Unit. */
  hid = 0
  /** 0: the statement opens with a Deposit row; 1: no deposit. */
  rdeposit = 0
  /** Rent pay day of the month. */
  rdate = 0
  /** Brought forward from a previous system; positive is owed. */
  opening = 0
  relief = 0
  registration = 0
  /** Phone number and portal login. */
  username = ''
  /** Write-only: never shown, never copied into a form. */
  password = ''
  firstname = ''
  lastname = ''
  name = ''
  /** Further phone numbers, separated by "/". */
  phone = ''
  occupation = ''
  /** Next of kin name and contact. */
  nok = ''
  noc = ''
  ncancel = false
  /** Move-in time. */
  created = ''
  entered = ''
  rstart = ''
  signature = ''
  nissue = ''
  nexpiry = ''
  exited = ''
  nreason = ''
  rent = 0
  /** Last rent. */
  total = 0
  /** As the service computes it; positive is owed. */
  balance = 0
  status = ''
  creditStatus = ''
  lastPayment = ''
  /** Building name. */
  building = ''
  /** Unit name. */
  address = ''
  protected schema() {
    return TENANT
  }
}

const PAYMENT: Schema = [
  ['id', 'long'], ['pid', 'long'], ['bid', 'long'], ['hid', 'long'], ['uid', 'long'], ['amount', 'double'],
  ['created', 'utf'], ['received', 'utf'], ['name', 'string'], ['code', 'string'],
]

export class RentPayment extends SchemaRecord {
  id = 0
  pid = 0
  bid = 0
  hid = 0
  /** Tenant; 0 = not assigned. */
  uid = 0
  amount = 0
  created = ''
  received = ''
  /** Payer's name. */
  name = ''
  /** Transaction code, such as the M-Pesa code. */
  code = ''
  protected schema() {
    return PAYMENT
  }
}

export const PENALTY_CATEGORIES = ['Late Payment Fee', 'Noise complaint Fine', 'Damage Fine', 'General Fine'] as const
export const PenaltyStatus = { ACTIVE: 0, DELETED: 1 } as const

const PENALTY: Schema = [['id', 'long'], ['uid', 'long'], ['status', 'int'], ['category', 'int'], ['amount', 'double'], ['created', 'utf'], ['remarks', 'string']]

export class TenantPenalty extends SchemaRecord {
  id = 0
  uid = 0
  /** `PenaltyStatus`. */
  status = 0
  /** Index into `PENALTY_CATEGORIES`. */
  category = 0
  amount = 0
  created = ''
  remarks = ''
  protected schema() {
    return PENALTY
  }
}

export const REPAIR_STATUSES = ['pending', 'in-progress', 'completed'] as const
export const REPAIR_PRIORITIES = ['low', 'medium', 'high', 'emergency'] as const
export const REPAIR_CATEGORIES = ['plumbing', 'electrical', 'appliances', 'structural', 'others'] as const

const REPAIR: Schema = [
  ['id', 'long'], ['status', 'int'], ['priority', 'int'], ['category', 'int'], ['uid', 'long'], ['cost', 'double'],
  ['created', 'utf'], ['resolved', 'utf'], ['title', 'string'], ['description', 'string'], ['remarks', 'string'],
]

export class RepairRequest extends SchemaRecord {
  id = 0
  status = 0
  priority = 0
  category = 0
  /** Tenant. */
  uid = 0
  cost = 0
  created = ''
  resolved = ''
  title = ''
  description = ''
  remarks = ''
  protected schema() {
    return REPAIR
  }
}

const BUILDING: Schema = [
  ['id', 'long'], ['name', 'string'], ['location', 'string'], ['identifier', 'string'], ['units', 'long'], ['occupied', 'long'],
  ['pendingIssues', 'long'], ['receivedIssues', 'long'], ['paymentsDue', 'long'], ['vacationsDue', 'long'],
  ['averageRent', 'double'], ['monthyRevenue', 'double'], ['enabled', 'bool'],
]

export class RentalBuilding extends SchemaRecord {
  id = 0
  name = ''
  location = ''
  identifier = ''
  units = 0
  occupied = 0
  pendingIssues = 0
  receivedIssues = 0
  paymentsDue = 0
  vacationsDue = 0
  averageRent = 0
  /** Monthly revenue (the service's spelling). */
  monthyRevenue = 0
  enabled = false
  protected schema() {
    return BUILDING
  }
}

const UNIT: Schema = [
  ['id', 'long'], ['bid', 'long'], ['tenant', 'long'], ['category', 'int'], ['cost', 'double'], ['created', 'utf'], ['entered', 'utf'], ['exited', 'utf'],
  ['name', 'string'], ['identifier', 'string'], ['type', 'string'], ['lastPayment', 'string'], ['status', 'string'], ['enabled', 'bool'],
]

export class RentalUnit extends SchemaRecord {
  id = 0
  bid = 0
  /** Current tenant; 0 = vacant. */
  tenant = 0
  /** Unit type id. */
  category = 0
  /** Current monthly rent. */
  cost = 0
  created = ''
  entered = ''
  exited = ''
  name = ''
  /** Unit number. */
  identifier = ''
  type = ''
  lastPayment = ''
  status = ''
  enabled = false
  protected schema() {
    return UNIT
  }
}

const UNIT_RENT: Schema = [['id', 'long'], ['hid', 'long'], ['cost', 'double'], ['created', 'utf'], ['started', 'utf'], ['enabled', 'bool']]

/** One step of a unit's rent history, effective from midnight of `started`. */
export class UnitRent extends SchemaRecord {
  id = 0
  hid = 0
  cost = 0
  created = ''
  started = ''
  enabled = false
  protected schema() {
    return UNIT_RENT
  }
}

const UNIT_TYPE: Schema = [['id', 'long'], ['name', 'string']]

export class UnitType extends SchemaRecord {
  id = 0
  name = ''
  protected schema() {
    return UNIT_TYPE
  }
}

const TENANT_FORM: Schema = [
  ['bid', 'long'], ['hid', 'long'], ['kid', 'long'], ['rdeposit', 'int'], ['rdate', 'int'],
  ['opening', 'double'], ['relief', 'double'], ['registration', 'double'], ['cost', 'double'], ['entered', 'utf'], ['rstart', 'utf'],
  ['username', 'string'], ['password', 'string'], ['firstname', 'string'], ['lastname', 'string'], ['phone', 'string'],
  ['occupation', 'string'], ['nok', 'string'], ['noc', 'string'],
]

/** What creates a tenant or changes a profile. An empty `password` on an edit keeps the tenant's. */
export class TenantForm extends SchemaRecord {
  bid = 0
  hid = 0
  kid = 0
  rdeposit = 0
  rdate = 0
  opening = 0
  relief = 0
  registration = 0
  cost = 0
  entered = ''
  rstart = ''
  username = ''
  password = ''
  firstname = ''
  lastname = ''
  phone = ''
  occupation = ''
  nok = ''
  noc = ''
  protected schema() {
    return TENANT_FORM
  }
}

const UNIT_TENANT_REF: Schema = [['bid', 'long'], ['hid', 'long'], ['uid', 'long']]

/** The unit a tenant vacates. */
export class UnitTenantRef extends SchemaRecord {
  bid = 0
  hid = 0
  uid = 0
  protected schema() {
    return UNIT_TENANT_REF
  }
}

const REPAIR_STATUS_CHANGE: Schema = [['rid', 'long'], ['uid', 'long'], ['repairStatus', 'int']]

export class RepairStatusChange extends SchemaRecord {
  rid = 0
  uid = 0
  repairStatus = 0
  protected schema() {
    return REPAIR_STATUS_CHANGE
  }
}

// `category` travels as LONG here although the unit's own is INT.
const UNIT_SETTINGS: Schema = [['id', 'long'], ['bid', 'long'], ['cost', 'double'], ['category', 'long'], ['name', 'string']]

export class UnitSettings extends SchemaRecord {
  id = 0
  bid = 0
  cost = 0
  category = 0
  name = '0'
  protected schema() {
    return UNIT_SETTINGS
  }
}

/** The `action` of a tenant SMS. */
export const TenantSmsKind = {
  SMS_WELCOME: 1,
  SMS_BALANCE: 2,
  SMS_REMINDER: 3,
  SMS_OVERDUE: 4,
  SMS_LOCKING: 5,
  SMS_EVICTION: 6,
} as const
export type TenantSmsKind = (typeof TenantSmsKind)[keyof typeof TenantSmsKind]
