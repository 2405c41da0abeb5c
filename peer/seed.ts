// The demo company as every fresh stand-in starts with it: code 4500, the
// system business 0 and one business of each main module type, its staff
// users, their permissions and grants. The businesses' own records are
// seeded by their areas (peer/areas/<area>/).
import { SFSObject } from '../web/foundation/sfs/index'
import { ModuleType } from '../web/foundation/business/types'
import { Permission, PermissionGrant, PermissionGrants } from '../web/foundation/records/foundation'
import { DEMO_COMPANY_CODE, DemoCompany, business, records, type DemoUser } from './company'
import { staffUserSfs } from './wire'

/** The creation time of every seeded record that has no history of its own. */
export const SEED_TIME = '2026-01-05 08:30:00'

/** The demo staff the areas' seeds put their trading under: the manager works in every business, the cashier in the supermarket. */
export const MANAGER_UID = 2
export const CASHIER_UID = 3

function permissionSfs(id: number, businessId: number, name: string, description: string): SFSObject {
  return Object.assign(new Permission(), { id, idx: id, business: businessId, name, description, created: SEED_TIME }).encode()
}

/** `PermissionGrants` on the wire: permission id (text) → grant. */
function grantsSfs(uid: number, pids: number[], grantedBy: number): SFSObject {
  const grants = new PermissionGrants()
  for (const pid of pids) grants.permissions.set(pid, Object.assign(new PermissionGrant(), { uid, pid, granted_by: grantedBy, created: SEED_TIME }))
  return grants.encode()
}

// The demo sign-in (documented in README.md and the sign-in tests): PINs
// 2580, 3690, 1470 and 4747, passwords "karibu-admin", "karibu-manager",
// "karibu-cashier" and "karibu-washer". Only their scrypt hashes are kept.
const DEMO_USERS: readonly DemoUser[] = [
  {
    id: 1, level: 1, username: 'Wanjiku Admin', phone: '+254700000001', created: SEED_TIME, businessId: 0, isLogin: true,
    pinHash: 'scrypt$16384$8$1$V7MEh5j4Q493LqVCwOFcEw==$QrOqX58qp0/F4Xws1nRc4XLgUbHCq1UP6jOM05DxnLA=',
    passwordHash: 'scrypt$16384$8$1$wi8ev+DCvrsMya3P/3eL3Q==$gnLUkszUdeabN6pATcXYfwdNInHrFOsn3vDZLG6zLB8=',
  },
  {
    id: MANAGER_UID, level: 2, username: 'Otieno Manager', phone: '+254700000002', created: SEED_TIME, businessId: 0, isLogin: true,
    pinHash: 'scrypt$16384$8$1$3OlFuMvifrArBH6WluaePQ==$gSYuI06JYYVZsurFQNRaY++5dZvGDF519DiVMLvWLEE=',
    passwordHash: 'scrypt$16384$8$1$yGltlXUsCgDxC25p+3f/xQ==$UvPm4IMZgibIt7NHgunv/6hEuzzNsIjgZrz2UPXpsd0=',
  },
  {
    id: CASHIER_UID, level: 3, username: 'Akinyi Cashier', phone: '+254700000003', created: SEED_TIME, businessId: 2, isLogin: true,
    pinHash: 'scrypt$16384$8$1$LbPjQXA1miefV5vs5gIOXg==$A9Rxvh8ZuhUZkdMlB2SJmYYG6bWE/2i0+ExYwo8uR7k=',
    passwordHash: 'scrypt$16384$8$1$x9x0s1oHMYTCzDe7NfpccQ==$v8PW0UTeKHzuY3i8o5EDCKHPstpDeukokJkI6dxHXK4=',
  },
  {
    id: 4, level: 3, username: 'Baraka Washer', phone: '+254700000004', created: SEED_TIME, businessId: 7, isLogin: true,
    pinHash: 'scrypt$16384$8$1$Lg+6hPFjK8acaLfR3+0ieQ==$VCi7w8Z52kba/XIwT8YjiyDbQ/mW7wb1+rc/KZ7KOCQ=',
    passwordHash: 'scrypt$16384$8$1$Tjkg5Gm03oQVR+d11ct7BA==$3u5oLrqbXRd/Tff/pQzo24fS+SAyI9YbDZ+KNqchZVU=',
  },
]

/** The demo company as every fresh stand-in starts with it. */
export function seedDemoCompany(now: Date = new Date()): DemoCompany {
  const c = new DemoCompany(DEMO_COMPANY_CODE, now)
  c.setBusinesses([
    business(0, ModuleType.SUITE_USER_ADMIN, 'System Management', { description: 'Users, permissions and system settings' }),
    business(1, ModuleType.SUITE_USER_PAYMENTS, 'Payments', { description: 'M-Pesa, bank and cash payments', color: '#16a34a' }),
    business(2, ModuleType.SUITE_USER_POS, 'Duka Kuu Supermarket', { description: 'Point of sale', color: '#2563eb', paybillProviders: '1,2,4,20' }),
    business(3, ModuleType.SUITE_USER_TENANT, 'Riverside Apartments', { description: 'Rentals', color: '#9333ea', paybillProviders: '3' }),
    business(4, ModuleType.SUITE_USER_UTILITY, 'Maji Safi Water', { description: 'Water utility', color: '#0891b2', paybillProviders: '30' }),
    business(5, ModuleType.SUITE_USER_EXPENSES, 'Expenses', { description: 'Business expenses', color: '#ea580c' }),
    business(6, ModuleType.SUITE_USER_PAYROLL, 'Payroll', { description: 'Staff pay', color: '#ca8a04' }),
    business(7, ModuleType.SUITE_USER_CARWASH, 'Sparkle Car Wash', { description: 'Car wash', color: '#0284c7', paybillProviders: '2' }),
    business(8, ModuleType.SUITE_USER_MPESA, 'M-Pesa Agency', { description: 'Agents and clients', color: '#15803d' }),
    business(9, ModuleType.SUITE_USER_INTEGRATION, 'Assistant', { description: 'Chat and speech', color: '#4f46e5' }),
  ])
  for (const u of DEMO_USERS) c.users.set(u.id, { ...u })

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
  system.set('allPermissions', records(permissions.map(([id, b, n, d]) => [id, permissionSfs(id, b, n, d)])))
  system.set('allUsersPermissions', records(Object.entries(grants).map(([uid, pids]) => [uid, grantsSfs(Number(uid), pids, 1)])))

  return c
}
