// How the stand-in treats each collection of each module type: whether the
// generic record request may change its records, and how range requests
// select from it. Every stand-in has its own table: areas add their rules
// when they are installed, tests add theirs to the stand-in they started.
import type { SFSObject } from '../web/foundation/sfs/index'
import { ModuleType } from '../web/foundation/business/types'

export interface CollectionRule {
  /** The generic record request may upsert and remove its records. */
  crud?: boolean
  /** Records keyed by number (the default) or by text. */
  textKeys?: boolean
  /** Field holding the record's key; "id" by default. */
  keyField?: string
  /** Date-time field that range requests select by; "created" by default. */
  dateField?: string
  /** The date-time a range request selects a record by, when one field does not say it. */
  dateOf?: (record: SFSObject) => string
  /** Field that a range request's `filters` match (ids); without one, filters are ignored. */
  filterField?: string
  /** Checks (and completes) a generic change before it is kept; throws `ReplyError` to refuse it. */
  check?: (change: RecordChange) => void
  /** Records of other collections a generic change moves (a balance it changes): pushed in the same sync and kept with it. */
  follows?: (change: RecordChange) => FollowingRecord[]
}

/** A change the generic record request is about to keep. */
export interface RecordChange {
  businessId: number
  /** The signed-in user making the change. */
  uid: number
  name: string
  key: string
  /** The record to keep; null for a removal. */
  item: SFSObject | null
  /** The record held under the key before the change. */
  before: SFSObject | undefined
  /** The records of a collection of the business, as held before the change. */
  records(name: string): ReadonlyMap<string, SFSObject>
}

export interface FollowingRecord {
  name: string
  key: string
  record: SFSObject
}

// Generic changes are allowed only where a rule says so: everything else
// (staff users, permissions, payment providers) has its own request with its
// own checks.
const GENERIC_EDITS: [number, string][] = [
  [ModuleType.SUITE_USER_TENANT, 'smsTemplates'],
  [ModuleType.SUITE_USER_TENANT, 'unitTypes'],
  [ModuleType.SUITE_USER_TENANT, 'unitRents'],
  [ModuleType.SUITE_USER_TENANT, 'penalties'],
  [ModuleType.SUITE_USER_UTILITY, 'smsTemplates'],
  [ModuleType.SUITE_USER_UTILITY, 'utilityCustomerPayments'],
  [ModuleType.SUITE_USER_POS, 'categories'],
  [ModuleType.SUITE_USER_POS, 'suppliers'],
  [ModuleType.SUITE_USER_POS, 'supplierPayments'],
  [ModuleType.SUITE_USER_POS, 'customerDeposits'],
  [ModuleType.SUITE_USER_CARWASH, 'washServices'],
  [ModuleType.SUITE_USER_CARWASH, 'washWashers'],
]

export class CollectionRules {
  private readonly rules = new Map<string, CollectionRule>()

  constructor() {
    for (const [type, name] of GENERIC_EDITS) this.set(type, name, { crud: true })
  }

  /** Sets the rule of a collection of a module type (replacing any before it). */
  set(moduleType: number, name: string, rule: CollectionRule): void {
    this.rules.set(`${moduleType}:${name}`, rule)
  }

  get(moduleType: number, name: string): CollectionRule | undefined {
    return this.rules.get(`${moduleType}:${name}`)
  }
}
