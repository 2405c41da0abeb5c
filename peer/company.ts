// The company the stand-in serves: its businesses, its staff users and each
// business's collections. Everything lives in memory and is rebuilt on every
// start (seed.ts makes the demo company; each area seeds its own businesses).
//
// Collections are kept in their wire form (typed objects), keyed as the
// client keys them, so a handler that changes a record can push the record
// as it stands. A collection is either one record (`dict`) or a map of
// records by key (`records`).
import type { SFSObject } from '../web/foundation/sfs/index'
import { WEB_VERSION } from '../web/build-plugins'

export const DEMO_COMPANY_CODE = '4500'

export interface DemoBusiness {
  id: number
  index: number
  type: number
  accessLevel: number
  name: string
  schema: string
  icon: string
  description: string
  color: string
  /** Comma-separated payment provider ids, as the service sends them. */
  paybillProviders: string
}

export interface DemoUser {
  id: number
  /** `StaffLevel`: 1 super user, 2 manager, 3 regular user. */
  level: number
  username: string
  phone: string
  created: string
  /** 0: every business; otherwise the one business this user works in. */
  businessId: number
  /** The user may sign in at all. */
  isLogin: boolean
  /** scrypt hashes (see secrets.ts); "" when the user has none of that kind. */
  pinHash: string
  passwordHash: string
}

export type Collection =
  | { kind: 'dict'; record: SFSObject }
  | { kind: 'records'; records: Map<string, SFSObject> }

/** Build records the version exchange reports; absent ones are not sent. */
export interface DemoBuilds {
  web: { timestamp: string; version: string } | null
  android: Record<string, unknown> | null
  desktop: Record<string, unknown> | null
  /** Sent with a web version the client does not run (the native hosts take it). */
  webPayload: SFSObject | null
}

export class DemoCompany {
  readonly code: string
  /** When the company was made; seeds date their history back from it. */
  readonly createdAt: Date
  builds: DemoBuilds
  paymentBusinessId = 1
  expensesBusinessId = 5
  payrollBusinessId = 6
  readonly businesses = new Map<number, DemoBusiness>()
  readonly users = new Map<number, DemoUser>()
  /** Business id → collection name → collection. */
  readonly collections = new Map<number, Map<string, Collection>>()
  /**
   * Business id → collection name → older records by key: initialisation
   * leaves them out, range requests still find them (a record also held in
   * the collection is taken from there).
   */
  readonly history = new Map<number, Map<string, Map<string, SFSObject>>>()
  /**
   * Business id → collection name → the record field naming each record's
   * owner: such records reach their owner's sessions only.
   */
  readonly ownedCollections = new Map<number, Map<string, string>>()

  constructor(code: string = DEMO_COMPANY_CODE, now: Date = new Date()) {
    this.code = code
    this.createdAt = now
    this.builds = {
      web: { timestamp: now.toISOString(), version: WEB_VERSION },
      android: null,
      desktop: null,
      webPayload: null,
    }
  }

  /** Businesses this user may see, lowest id first (the system business included). */
  visibleBusinesses(user: DemoUser): DemoBusiness[] {
    return [...this.businesses.values()]
      .filter((b) => user.businessId === 0 || b.id === 0 || b.id === user.businessId)
      .sort((a, b) => a.id - b.id)
  }

  mayOpen(user: DemoUser, businessId: number): boolean {
    return this.businesses.has(businessId) && (user.businessId === 0 || businessId === 0 || businessId === user.businessId)
  }

  /** The collections of a business, created empty on first use. */
  collectionsOf(businessId: number): Map<string, Collection> {
    let m = this.collections.get(businessId)
    if (!m) {
      m = new Map()
      this.collections.set(businessId, m)
    }
    return m
  }

  /** The older records of a collection of a business, created empty on first use. */
  historyOf(businessId: number, name: string): Map<string, SFSObject> {
    let byName = this.history.get(businessId)
    if (!byName) {
      byName = new Map()
      this.history.set(businessId, byName)
    }
    let records = byName.get(name)
    if (!records) {
      records = new Map()
      byName.set(name, records)
    }
    return records
  }

  /** Replaces the business list (tests use this to set up ids and order). */
  setBusinesses(list: DemoBusiness[]): void {
    this.businesses.clear()
    for (const b of list) this.businesses.set(b.id, b)
  }
}

export function business(id: number, type: number, name: string, extra: Partial<DemoBusiness> = {}): DemoBusiness {
  return {
    id,
    index: id,
    type,
    accessLevel: 1,
    name,
    schema: `demo_${id}`,
    icon: '',
    description: '',
    color: '',
    paybillProviders: '',
    ...extra,
  }
}

/** A `records` collection from its records, keyed by the given keys as text. */
export function records(entries: Iterable<[string | number, SFSObject]>): Collection {
  return { kind: 'records', records: new Map([...entries].map(([k, v]) => [String(k), v])) }
}
