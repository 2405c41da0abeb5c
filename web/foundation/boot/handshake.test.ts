// The start-up handshake against the real stand-in service on loopback:
// version exchange, initialisation, the stored staff session and loading
// every business in order, as the loader shows it.
import { afterEach, describe, expect, it } from 'vitest'
import { watch } from 'vue'
import { WebSocket } from 'ws'
import { createCommState, type CommSlice, type SocketLike } from '../comm/commState'
import { createBusinessRegistry, type BusinessRegistry } from '../business/registry'
import { MessageCode } from '../messageCodes'
import { SFSObject } from '../sfs/index'
import { DeviceType } from '../device/deviceType'
import { createBootSlices, type BootSlices } from './clientBoot'
import type { PortalSession } from './handshake'
import { createAppRouter } from './routes'
import { loaderText, PageLoadState } from './pageLoadState'
import { memoryStorage } from './storage'
import { startPeer, type Peer } from '../../../peer/server'
import { loadLocalTls } from '../../../peer/tls'
import { business } from '../../../peer/company'
import { ModuleType } from '../business/types'
import { initAdminHandler } from '../../../peer/handshake'
import { ReplyError } from '../../../peer/messageService'
import { WEB_VERSION } from '../../build-plugins'
import { until } from '../../testing/until'
import { registerAreas } from '../../areas'

// The route table, the menu and the stores come from the areas' manifests.
registerAreas()

const { ca } = loadLocalTls()
let peer: Peer | null = null
let comm: CommSlice | null = null

afterEach(async () => {
  comm?.socket?.close()
  comm = null
  await peer?.close()
  peer = null
})

interface Client {
  slices: BootSlices
  registry: BusinessRegistry
  storage: ReturnType<typeof memoryStorage>
  /** Every loader text shown, in order, without repeats. */
  shown: string[]
  router: ReturnType<typeof createAppRouter>
}

async function startClient(p: Peer, stored: Record<string, string>, portal?: PortalSession): Promise<Client> {
  const c = createCommState({
    now: () => Date.now(),
    setTimeout: (fn, ms) => setTimeout(fn, ms),
    clearTimeout: (t) => clearTimeout(t as ReturnType<typeof setTimeout>),
    random: () => 0.5,
    socketUrl: () => p.wsUrl('4500'),
    createSocket: (u) => new WebSocket(u, { ca }) as unknown as SocketLike,
  })
  comm = c
  const registry = createBusinessRegistry({ sendMessageRequest: c.sendMessageRequest, now: () => Date.now() })
  c.setHooks({ processMessage: registry.processMessage })
  const storage = memoryStorage(stored)
  const slices = createBootSlices(c, registry, {
    storage,
    deviceType: DeviceType.DEVICE_WEB,
    // the build time differs from the one the service reports: only the version counts
    webBuild: { timestamp: '2026-11-17T05:13:42.646Z', version: WEB_VERSION },
    navigator: { platform: 'Linux x86_64', userAgent: 'test' },
    portal,
  })
  const router = createAppRouter({
    saveScroll: () => {},
    restoreScroll: () => {},
    saveCurrentRoute: (path) => slices.routeMemory.saveCurrentRoute(path, slices.device.deviceType),
    defer: (fn) => fn(),
  })
  slices.auth.setRouter(router)
  await router.push('/')
  const shown: string[] = []
  watch(
    () => loaderText(slices.auth.pageLoadState, slices.auth.loadingBusinessName),
    (t) => {
      if (shown[shown.length - 1] !== t) shown.push(t)
    },
    { immediate: true, flush: 'sync' },
  )
  await slices.boot.setupBoot()
  return { slices, registry, storage, shown, router }
}

const codesSent = (p: Peer) => p.messages.received.map((f) => f.code)
const initAdminOrder = (p: Peer) =>
  p.messages.received.filter((f) => f.code === MessageCode.MESSAGE_INIT_ADMIN).map((f) => f.message!.getInt('b'))


/**
 * Waits until the client has read the reply to everything the service got
 * from it, then sends a ping through the client and waits for its reply:
 * whatever the client sent before it, also in answer to those replies, has
 * reached the service by then.
 */
async function settled(p: Peer, c: CommSlice): Promise<void> {
  await until(() => [...c.pendingMessages.keys()].every((id) => !p.messages.received.some((f) => f.requestId === id)))
  const ping = new SFSObject()
  ping.putLong('t', Date.now())
  ping.putLong('l', 0)
  ping.putInt('b', 0)
  const probe = c.sendMessageRequest(MessageCode.MESSAGE_PING, ping)
  expect(probe).not.toBe(0)
  await until(() => p.messages.received.some((f) => f.requestId === probe) && !c.pendingMessages.has(probe))
}

describe('start-up handshake against the stand-in', () => {
  it('with a matching version initialises, signs in with the stored token and loads every business by id', async () => {
    peer = await startPeer({ record: true })
    const token = peer.sessions.issue(1, '4500')
    const client = await startClient(peer, { token, uid: '1', bi: '0' })
    const { slices, registry, shown } = client
    await until(() => slices.auth.pageLoadState === PageLoadState.COMPLETE)

    expect(slices.device.appReady).toBe(true)
    expect(slices.device.deviceOsName).toBe('linux')
    // the ping first (request 1), the version exchange second, without waiting for the ping's reply
    const first = peer.messages.received.slice(0, 2).map((f) => [f.code, f.requestId])
    expect(first).toEqual([[MessageCode.MESSAGE_PING, 1], [MessageCode.MESSAGE_VERSION, 2]])
    const version = peer.messages.received[1].message!
    expect(version.getInt('deviceType')).toBe(DeviceType.DEVICE_WEB)
    expect(version.getSFSObject('web')!.getUtfString('version')).toBe(WEB_VERSION)
    expect(version.containsKey('android')).toBe(false)

    expect(initAdminOrder(peer)).toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8, 9])
    expect(shown).toEqual([
      'Establishing connection',
      'Synchronizing profile...',
      'Loading ', // the system business has no name until its own reply
      'Loading Payments',
      'Loading Duka Kuu Supermarket',
      'Loading Riverside Apartments',
      'Loading Maji Safi Water',
      'Loading Expenses',
      'Loading Payroll',
      'Loading Sparkle Car Wash',
      'Loading M-Pesa Agency',
      'Loading Assistant',
      'Welcome back',
    ])
    expect(registry.getBusiness(0)!.model.name).toBe('System Management')
    expect([registry.paymentBusinessId, registry.expensesBusinessId, registry.payrollBusinessId]).toEqual([1, 5, 6])
    expect(registry.getBusiness(2)!.model.type).toBe(ModuleType.SUITE_USER_POS)
    expect(registry.getBusiness(2)!.paybillProviders).toEqual([1, 2, 4, 20])
    expect(registry.getBusiness(8)!.adminRoutes.map((r) => r.id)).toEqual(['agents', 'clients', 'disburse'])
    for (const [, s] of registry.stores()) expect([s.dataReady, s.dataRequestBusy]).toEqual([true, false])
    expect(registry.usersMap.get(3)).toBe('Akinyi Cashier')
    expect(registry.adminUser.username).toBe('Wanjiku Admin')
    // the system collections arrived as pushes before the reply
    const system = registry.getBusiness(0) as unknown as { allUsers: Map<number, { username: string }> }
    expect(system.allUsers.get(2)?.username).toBe('Otieno Manager')
  })

  it('with a different version stays on "Establishing connection" and sends no initialisation', async () => {
    peer = await startPeer({ record: true })
    peer.company.builds.web!.version = '9.14.6'
    const { slices, shown } = await startClient(peer, { token: peer.sessions.issue(1, '4500'), uid: '1' })
    await peer.messages.waitForFrame((f) => f.code === MessageCode.MESSAGE_VERSION)
    await settled(peer, comm!)
    expect(codesSent(peer)).not.toContain(MessageCode.MESSAGE_INIT)
    expect(slices.auth.pageLoadState).toBe(PageLoadState.CONNECTING)
    expect(shown).toEqual(['Establishing connection'])
  })

  it('loads businesses 0, 7 and 3 in the order 0, 3, 7, each showing its name', async () => {
    peer = await startPeer({ record: true })
    peer.company.setBusinesses([
      business(0, ModuleType.SUITE_USER_ADMIN, 'System Management'),
      business(7, ModuleType.SUITE_USER_CARWASH, 'Seven Wash'),
      business(3, ModuleType.SUITE_USER_TENANT, 'Three Rentals', { paybillProviders: '12, x,5' }),
    ])
    const { slices, registry, shown } = await startClient(peer, { token: peer.sessions.issue(1, '4500'), uid: '1' })
    await until(() => slices.auth.pageLoadState === PageLoadState.COMPLETE)
    expect(initAdminOrder(peer)).toEqual([0, 3, 7])
    expect(shown.filter((t) => t.startsWith('Loading'))).toEqual(['Loading ', 'Loading Three Rentals', 'Loading Seven Wash'])
    expect(registry.getBusiness(3)!.paybillProviders).toEqual([12, 5])
  })

  it('a failed business initialisation stops loading on that business', async () => {
    peer = await startPeer({ record: true })
    const real = initAdminHandler(peer.company, peer.sessions)
    peer.messages.handle(MessageCode.MESSAGE_INIT_ADMIN, (req, ctx) => {
      if (ctx.businessId === 3) throw new ReplyError('not today')
      return real(req, ctx)
    })
    const { slices, registry } = await startClient(peer, { token: peer.sessions.issue(1, '4500'), uid: '1' })
    await until(() => initAdminOrder(peer!).includes(3))
    await settled(peer, comm!)
    expect(initAdminOrder(peer)).toEqual([0, 1, 2, 3])
    expect(slices.auth.pageLoadState).toBe(PageLoadState.BUSINESS_INIT)
    expect(slices.auth.loadingBusinessName).toBe('Riverside Apartments')
    expect([registry.getBusiness(3)!.dataReady, registry.getBusiness(3)!.dataRequestBusy]).toEqual([false, true])
  })

  it.each([
    ['a token the service rejects', { token: 'not-a-real-token', uid: '1', bi: '0' }, true],
    ['a token of another user', null, true],
    ['no stored session', {}, false],
  ])('with %s the page completes without a session (the sign-in page follows)', async (_name, stored, sendsAuth) => {
    peer = await startPeer({ record: true })
    const session = stored ?? { token: peer.sessions.issue(2, '4500'), uid: '1', bi: '0' }
    const { slices, storage } = await startClient(peer, { ...session, 'tillro.businessCode': '4500', currentRoute: '/pos/2/sales' })
    await until(() => slices.auth.pageLoadState === PageLoadState.COMPLETE)
    await settled(peer, comm!)
    expect(codesSent(peer).includes(MessageCode.MESSAGE_AUTH)).toBe(sendsAuth)
    expect(codesSent(peer)).not.toContain(MessageCode.MESSAGE_INIT_ADMIN)
    expect([slices.auth.loggedIn, slices.auth.token, slices.auth.userId, slices.auth.businesId]).toEqual([false, '', 0, 0])
    expect(['token', 'uid', 'bi'].map((k) => storage.data.get(k))).toEqual([undefined, undefined, undefined])
    // the business code and the last route are not part of the session
    expect(storage.data.get('tillro.businessCode')).toBe('4500')
    expect(storage.data.get('currentRoute')).toBe('/pos/2/sales')
  })

  it('a portal session the service rejects is dropped and, with no staff token, sign-in follows', async () => {
    peer = await startPeer({ record: true })
    const calls: string[] = []
    const portal: PortalSession = {
      restore: () => (calls.push('restore'), true),
      authenticate: (_ok, fail) => (calls.push('authenticate'), fail()),
      clear: () => void calls.push('clear'),
    }
    const { slices, shown } = await startClient(peer, {}, portal)
    await until(() => slices.auth.pageLoadState === PageLoadState.COMPLETE)
    expect(calls).toEqual(['restore', 'authenticate', 'clear'])
    expect(shown).toEqual(['Establishing connection', 'Synchronizing profile...', 'Welcome back'])
    expect(codesSent(peer)).not.toContain(MessageCode.MESSAGE_AUTH)
    expect(slices.auth.loggedIn).toBe(false)
  })

  it.each([
    ['/pos/2/sales', '/pos/2/sales'],
    ['/', '/'],
    [null, '/'],
  ])('after loading, the stored route %s leads to %s', async (stored, expected) => {
    peer = await startPeer({ record: true })
    const session: Record<string, string> = { token: peer.sessions.issue(1, '4500'), uid: '1' }
    if (stored !== null) session.currentRoute = stored
    const { slices, router } = await startClient(peer, session)
    await until(() => slices.auth.pageLoadState === PageLoadState.COMPLETE)
    await until(() => router.currentRoute.value.fullPath === expected)
    await settled(peer, comm!)
    expect(router.currentRoute.value.fullPath).toBe(expected)
  })
})

describe('version reply', () => {
  function reply(fields: { web?: string; android?: number; desktop?: readonly [number, number]; payload?: boolean }): SFSObject {
    const o = new SFSObject()
    if (fields.android !== undefined) {
      const a = new SFSObject()
      a.putLong('version', fields.android)
      o.putSFSObject('android', a)
    }
    if (fields.desktop) {
      const d = new SFSObject()
      d.putInt('platformId', fields.desktop[0])
      d.putLong('build', fields.desktop[1])
      o.putSFSObject('desktop', d)
    }
    if (fields.web !== undefined) {
      const w = new SFSObject()
      w.putUtfString('timestamp', '2020-01-01T00:00:00.000Z')
      w.putUtfString('version', fields.web)
      o.putSFSObject('web', w)
    }
    if (fields.payload) {
      const p = new SFSObject()
      p.putUtfString('bundle', 'x')
      o.putSFSObject('webPayload', p)
    }
    return o
  }

  function bootOn(deviceType: number) {
    const calls: string[] = []
    const c = createCommState({
      now: () => 0,
      setTimeout: () => 0,
      clearTimeout: () => {},
      random: () => 0,
      socketUrl: () => '',
      createSocket: () => {
        throw new Error('no socket in this test')
      },
    })
    const registry = createBusinessRegistry({ sendMessageRequest: c.sendMessageRequest, now: () => 0 })
    const slices = createBootSlices(c, registry, { storage: memoryStorage(), deviceType, webBuild: { timestamp: '', version: '9.14.5' } })
    slices.device.webDevice.version = '9.14.5'
    slices.device.androidDevice.version = 40
    slices.device.desktopDevice.platformId = 0
    slices.device.desktopDevice.build = 100
    slices.webChannel.bridge = {
      checkForUpdates: (v) => calls.push(`checkForUpdates ${v}`),
      processWebPayload: (p) => calls.push(`desktop payload ${p.length > 0}`),
    }
    return { slices, calls }
  }

  it.each([
    ['same web version, another build time', DeviceType.DEVICE_WEB, { web: '9.14.5' }, 1, {}],
    ['newer web version in a browser', DeviceType.DEVICE_WEB, { web: '9.14.6', payload: true }, 0, {}],
    ['no web build in the reply', DeviceType.DEVICE_WEB, {}, 0, {}],
    ['newer Android build on Android', DeviceType.DEVICE_ANDROID, { android: 41, web: '9.14.5' }, 0, { androidRequiresUpdate: true }],
    ['same Android build on Android', DeviceType.DEVICE_ANDROID, { android: 40, web: '9.14.5' }, 1, { androidRequiresUpdate: false }],
    ['newer Android build in a browser', DeviceType.DEVICE_WEB, { android: 41, web: '9.14.5' }, 1, { androidRequiresUpdate: false }],
    ['newer desktop build, same platform', DeviceType.DEVICE_DESKTOP, { desktop: [0, 101], web: '9.14.5' }, 0, { desktopRequiresUpdate: true, calls: ['checkForUpdates v101'] }],
    ['newer desktop build, other platform', DeviceType.DEVICE_DESKTOP, { desktop: [1, 101], web: '9.14.5' }, 1, { desktopRequiresUpdate: false }],
    ['new web version on the old desktop host', DeviceType.DEVICE_DESKTOP, { web: '9.15.0', payload: true }, 0, { calls: ['desktop payload true'] }],
  ] as const)('%s', (_name, deviceType, fields, result, expected) => {
    const { slices, calls } = bootOn(deviceType)
    expect(slices.boot.processVersionUpdate(reply(fields))).toBe(result)
    const e = expected as { androidRequiresUpdate?: boolean; desktopRequiresUpdate?: boolean; calls?: string[] }
    if (e.androidRequiresUpdate !== undefined) expect(slices.device.androidRequiresUpdate).toBe(e.androidRequiresUpdate)
    if (e.desktopRequiresUpdate !== undefined) expect(slices.device.desktopRequiresUpdate).toBe(e.desktopRequiresUpdate)
    expect(calls).toEqual(e.calls ?? [])
  })
})
