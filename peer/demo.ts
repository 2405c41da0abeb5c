// The stand-in's seeded demo company: code 4500, the system business 0 and
// one business of each main module type, its staff users, permissions and
// payment methods. Everything lives in memory and is rebuilt on every start.
//
// Collections are kept in their wire form (typed objects), keyed as the
// client keys them, so a handler that changes a record can push the record
// as it stands. A collection is either one record (`dict`) or a map of
// records by key (`records`).
import { SFSArray, SFSObject } from '../web/foundation/sfs/index'
import { WEB_VERSION } from '../web/build-plugins'
import { ModuleType } from '../web/foundation/business/types'
import { BusinessDescriptor, StaffUser } from '../web/foundation/records/foundation'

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
  /** 1 super user, 2 manager, 3 regular user. */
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
  builds: DemoBuilds
  paymentBusinessId = 1
  expensesBusinessId = 5
  payrollBusinessId = 6
  readonly businesses = new Map<number, DemoBusiness>()
  readonly users = new Map<number, DemoUser>()
  /** Business id → collection name → collection. */
  readonly collections = new Map<number, Map<string, Collection>>()

  constructor(code: string = DEMO_COMPANY_CODE, now: Date = new Date()) {
    this.code = code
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

// ---------------------------------------------------------------------------
// Wire forms. Field order follows the client's records; secrets (passwords,
// PINs and PIN-like account fields) are never part of what is sent.

export function businessDescriptorSfs(b: DemoBusiness): SFSObject {
  return Object.assign(new BusinessDescriptor(), b).encode()
}

export function staffUserSfs(u: DemoUser, isLogin = true): SFSObject {
  const user = new StaffUser()
  user.id = u.id
  user.level = u.level
  user.isLogin = isLogin && u.isLogin
  user.username = u.username
  user.phone = u.phone
  user.created = u.created
  // The PIN and password stay with the service: the record goes out with
  // them at their empty defaults.
  return user.encode()
}

function permissionSfs(id: number, business: number, name: string, description: string, created: string): SFSObject {
  const o = new SFSObject()
  o.putLong('id', id)
  o.putInt('idx', id)
  o.putInt('business', business)
  o.putUtfString('name', name)
  o.putUtfString('description', description)
  o.putUtfString('created', created)
  return o
}

/** `PermissionGrants` on the wire: permission id (text) → grant. */
function grantsSfs(uid: number, pids: number[], grantedBy: number, created: string): SFSObject {
  const o = new SFSObject()
  for (const pid of pids) {
    const g = new SFSObject()
    g.putLong('uid', uid)
    g.putLong('pid', pid)
    g.putLong('granted_by', grantedBy)
    g.putUtfString('created', created)
    o.putSFSObject(String(pid), g)
  }
  return o
}

function categorySfs(id: number, name: string, created: string): SFSObject {
  const o = new SFSObject()
  o.putLong('id', id)
  o.putUtfString('name', name)
  o.putUtfString('created', created)
  o.putUtfString('description', '')
  return o
}

function providerSfs(
  p: { id: number; category: number; name: string; credit: boolean; debit: boolean; account1?: string; account2?: string; account3?: string },
  created: string,
): SFSObject {
  const o = new SFSObject()
  o.putLong('id', p.id)
  o.putLong('category', p.category)
  o.putLong('device', 0)
  o.putInt('sim', 0)
  o.putBool('debit', p.debit)
  o.putBool('credit', p.credit)
  o.putUtfString('name', p.name)
  o.putUtfString('created', created)
  o.putUtfString('description', '')
  o.putUtfString('account1', p.account1 ?? '')
  o.putUtfString('account2', p.account2 ?? '')
  o.putUtfString('account3', p.account3 ?? '')
  o.putUtfString('account4', '') // PIN-like: kept by the service, never sent
  return o
}

function records(entries: [string | number, SFSObject][]): Collection {
  return { kind: 'records', records: new Map(entries.map(([k, v]) => [String(k), v])) }
}

// ---------------------------------------------------------------------------
// The seed.

const SEED_TIME = '2026-01-05 08:30:00'

const CATEGORY_NAMES = [
  'Cash', 'Bank', 'Bank Paybill', 'Mpesa Agent', 'Mpesa Client', 'Mpesa Paybill',
  'Mpesa Till', 'Mpesa Pochi', 'Credit', 'Visa', 'Crypto',
]

/** The demo company as every fresh stand-in starts with it. */
export function seedDemoCompany(now: Date = new Date()): DemoCompany {
  const c = new DemoCompany(DEMO_COMPANY_CODE, now)
  c.setBusinesses([
    business(0, ModuleType.SUITE_USER_ADMIN, 'System Management', { description: 'Users, permissions and system settings' }),
    business(1, ModuleType.SUITE_USER_PAYMENTS, 'Payments', { description: 'M-Pesa, bank and cash payments', color: '#16a34a' }),
    business(2, ModuleType.SUITE_USER_POS, 'Duka Kuu Supermarket', { description: 'Point of sale', color: '#2563eb', paybillProviders: '1,2' }),
    business(3, ModuleType.SUITE_USER_TENANT, 'Riverside Apartments', { description: 'Rentals', color: '#9333ea', paybillProviders: '3' }),
    business(4, ModuleType.SUITE_USER_UTILITY, 'Maji Safi Water', { description: 'Water utility', color: '#0891b2', paybillProviders: '3' }),
    business(5, ModuleType.SUITE_USER_EXPENSES, 'Expenses', { description: 'Business expenses', color: '#ea580c' }),
    business(6, ModuleType.SUITE_USER_PAYROLL, 'Payroll', { description: 'Staff pay', color: '#ca8a04' }),
    business(7, ModuleType.SUITE_USER_CARWASH, 'Sparkle Car Wash', { description: 'Car wash', color: '#0284c7', paybillProviders: '2' }),
    business(8, ModuleType.SUITE_USER_MPESA, 'M-Pesa Agency', { description: 'Agents and clients', color: '#15803d' }),
    business(9, ModuleType.SUITE_USER_INTEGRATION, 'Assistant', { description: 'Chat and speech', color: '#4f46e5' }),
  ])
  // The demo sign-in (documented in README.md and the sign-in tests): PINs
  // 2580, 3690, 1470 and 4747, passwords "karibu-admin", "karibu-manager",
  // "karibu-cashier" and "karibu-washer". Only their scrypt hashes are kept.
  const seedUsers: DemoUser[] = [
    {
      id: 1, level: 1, username: 'Wanjiku Admin', phone: '+254700000001', created: SEED_TIME, businessId: 0, isLogin: true,
      pinHash: 'scrypt$16384$8$1$V7MEh5j4Q493LqVCwOFcEw==$QrOqX58qp0/F4Xws1nRc4XLgUbHCq1UP6jOM05DxnLA=',
      passwordHash: 'scrypt$16384$8$1$wi8ev+DCvrsMya3P/3eL3Q==$gnLUkszUdeabN6pATcXYfwdNInHrFOsn3vDZLG6zLB8=',
    },
    {
      id: 2, level: 2, username: 'Otieno Manager', phone: '+254700000002', created: SEED_TIME, businessId: 0, isLogin: true,
      pinHash: 'scrypt$16384$8$1$3OlFuMvifrArBH6WluaePQ==$gSYuI06JYYVZsurFQNRaY++5dZvGDF519DiVMLvWLEE=',
      passwordHash: 'scrypt$16384$8$1$yGltlXUsCgDxC25p+3f/xQ==$UvPm4IMZgibIt7NHgunv/6hEuzzNsIjgZrz2UPXpsd0=',
    },
    {
      id: 3, level: 3, username: 'Akinyi Cashier', phone: '+254700000003', created: SEED_TIME, businessId: 2, isLogin: true,
      pinHash: 'scrypt$16384$8$1$LbPjQXA1miefV5vs5gIOXg==$A9Rxvh8ZuhUZkdMlB2SJmYYG6bWE/2i0+ExYwo8uR7k=',
      passwordHash: 'scrypt$16384$8$1$x9x0s1oHMYTCzDe7NfpccQ==$v8PW0UTeKHzuY3i8o5EDCKHPstpDeukokJkI6dxHXK4=',
    },
    {
      id: 4, level: 3, username: 'Baraka Washer', phone: '+254700000004', created: SEED_TIME, businessId: 7, isLogin: true,
      pinHash: 'scrypt$16384$8$1$Lg+6hPFjK8acaLfR3+0ieQ==$VCi7w8Z52kba/XIwT8YjiyDbQ/mW7wb1+rc/KZ7KOCQ=',
      passwordHash: 'scrypt$16384$8$1$Tjkg5Gm03oQVR+d11ct7BA==$3u5oLrqbXRd/Tff/pQzo24fS+SAyI9YbDZ+KNqchZVU=',
    },
  ]
  for (const u of seedUsers) c.users.set(u.id, u)

  // "general.view_module" for every business (id = business id + 1), then
  // the finer rights. The manager may not open the system pages; the two
  // workers bound to one business hold only that business's rights.
  const permissions: [number, number, string, string][] = [
    ...[...c.businesses.values()].map((b): [number, number, string, string] => [b.id + 1, b.id, 'general.view_module', `Open ${b.name}`]),
    [20, 0, 'users.manage', 'Create and change staff users'],
    [21, 2, 'pos.sell', 'Sell at the till'],
    [22, 2, 'drawer.manage', 'Manage the cash drawer'],
    [23, 2, 'sidebar.drawer', 'See the cash drawer'],
    [24, 2, 'sidebar.sessions', 'See the selling sessions'],
  ]
  const everything = permissions.map(([id]) => id)
  const grants: Record<number, number[]> = {
    1: everything,
    2: everything.filter((id) => id !== 1 && id !== 20),
    3: [3, 21],
    4: [8],
  }

  const system = c.collectionsOf(0)
  system.set('allUsers', records([...c.users.values()].map((u) => [u.id, staffUserSfs(u)])))
  system.set('allPermissions', records(permissions.map(([id, b, n, d]) => [id, permissionSfs(id, b, n, d, SEED_TIME)])))
  system.set(
    'allUsersPermissions',
    records(Object.entries(grants).map(([uid, pids]) => [uid, grantsSfs(Number(uid), pids, 1, SEED_TIME)])),
  )

  const payments = c.collectionsOf(1)
  payments.set('categories', records(CATEGORY_NAMES.map((name, i) => [i + 1, categorySfs(i + 1, name, SEED_TIME)])))
  payments.set(
    'providerModels',
    records(
      [
        { id: 1, category: 1, name: 'Cash', credit: true, debit: true },
        { id: 2, category: 7, name: 'Duka Kuu Till', credit: true, debit: false, account1: 'DUKA KUU', account2: 'tillaspaybill', account3: '5123456' },
        { id: 3, category: 6, name: 'Riverside Paybill', credit: true, debit: false, account1: 'RIVERSIDE', account2: '400200', account3: '' },
      ].map((p) => [p.id, providerSfs(p, SEED_TIME)]),
    ),
  )
  return c
}

/**
 * The per-user part of the system business's collections: the signed-in
 * user and that user's grants (each connection sees its own).
 */
export function userCollections(c: DemoCompany, user: DemoUser): Map<string, Collection> {
  const own = new Map<string, Collection>()
  own.set('adminUser', { kind: 'dict', record: staffUserSfs(user, true) })
  const all = c.collectionsOf(0).get('allUsersPermissions')
  const mine = all?.kind === 'records' ? all.records.get(String(user.id)) : undefined
  own.set('adminPermissions', { kind: 'dict', record: mine ?? new SFSObject() })
  return own
}

/** One `MESSAGE_STORE_SYNC` update that upserts a whole collection. */
export function upsertUpdate(businessId: number, name: string, col: Collection): SFSObject {
  const u = new SFSObject()
  u.putLong('b', businessId)
  u.putUtfString('k', name)
  u.putInt('o', 2) // STORE_UPSERT
  if (col.kind === 'dict') {
    u.putSFSObject('p', col.record)
  } else {
    const p = new SFSObject()
    for (const [k, v] of col.records) p.putSFSObject(k, v)
    u.putSFSObject('p', p)
  }
  return u
}

export function syncPush(code: number, businessId: number, updates: SFSObject[]): SFSObject {
  const m = new SFSObject()
  m.putInt('c', code)
  m.putInt('b', businessId)
  const arr = new SFSArray()
  for (const u of updates) arr.addSFSObject(u)
  m.putSFSArray('updates', arr)
  return m
}
