// @vitest-environment jsdom
// Permissions and the staff shell: the check, the sidebar and access
// enforcement with the access-denied countdown, the menu (a user bound to
// one business sees it alone), the profile and the idle sign-out wiring.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount, flushPromises, type VueWrapper } from '@vue/test-utils'
import { defineComponent, h } from 'vue'
import { fakeService, type FakeService } from '../../testing/fakeService'
import { createAppRouter } from '../boot/routes'
import { useTlrState } from '../state/tlrState'
import { BusinessDescriptor, Permission, PermissionGrant, PermissionGrants } from '../records/foundation'
import { ModuleType, StoreOp, type AdminRoute } from '../business/types'
import { MessageCode } from '../messageCodes'
import { FakeClock } from '../../testing/fakeClock'
import { until } from '../../testing/until'
import { hasPermissionIn } from './permissions'
import { formatConnectedTime } from './profile'
import { menuGroups, landingPath } from './menu'
import { sidebarIconFor } from './sidebarIcons'
import AdminModulesPage from './AdminModulesPage.vue'
import AccessDenied from './AccessDenied.vue'
import AdminMenuPage from './AdminMenuPage.vue'
import AdminUserProfile from './AdminUserProfile.vue'
import type { IdleEnv } from '../auth/idleLogout'
import type { BusinessStore } from '../business/store'
import { registerAreas } from '../../areas'
import { loadModuleStores } from '../business/moduleStores'

// The route table, the menu and each business's store come from the areas'
// manifests: a business gets the store of its module type, as it does when
// the service lists it.
registerAreas()
beforeAll(() => loadModuleStores(Object.values(ModuleType)), 120_000)

const perm = (id: number, business: number, name: string) => Object.assign(new Permission(), { id, idx: id, business, name })
function grants(...pids: number[]): PermissionGrants {
  const g = new PermissionGrants()
  for (const pid of pids) g.permissions.set(pid, Object.assign(new PermissionGrant(), { uid: 1, pid }))
  return g
}
const source = (perms: Permission[], pids: number[]) => ({ allPermissions: new Map(perms.map((p) => [p.id, p])), adminPermissions: grants(...pids) })

describe('checkPermission', () => {
  it.each([
    ['the granted permission of that business', [perm(1, 7, 'general.view_module')], [1], 7, true],
    ['the right name for another business', [perm(1, 2, 'general.view_module')], [1], 7, false],
    ['a business id given as text never matches', [Object.assign(perm(1, 7, 'general.view_module'), { business: '7' as unknown as number })], [1], 7, false],
    ['two of the same name where only the second is granted', [perm(1, 7, 'general.view_module'), perm(2, 7, 'general.view_module')], [2], 7, false],
    ['two of the same name where the first is granted', [perm(1, 7, 'general.view_module'), perm(2, 7, 'general.view_module')], [1], 7, true],
    ['a grant without its permission', [], [1], 7, false],
    ['a permission without a grant', [perm(1, 7, 'general.view_module')], [], 7, false],
  ])('%s', (_name, perms, pids, business, expected) => {
    expect(hasPermissionIn(source(perms as Permission[], pids), 'general.view_module', business)).toBe(expected)
  })
})

// ---------------------------------------------------------------------------

const POS_ROUTES: AdminRoute[] = [
  { id: 'sales', icon: '', label: 'Sales', active: true },
  { id: 'sessions', icon: '', label: 'Sessions', active: true, requireAuth: true },
  { id: 'drawer', icon: '', label: 'Drawer', active: false, requireAuth: true },
  {
    id: 'kiosk',
    icon: '',
    label: 'Kiosk',
    active: true,
    children: [
      { id: 'cashier', icon: '', label: 'Cashier', active: true, requireAuth: true },
      { id: 'tickets', icon: '', label: 'Tickets', active: true },
    ],
  },
]

function addBusiness(svc: FakeService, id: number, type: number, name: string, routes: AdminRoute[] = []): BusinessStore {
  const s = svc.store.business.moduleStoreFor(type)
  s.model = Object.assign(new BusinessDescriptor(), { id, index: id, type, name })
  s.adminRoutes = routes
  svc.store.business.register(id, s)
  return s
}

/** The system business's collections: these permissions, these granted. */
function permit(svc: FakeService, perms: Permission[], pids: number[]) {
  const sys = svc.store.business.getBusiness(0) as unknown as { allPermissions: Map<number, Permission>; adminPermissions: PermissionGrants }
  sys.allPermissions.clear()
  for (const p of perms) sys.allPermissions.set(p.id, p)
  sys.adminPermissions.permissions = grants(...pids).permissions
}

let wrapper: VueWrapper | undefined
beforeEach(() => vi.useFakeTimers())
afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
  vi.useRealTimers()
})

async function mountShell(svc: FakeService, path: string, idleEnv?: IdleEnv) {
  const router = createAppRouter({ saveScroll: () => {}, restoreScroll: () => {}, saveCurrentRoute: () => {}, defer: (fn) => fn() })
  svc.store.auth.setRouter(router)
  await router.push(path)
  const Root = defineComponent({
    setup() {
      const s = useTlrState()
      return () => (s.device.permissionDeniedRoute !== '' ? h(AccessDenied) : h(AdminModulesPage, { idleEnv }))
    },
  })
  // The shell alone: the area pages under it have tests of their own.
  wrapper = mount(Root, { global: { plugins: [svc.pinia, router], stubs: { RouterView: true } } })
  await flushPromises()
  return { router, w: wrapper }
}

function posBusiness7(held: string[]) {
  const svc = fakeService()
  addBusiness(svc, 7, ModuleType.SUITE_USER_POS, 'Duka Saba', POS_ROUTES)
  const perms = [
    perm(1, 7, 'general.view_module'),
    perm(2, 7, 'sidebar.sessions'),
    perm(3, 7, 'sidebar.kiosk.cashier'),
    perm(4, 7, 'sidebar.drawer'),
  ]
  permit(svc, perms, perms.filter((p) => held.includes(p.name)).map((p) => p.id))
  return svc
}

const sidebarIds = (w: VueWrapper) => [...w.findAll('[data-testid="sidebar-entry"]'), ...w.findAll('[data-testid="sidebar-child"]')].map((e) => e.attributes('data-id'))

describe('the staff shell', () => {
  it('a route without its sidebar permission shows "ACCESS DENIED" and counts down back to "/"', async () => {
    const svc = posBusiness7(['general.view_module'])
    const { router, w } = await mountShell(svc, '/pos/7/sessions')
    expect(svc.store.device.permissionDeniedRoute).toBe('/pos/7/sessions')
    await flushPromises()
    expect(w.text()).toContain('ACCESS DENIED')
    expect(router.currentRoute.value.fullPath).toBe('/')
    const seen: string[] = []
    for (let i = 0; i < 5; i++) {
      seen.push(w.get('[data-testid="countdown"]').text())
      vi.advanceTimersByTime(1000)
      await flushPromises()
    }
    expect(seen).toEqual(['5', '4', '3', '2', '1'])
    expect(svc.store.device.permissionDeniedRoute).toBe('')
    expect(w.find('[data-testid="staff-shell"]').exists()).toBe(true)
    expect(router.currentRoute.value.fullPath).toBe('/')
  })

  it('with the permission the entry shows; a refused child is only hidden', async () => {
    const svc = posBusiness7(['general.view_module', 'sidebar.sessions'])
    const { w, router } = await mountShell(svc, '/pos/7/kiosk/cashier')
    expect(svc.store.device.permissionDeniedRoute).toBe('')
    // the kiosk group opened by itself only when its child is shown; cashier is not
    expect(sidebarIds(w)).toEqual(['sales', 'sessions', 'kiosk'])
    await w.get('[data-testid="sidebar-entry"][data-id="kiosk"] button').trigger('click')
    expect(sidebarIds(w)).toEqual(['sales', 'sessions', 'kiosk', 'kiosk/tickets'])
    // the page of a built area loads with its route: the move ends once it has
    const arrived = new Promise<string>((resolve) => router.afterEach((to) => resolve(to.fullPath)))
    await w.get('[data-testid="sidebar-child"] button').trigger('click')
    expect(await arrived).toBe('/pos/7/kiosk/tickets')
  })

  it('a group keeps the state the user gave it when a permission syncs, and follows the route again when the route changes', async () => {
    const svc = posBusiness7(['general.view_module', 'sidebar.sessions', 'sidebar.kiosk.cashier'])
    const { w, router } = await mountShell(svc, '/pos/7/sales')
    const kiosk = () => w.get('[data-testid="sidebar-entry"][data-id="kiosk"] button')
    const pushPermission = async (id: number, business: number, name: string) => {
      svc.store.comm.handleFrame(
        JSON.stringify({
          c: MessageCode.MESSAGE_STORE_SYNC,
          b: 0,
          updates: [{ b: 0, k: 'allPermissions', o: StoreOp.STORE_UPSERT, p: { [id]: { id, idx: id, business, name } } }],
        }),
      )
      await flushPromises()
    }
    expect(sidebarIds(w)).toEqual(['sales', 'sessions', 'kiosk'])
    await kiosk().trigger('click')
    expect(kiosk().attributes('aria-expanded')).toBe('true')
    // a permission of another business arrives: the entries are rebuilt, the open group stays open
    await pushPermission(9, 3, 'sidebar.reports')
    expect(sidebarIds(w)).toEqual(['sales', 'sessions', 'kiosk', 'kiosk/cashier', 'kiosk/tickets'])
    expect(kiosk().attributes('aria-expanded')).toBe('true')

    // on the group's own route it opens by itself; shut by the user, a sync leaves it shut
    await router.push('/pos/7/kiosk/tickets')
    await flushPromises()
    expect(kiosk().attributes('aria-expanded')).toBe('true')
    await kiosk().trigger('click')
    await pushPermission(10, 3, 'sidebar.returns')
    expect(sidebarIds(w)).toEqual(['sales', 'sessions', 'kiosk'])
    // the next route change derives the groups from the route again
    await router.push('/pos/7/kiosk/cashier')
    await flushPromises()
    expect(sidebarIds(w)).toEqual(['sales', 'sessions', 'kiosk', 'kiosk/cashier', 'kiosk/tickets'])
  })

  it('entries that arrive after the route open the route’s group once they come', async () => {
    const svc = posBusiness7(['general.view_module', 'sidebar.kiosk.cashier'])
    const store = svc.store.business.getBusiness(7)!
    store.adminRoutes = []
    const { w } = await mountShell(svc, '/pos/7/kiosk/cashier')
    expect(sidebarIds(w)).toEqual([])
    store.adminRoutes = POS_ROUTES
    await flushPromises()
    expect(sidebarIds(w)).toEqual(['sales', 'kiosk', 'kiosk/cashier', 'kiosk/tickets'])
  })

  it('a business whose "general.view_module" grant goes away is refused as soon as the grants change', async () => {
    const svc = posBusiness7(['general.view_module'])
    await mountShell(svc, '/pos/7/sales')
    expect(svc.store.device.permissionDeniedRoute).toBe('')
    const sys = svc.store.business.getBusiness(0) as unknown as { adminPermissions: PermissionGrants }
    sys.adminPermissions.permissions.delete(1)
    await flushPromises()
    expect(svc.store.device.permissionDeniedRoute).toBe('/pos/7/sales')
  })

  it('with no permissions arrived at all every business route is refused', async () => {
    const svc = posBusiness7([])
    permit(svc, [], [])
    await mountShell(svc, '/pos/7/sales')
    expect(svc.store.device.permissionDeniedRoute).toBe('/pos/7/sales')
  })

  it('a session bound to business 2 may not open business 7 even with its grants', async () => {
    const svc = posBusiness7(['general.view_module', 'sidebar.sessions'])
    svc.store.auth.businesId = 2
    await mountShell(svc, '/pos/7/sales')
    expect(svc.store.device.permissionDeniedRoute).toBe('/pos/7/sales')
  })

  it('shows the connection, latency and user, and signs a regular user out when idle', async () => {
    const svc = posBusiness7(['general.view_module'])
    svc.store.business.adminUser.level = 3
    svc.store.business.adminUser.username = 'akinyi'
    Object.assign(svc.store.auth, { loggedIn: true, token: 'tk', userId: 3 })
    svc.store.comm.latency = 42
    const clock = new FakeClock()
    const intervals: (() => void)[] = []
    const env: IdleEnv = {
      now: clock.now,
      setTimeout: clock.setTimeout,
      setInterval: (fn) => intervals.push(fn),
      clearInterval: () => {},
      window: new EventTarget(),
    }
    const { w } = await mountShell(svc, '/pos/7/sales', env)
    expect(w.get('[data-testid="connection"]').attributes('data-state')).toBe('connected')
    expect(w.get('[data-testid="latency"]').text()).toBe('42ms')
    expect(w.get('[data-testid="profile-button"]').text()).toContain('A')
    clock.advance(59_000)
    intervals.forEach((f) => f())
    expect(svc.sent.some((f) => f.c === MessageCode.MESSAGE_LOGOUT)).toBe(false)
    clock.advance(1_000)
    intervals.forEach((f) => f())
    expect(svc.sent.filter((f) => f.c === MessageCode.MESSAGE_LOGOUT)).toHaveLength(1)
    clock.advance(1_500) // no answer: signed out here anyway
    expect([svc.store.auth.loggedIn, svc.store.comm.reloadPage]).toEqual([false, true])
  })
})

// ---------------------------------------------------------------------------

describe('the menu', () => {
  function company() {
    const svc = fakeService()
    svc.store.business.getBusiness(0)!.model = Object.assign(new BusinessDescriptor(), { id: 0, index: 0, type: ModuleType.SUITE_USER_ADMIN, name: 'System' })
    addBusiness(svc, 1, ModuleType.SUITE_USER_PAYMENTS, 'Payments')
    addBusiness(svc, 2, ModuleType.SUITE_USER_POS, 'Duka Kuu')
    addBusiness(svc, 7, ModuleType.SUITE_USER_CARWASH, 'Sparkle Car Wash').lastUpdateTimestamp = 5
    addBusiness(svc, 4, ModuleType.SUITE_USER_UTILITY, 'Maji Safi')
    const perms = [0, 1, 2, 4, 7].map((b) => perm(b + 1, b, 'general.view_module'))
    permit(svc, perms, perms.map((p) => p.id))
    return svc
  }

  async function mountMenu(svc: FakeService) {
    const router = createAppRouter({ saveScroll: () => {}, restoreScroll: () => {}, saveCurrentRoute: () => {}, defer: (fn) => fn() })
    svc.store.auth.setRouter(router)
    await router.push('/')
    wrapper = mount(AdminMenuPage, { global: { plugins: [svc.pinia, router] } })
    return Object.assign(wrapper, { router })
  }

  const tiles = (w: VueWrapper) => w.findAll('[data-testid="menu-tile"]').map((t) => [t.get('[data-testid="tile-name"]').text(), t.get('[data-testid="tile-status"]').text()])

  it('groups the businesses the user may open, and a tile opens its landing page with the sidebar', async () => {
    const svc = company()
    svc.store.business.adminUser.level = 1
    const w = await mountMenu(svc)
    expect(w.findAll('[data-testid="menu-group"] h2').map((x) => x.text())).toEqual([
      'System Administration', 'Business Operations', 'Point of Sale', 'Service Businesses',
    ])
    expect(tiles(w)).toEqual([
      ['System Management', 'Pending'], ['Payments', 'Pending'], ['Duka Kuu', 'Pending'], ['Maji Safi', 'Pending'], ['Sparkle Car Wash', 'Online'],
    ])
    await w.get('[data-business="1"]').trigger('click')
    // The landing page is loaded on first use: the navigation ends once its module has arrived.
    await until(() => w.router.currentRoute.value.fullPath !== '/', 'the navigation to the landing page')
    expect([w.router.currentRoute.value.fullPath, svc.store.device.isMobileMenuOpen]).toEqual(['/payments/1/dashboard', true])
  })

  it('a user bound to business 7 sees business 7 alone', async () => {
    const svc = company()
    svc.store.auth.businesId = 7
    const w = await mountMenu(svc)
    expect(tiles(w)).toEqual([['Sparkle Car Wash', 'Online']])
  })

  it('a super user without "general.view_module" for business 0 gets no System Management tile', async () => {
    const svc = company()
    svc.store.business.adminUser.level = 1
    permit(svc, [perm(1, 0, 'general.view_module'), perm(2, 2, 'general.view_module')], [2])
    const w = await mountMenu(svc)
    expect(tiles(w)).toEqual([['Duka Kuu', 'Pending']])
  })

  it('lands on each type’s page; payments on the dashboard only for a super user', () => {
    expect([
      landingPath(ModuleType.SUITE_USER_PAYMENTS, 1, 1),
      landingPath(ModuleType.SUITE_USER_PAYMENTS, 1, 2),
      landingPath(ModuleType.SUITE_USER_POS, 2, 3),
      landingPath(ModuleType.SUITE_USER_MPESA, 8, 1),
      landingPath(ModuleType.SUITE_USER_PAYROLL, 6, 1),
      landingPath(ModuleType.SUITE_USER_INTEGRATION, 9, 1),
      landingPath(ModuleType.SUITE_USER_FLEET, 3, 1),
    ]).toEqual(['/payments/1/dashboard', '/payments/1/devices', '/pos/2/sales', '/mpesa/8/agents', '/payroll/6/employees', '/integration/9/chat', ''])
    expect(menuGroups({ stores: [], mayOpen: () => true, boundBusinessId: 0, adminLevel: 1 })).toEqual([])
  })
})

describe('the profile', () => {
  it.each([
    [3909, true, '1:05:09'],
    [245, true, '4:05'],
    [59, true, '0:59'],
    [0, true, '--'],
    [245, false, '--'],
  ])('connected for %s s (%s) reads %s', (seconds, connected, text) => {
    expect(formatConnectedTime(seconds, connected)).toBe(text)
  })

  it('never shows the session token or a PIN, and asks before signing out', async () => {
    const svc = fakeService({ token: 'secret-token-123', uid: '1', bi: '0' })
    Object.assign(svc.store.business.adminUser, { id: 1, username: 'Wanjiku Admin', pin: 2580, password: 'hunter2', phone: '+254700000001' })
    const w = mount(AdminUserProfile, { global: { plugins: [svc.pinia] } })
    wrapper = w
    expect(w.get('[data-testid="profile-name"]').text()).toBe('Wanjiku Admin')
    const html = w.html() + JSON.stringify((w.findAll('input').map((i) => (i.element as HTMLInputElement).value)))
    for (const secret of ['secret-token-123', '2580', 'hunter2']) expect(html).not.toContain(secret)
    expect((w.get('[data-testid="profile-pin"]').element as HTMLInputElement).value).toBe('')
    await w.get('[data-testid="profile-logout"]').trigger('click')
    const confirm = svc.store.comm.confirmNotifications[0]
    expect([confirm.type, confirm.title, confirm.message]).toEqual([
      'error', 'Logout Action', 'Are you sure you to logout of your Accout? \n You will have to login again with your username and password next time.',
    ])
    expect(svc.sent.some((f) => f.c === MessageCode.MESSAGE_LOGOUT)).toBe(false)
    confirm.onConfirm()
    expect(svc.sent.some((f) => f.c === MessageCode.MESSAGE_LOGOUT)).toBe(true)
  })

  it('gives every sidebar id its icon and others a circle', () => {
    expect(sidebarIconFor('dashboard')).not.toBe(sidebarIconFor('unknown'))
    expect(sidebarIconFor('constructor')).toBe(sidebarIconFor('unknown'))
  })
})
