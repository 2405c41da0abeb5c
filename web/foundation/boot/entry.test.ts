// The entry's pieces: colour mixing and the brand ramp, the router's hooks
// and route table, service-worker handling, the scroll keeper and host
// detection.
import { describe, expect, it } from 'vitest'
import { mixColour, brandRamp, brandVariables } from './branding'
import { createAppRouter } from './routes'
import { manageServiceWorkers, type WorkerContainer } from './serviceWorkers'
import { createScrollKeeper } from './scrollKeeper'
import { captureInstallPrompt } from './installPromptCapture'
import { createRouteMemory } from './routeMemory'
import { memoryStorage } from './storage'
import { browserOsName } from '../device/osName'
import { DeviceType, detectDeviceType } from '../device/deviceType'
import { registerAreaManifests } from '../../areas'

// The route table and the menu come from the areas' manifests.
registerAreaManifests()

describe('mixColour', () => {
  it.each([
    ['#061a3a', '#000000', 0.28, '#04132a'],
    ['#061a3a', '#ffffff', 0.92, '#ebedef'],
    ['#ABC', '#000000', 0, '#aabbcc'],
    ['abc', '#ffffff', 0, '#aabbcc'],
    ['  #aabbcc ', 'fff', 1, '#ffffff'],
    ['#000000', '#ffffff', 0.5, '#808080'], // 127.5 rounds up
    ['#000000', '#ffffff', 2, '#ffffff'], // clamped
    ['#ffffff', '#000000', 2, '#000000'],
    ['#12345', '#ffffff', 0.5, '#12345'], // invalid first colour: returned unchanged
    ['#061a3a', 'blue', 0.5, '#061a3a'],
    ['##061a3a', '#ffffff', 0.5, '##061a3a'],
  ])('mixColour(%s, %s, %s) = %s', (a, b, t, expected) => {
    expect(mixColour(a, b, t)).toBe(expected)
  })

  it('derives the dark end from the primary colour when the tenant gives none', () => {
    const ramp = brandRamp('#061a3a')
    expect([ramp[50], ramp[500], ramp[600], ramp[700]]).toEqual(['#ebedef', '#061a3a', '#061a3a', '#04132a'])
    expect(ramp[950]).toBe(mixColour('#04132a', '#000000', 0.38))
  })

  it('leaves every ramp step equal to an invalid primary colour', () => {
    expect(new Set(Object.values(brandRamp('not-a-colour')))).toEqual(new Set(['not-a-colour', mixColour('not-a-colour', '#000000', 0.28)]))
    expect(brandRamp('not-a-colour')[50]).toBe('not-a-colour')
  })

  it('sets the brand variables first, then each step with its seven re-tinted palettes', () => {
    const vars = brandVariables({ primary: '#061a3a', secondary: '#f5a623', accent: '#5b8def', surface: '#f4f7fc' })
    expect(vars.slice(0, 14).map(([n]) => n)).toEqual([
      '--brand-primary', '--brand-primary-dark', '--brand-secondary', '--brand-accent', '--brand-surface', '--brand-ink',
      '--brand-on-primary', '--primary', '--primary-foreground', '--ring', '--sidebar-primary',
      '--sidebar-primary-foreground', '--sidebar-ring', '--chart-1',
    ])
    expect(Object.fromEntries(vars)['--brand-ink']).toBe('#0f172a')
    expect(vars.slice(14, 22)).toEqual([
      ['--brand-50', '#ebedef'],
      ...['blue', 'indigo', 'purple', 'violet', 'sky', 'teal', 'cyan'].map((p) => [`--color-${p}-50`, '#ebedef']),
    ])
    expect(vars).toHaveLength(14 + 11 * 8)
  })
})

describe('router', () => {
  function setup() {
    const saved: string[] = []
    const scroll: string[] = []
    const router = createAppRouter({
      saveScroll: (p) => scroll.push(`save ${p}`),
      restoreScroll: (p) => scroll.push(`restore ${p}`),
      saveCurrentRoute: (p) => saved.push(p),
      defer: (fn) => fn(),
    })
    return { router, saved, scroll }
  }

  it('remembers every route but "/", and saves the scroll of the route being left', async () => {
    const { router, saved, scroll } = setup()
    await router.push('/')
    await router.push('/pos/3/sales')
    await router.push('/')
    await router.push('/rental/4/premises/building/2/unit/9/tenant/create')
    expect(saved).toEqual(['/pos/3/sales', '/rental/4/premises/building/2/unit/9/tenant/create'])
    expect(scroll).toEqual(['restore /', 'save /', 'restore /pos/3/sales', 'save /pos/3/sales', 'restore /', 'save /', 'restore /rental/4/premises/building/2/unit/9/tenant/create'])
    expect(router.currentRoute.value.matched.map((m) => m.meta.page as string | undefined).filter(Boolean)).toEqual([
      'RentalListingPremisesPage', 'RentalBuildingPage', 'RentalUnitPage', 'RentalTenantCreateProfilePage',
    ])
  })

  it('stores nothing for a cancelled navigation', async () => {
    const { router, saved } = setup()
    await router.push('/')
    const off = router.beforeEach((to) => to.path !== '/pos/3/drawer')
    await router.push('/pos/3/drawer')
    off()
    expect(saved).toEqual([])
    expect(router.currentRoute.value.fullPath).toBe('/')
  })

  it.each([
    ['/nowhere/at/all', '/'],
    ['/system/0/live-sessions', '/system/0/staff-sessions'],
    ['/portal/tenant/4', '/portal/tenant/4/dashboard'],
    ['/pos/2/suppliers/manage', '/pos/2/suppliers/manage'],
  ])('%s lands on %s', async (path, expected) => {
    const { router } = setup()
    await router.push(path)
    expect(router.currentRoute.value.fullPath).toBe(expected)
  })

  it('names the supplier management route', () => {
    expect(setup().router.resolve({ name: 'pos-management-suppliers', params: { businessId: '2' } }).fullPath).toBe('/pos/2/suppliers/manage')
  })
})

describe('route memory', () => {
  it.each([
    [DeviceType.DEVICE_WEB, '/pos/3/sales', ['/pos/3/sales'], false],
    [DeviceType.DEVICE_ANDROID, '/pos/3/sales', ['/pos/3/sales'], true],
    [DeviceType.DEVICE_WEB, '/', [], false],
    [DeviceType.DEVICE_WEB, null, [], false],
    [DeviceType.DEVICE_WEB, '/portal/utility/4/statement', [], false],
  ])('device %s with stored %s navigates to %j', (deviceType, stored, expected, menuOpened) => {
    const went: string[] = []
    let menu = false
    const memory = createRouteMemory({
      storage: memoryStorage(stored === null ? {} : { currentRoute: stored }),
      bridge: () => null,
      navigate: (p) => went.push(p),
      openPhoneMenu: () => (menu = true),
    })
    memory.restoreCurrentRoute(deviceType)
    expect(went).toEqual(expected)
    expect(menu).toBe(menuOpened)
  })

  it('keeps the staff route while a customer moves through the portal', () => {
    const storage = memoryStorage({ currentRoute: '/pos/3/sales' })
    const memory = createRouteMemory({ storage, bridge: () => null, navigate: () => {}, openPhoneMenu: () => {} })
    memory.saveCurrentRoute('/portal/utility/4/dashboard', DeviceType.DEVICE_WEB)
    expect(storage.data.get('currentRoute')).toBe('/pos/3/sales')
  })

  it('goes through the old desktop host when there is one', () => {
    const calls: string[] = []
    const storage = memoryStorage()
    const memory = createRouteMemory({
      storage,
      bridge: () => ({ saveNavigate: (p) => calls.push(`save ${p}`), restoreNavigate: (done) => done('/utility/4/readings') }),
      navigate: (p) => calls.push(`go ${p}`),
      openPhoneMenu: () => {},
    })
    memory.saveCurrentRoute('/utility/4/readings', DeviceType.DEVICE_DESKTOP)
    memory.restoreCurrentRoute(DeviceType.DEVICE_DESKTOP)
    expect(calls).toEqual(['save /utility/4/readings', 'go /utility/4/readings'])
    expect(storage.data.size).toBe(0)
  })
})

describe('service workers', () => {
  function container(registrations: { scope: string; script: string }[], fail: { list?: boolean; register?: boolean; unregister?: boolean } = {}) {
    const log: string[] = []
    const c: WorkerContainer = {
      getRegistrations: async () => {
        if (fail.list) throw new Error('refused')
        return registrations.map((r) => ({
          scope: r.scope,
          waiting: { scriptURL: r.script },
          unregister: async () => {
            log.push(`unregister ${r.scope} ${r.script}`)
            if (fail.unregister) throw new Error('refused')
            return true
          },
        }))
      },
      register: async (url, o) => {
        log.push(`register ${url} ${o.scope}`)
        if (fail.register) throw new Error('refused')
      },
    }
    return { c, log }
  }
  const origin = 'https://app.example'
  const regs = [
    { scope: 'https://app.example/', script: 'https://app.example/sw.js' },
    { scope: 'https://app.example/app/', script: 'https://app.example/app/sw.js' },
    { scope: 'https://app.example/', script: 'https://app.example/other-worker.js' },
  ]

  it('outside the shell retires the root worker only, then registers the app worker', async () => {
    const { c, log } = container(regs)
    await manageServiceWorkers(origin, c, false)
    expect(log).toEqual(['unregister https://app.example/ https://app.example/sw.js', 'register /app/sw.js /app/'])
  })

  it('inside the shell touches no worker', async () => {
    const { c, log } = container(regs)
    await manageServiceWorkers(origin, c, true)
    expect(log).toEqual([])
  })

  it('swallows every failure', async () => {
    for (const fail of [{ list: true }, { unregister: true }, { register: true }]) {
      const { c } = container(regs, fail)
      await expect(manageServiceWorkers(origin, c, false)).resolves.toBeUndefined()
    }
    await expect(manageServiceWorkers(origin, undefined, false)).resolves.toBeUndefined()
  })
})

describe('scroll keeper', () => {
  it('restores a position saved for that path, starts a path without one at the top, and does nothing without an element', () => {
    const el = { scrollLeft: 0, scrollTop: 0, isConnected: true }
    const doc = { getElementById: (id: string) => (id === 'mainContentArea' ? el : null) } as unknown as Document
    const k = createScrollKeeper(() => doc, () => 42)
    k.saveCurrent('/pos/1/sales') // no element bound yet
    expect(k.positions.size).toBe(0)
    expect(k.setupElement('')).toBe(false)
    expect(k.setupElement('mainContentArea')).toBe(true)
    el.scrollTop = 300
    k.saveCurrent('/pos/1/sales')
    // a page never left through the router opens at its top, whatever depth the last page had
    Object.assign(el, { scrollLeft: 40, scrollTop: 500 })
    k.restoreCurrent('/pos/1/drawer')
    expect([el.scrollLeft, el.scrollTop]).toEqual([0, 0])
    k.restoreCurrent('/pos/1/sales')
    expect(el.scrollTop).toBe(300)
    expect(k.positions.get('/pos/1/sales')).toEqual({ x: 0, y: 300, timestamp: 42 })
  })
})

describe('host detection', () => {
  it.each([
    ['android', {}, DeviceType.DEVICE_ANDROID],
    ['ios', {}, DeviceType.DEVICE_IOS],
    ['web', { qt: { webChannelTransport: {} } }, DeviceType.DEVICE_DESKTOP],
    ['web', { __TILLRO_SHELL__: {} }, DeviceType.DEVICE_WEB],
    ['web', {}, DeviceType.DEVICE_WEB],
    ['web', undefined, DeviceType.DEVICE_WEB],
  ])('platform %s with window %j is %s', (platform, win, expected) => {
    expect(detectDeviceType(platform, win)).toBe(expected)
  })

  it.each([
    ['Win32', 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'windows_10.0'],
    ['MacIntel', 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)', 'macos_10.15'],
    ['Linux x86_64', 'Mozilla/5.0 (X11; Linux x86_64)', 'linux'],
    ['', 'Mozilla/5.0 (Linux; Android 14; Pixel 8)', 'android_14'],
    ['iPhone', 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X)', 'ios_17.2'],
    ['', 'SomethingElse/1.0', 'unknown'],
  ])('os name of %s / %s is %s', (platform, ua, expected) => {
    expect(browserOsName(platform, ua)).toBe(expected)
  })
})

describe('install prompt', () => {
  it('keeps the browser prompt for the install card and announces it', () => {
    const win = new EventTarget() as EventTarget & { __veltoInstallPrompt?: Event }
    const announced: string[] = []
    win.addEventListener('velto-install-available', (e) => announced.push(e.type))
    captureInstallPrompt(win as unknown as Window)
    const prompt = new Event('beforeinstallprompt', { cancelable: true })
    win.dispatchEvent(prompt)
    expect(prompt.defaultPrevented).toBe(true)
    expect(win.__veltoInstallPrompt).toBe(prompt)
    expect(announced).toEqual(['velto-install-available'])
  })
})
