// How the stand-in treats each collection of each module type: whether the
// generic record request may change its records and who may, and how range
// requests select from it. Every stand-in has its own table: areas add their
// rules when they are installed, tests add theirs to the stand-in they
// started.
import type { SFSObject } from '../web/foundation/sfs/index'
import { ModuleType } from '../web/foundation/business/types'
import { VIEW_MODULE } from './permissions'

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

// The collections the generic record request may change, each with the
// permission of the client's page that edits it, needed besides the right
// to open the business (the page's business). A page whose sidebar entry asks
// for no permission of its own is guarded by that right alone; the car wash's
// settings ask for "sidebar.settings" here, although its sidebar shows them to
// everyone who opens the business, so that a washer cannot change the price
// list. Everything else (staff users, permissions, payment providers) has its
// own request with its own checks. An area's rule of one of these collections
// adds checks of its records and keeps the permission given here.
export const GENERIC_EDITS: readonly (readonly [moduleType: number, name: string, permission: string])[] = [
  [ModuleType.SUITE_USER_TENANT, 'smsTemplates', VIEW_MODULE],
  [ModuleType.SUITE_USER_TENANT, 'unitTypes', VIEW_MODULE],
  [ModuleType.SUITE_USER_TENANT, 'unitRents', VIEW_MODULE],
  [ModuleType.SUITE_USER_TENANT, 'penalties', VIEW_MODULE],
  [ModuleType.SUITE_USER_UTILITY, 'smsTemplates', VIEW_MODULE],
  [ModuleType.SUITE_USER_UTILITY, 'utilityCustomers', VIEW_MODULE],
  [ModuleType.SUITE_USER_UTILITY, 'utilityReadings', VIEW_MODULE],
  [ModuleType.SUITE_USER_UTILITY, 'utilityCustomerPayments', VIEW_MODULE],
  [ModuleType.SUITE_USER_POS, 'categories', 'sidebar.inventory'],
  [ModuleType.SUITE_USER_POS, 'suppliers', 'sidebar.suppliers'],
  [ModuleType.SUITE_USER_POS, 'supplierPayments', 'sidebar.suppliers'],
  [ModuleType.SUITE_USER_POS, 'customerDeposits', 'sidebar.customers'],
  [ModuleType.SUITE_USER_CARWASH, 'washServices', 'sidebar.settings'],
  [ModuleType.SUITE_USER_CARWASH, 'washWashers', 'sidebar.settings'],
]

export class CollectionRules {
  private readonly rules = new Map<string, CollectionRule>()
  private readonly editPermissions = new Map<string, string>()

  constructor() {
    for (const [type, name, permission] of GENERIC_EDITS) {
      this.set(type, name, { crud: true })
      this.editPermissions.set(`${type}:${name}`, permission)
    }
  }

  /**
   * The permissions a generic change of the collection needs: the right to
   * open the business, and the permission of the page that edits it when
   * that is another.
   */
  editPermissionsOf(moduleType: number, name: string): string[] {
    const page = this.editPermissions.get(`${moduleType}:${name}`) ?? VIEW_MODULE
    return page === VIEW_MODULE ? [VIEW_MODULE] : [VIEW_MODULE, page]
  }

  /** Sets the rule of a collection of a module type (replacing any before it). */
  set(moduleType: number, name: string, rule: CollectionRule): void {
    this.rules.set(`${moduleType}:${name}`, rule)
  }

  /** Every collection the generic record request may change, as module type ":" name. */
  editable(): string[] {
    return [...this.rules].filter(([, rule]) => rule.crud === true).map(([key]) => key)
  }

  get(moduleType: number, name: string): CollectionRule | undefined {
    return this.rules.get(`${moduleType}:${name}`)
  }
}
