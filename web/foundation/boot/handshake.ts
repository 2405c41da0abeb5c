// Device set-up and the start-up handshake: detect the host, exchange
// versions (exact text comparison of the web version), initialise, restore a
// portal or staff session, then load the businesses.
import { SFSObject, bytesToBase64 } from '../sfs/index'
import { MessageCode } from '../messageCodes'
import { DeviceType } from '../device/deviceType'
import { AndroidBuildInfo, DesktopBuildInfo, WebBuildInfo } from '../device/buildRecords'
import type { DeviceState } from '../device/deviceState'
import { browserOsName } from '../device/osName'
import { PageLoadState } from './pageLoadState'
import type { AuthSlice } from './authState'
import type { DesktopBridge } from './desktopHost'

type Request = (code: number, message: SFSObject, onSuccess?: (reply: SFSObject) => void, onFailed?: (error: string | null) => void) => number

/** The Android shell's plug-in, as far as start-up uses it. */
export interface AndroidHost {
  getBuild(): Promise<{ osName: string; build: string; version: number; versionName: string; businessId: number } | undefined>
  processWebPayload(payload: string): void
  /** Checks the connection when the app returns to the foreground. */
  installForegroundCheck(): void
}

/** The customer portal's session, restored before the staff one. */
export interface PortalSession {
  /** Restores the session from web storage; true when a portal token exists. */
  restore(): boolean
  /** Authenticates it; on success the portal completes the page itself. */
  authenticate(onSuccess: () => void, onFailed: () => void): void
  clear(): void
}

export interface BootDeps {
  device: DeviceState
  auth: AuthSlice
  /** The system business store's `GLOBAL_REQUEST` ("b" is 0). */
  systemRequest: Request
  startConnect(): void
  checkMaintenance(): void
  checkBusinessReady(): void
  /** The running web build (compiled in). */
  webBuild: { timestamp: string; version: string }
  navigator?: { platform: string; userAgent: string }
  android?: AndroidHost
  /** The old desktop host's bridge: loaded at set-up, kept in the `webChannel` slice. */
  desktop?: { load(): Promise<DesktopBridge | null>; get(): DesktopBridge | null; set(bridge: DesktopBridge | null): void }
  portal?: PortalSession
}

export interface Boot {
  setupBoot(): Promise<void>
  finishedBoot(): void
  /** Reply of the version exchange (or a pushed one): 1 to go on, 0 to stop. */
  processVersionUpdate(reply: SFSObject): 0 | 1
  logoutDesktop(): void
  API_VERSION(): number
  API_INIT(): number
  API_AUTH(): number
  /** The first opening of the connection. */
  onFirstOpen(): void
}

export function createBoot(deps: BootDeps): Boot {
  const { device, auth } = deps
  const bridge = () => deps.desktop?.get() ?? null

  function finishedBoot(): void {
    device.appReady = true
    deps.checkMaintenance()
    deps.startConnect()
  }

  async function setupBoot(): Promise<void> {
    const web = new WebBuildInfo()
    web.timestamp = deps.webBuild.timestamp
    web.version = deps.webBuild.version
    device.webDevice = web

    switch (device.deviceType) {
      case DeviceType.DEVICE_WEB: {
        const nav = deps.navigator ?? globalThis.navigator
        device.deviceOsName = browserOsName(nav?.platform ?? '', nav?.userAgent ?? '')
        device.deviceVersion = web.version
        finishedBoot()
        return
      }
      case DeviceType.DEVICE_ANDROID: {
        const b = await deps.android?.getBuild()
        if (b) {
          device.deviceOsName = b.osName
          device.deviceVersion = b.build
          const a = new AndroidBuildInfo()
          a.version = b.version
          a.versionName = b.versionName
          a.build = b.build
          device.androidDevice = a
          device.activeSite = b.businessId
        }
        deps.android?.installForegroundCheck()
        finishedBoot()
        return
      }
      case DeviceType.DEVICE_DESKTOP: {
        const loaded = (await deps.desktop?.load()) ?? null
        deps.desktop?.set(loaded)
        if (loaded) readDesktopHost(loaded)
        finishedBoot()
        return
      }
      default:
        // iOS is not a host of this client: the set-up never finishes.
        return
    }
  }

  function readDesktopHost(b: DesktopBridge): void {
    const token = b.token ?? ''
    auth.token = token
    auth.userId = b.userId ?? 0
    auth.businesId = token !== '' ? (b.businessId ?? 0) : 0
    auth.loggedIn = token !== ''
    b.kioskModeChanged?.connect((on) => (device.kioskMode = on))
    device.activeSite = b.appId ?? 0
    device.deviceVersion = b.version ?? ''
    device.deviceOsName = b.platform ?? ''
    device.kioskMode = b.kioskMode ?? false
    device.pageTabId = b.pageTabId ?? ''
    const d = new DesktopBuildInfo()
    d.build = b.build ?? 0
    d.version = b.version ?? ''
    d.platformId = (b.platform ?? '').startsWith('Windows') ? 1 : 0
    device.desktopDevice = d
  }

  function processVersionUpdate(reply: SFSObject): 0 | 1 {
    const android = reply.getSFSObject('android')
    if (android) {
      const running = device.androidDevice.version
      const offered = new AndroidBuildInfo().decode(android)
      device.androidDevice = offered
      if (device.deviceType === DeviceType.DEVICE_ANDROID && offered.version > running) {
        device.androidRequiresUpdate = true
        return 0
      }
      device.androidRequiresUpdate = false
    }
    const desktop = reply.getSFSObject('desktop')
    if (desktop) {
      const offered = new DesktopBuildInfo().decode(desktop)
      if (device.deviceType === DeviceType.DEVICE_DESKTOP && offered.platformId === device.desktopDevice.platformId) {
        if (offered.build > device.desktopDevice.build) {
          device.desktopRequiresUpdate = true
          bridge()?.checkForUpdates?.('v' + offered.build)
          return 0
        }
        device.desktopRequiresUpdate = false
      }
    }
    const web = reply.getSFSObject('web')
    if (!web) return 0
    const offered = new WebBuildInfo().decode(web)
    // Only the version text decides; the build time is not compared.
    if (offered.version === device.webDevice.version) return 1
    const payload = reply.getSFSObject('webPayload')
    if (payload) {
      const b64 = bytesToBase64(payload.toBinary())
      if (device.deviceType === DeviceType.DEVICE_ANDROID) deps.android?.processWebPayload(b64)
      else if (device.deviceType === DeviceType.DEVICE_DESKTOP) bridge()?.processWebPayload?.(b64)
    }
    return 0
  }

  function API_VERSION(): number {
    const m = new SFSObject()
    m.putBool('prod', device.production)
    m.putInt('deviceType', device.deviceType)
    m.putSFSObject('web', device.webDevice.encode())
    if (device.deviceType === DeviceType.DEVICE_ANDROID) m.putSFSObject('android', device.androidDevice.encode())
    if (device.deviceType === DeviceType.DEVICE_DESKTOP) m.putSFSObject('desktop', device.desktopDevice.encode())
    // A failed reply leaves the page on the loader.
    return deps.systemRequest(MessageCode.MESSAGE_VERSION, m, (reply) => {
      if (processVersionUpdate(reply) === 1) API_INIT()
    })
  }

  function API_INIT(): number {
    return deps.systemRequest(MessageCode.MESSAGE_INIT, new SFSObject(), () => {
      const portal = deps.portal
      if (portal && portal.restore()) {
        auth.pageLoadState = PageLoadState.SYNCHRONIZING
        portal.authenticate(
          () => {},
          () => {
            portal.clear()
            staffSession()
          },
        )
        return
      }
      staffSession()
    })
  }

  function staffSession(): void {
    if (auth.token !== '') API_AUTH()
    else auth.pageLoadState = PageLoadState.COMPLETE
  }

  function API_AUTH(): number {
    const m = new SFSObject()
    m.putLong('uid', auth.userId)
    m.putUtfString('tk', auth.token)
    return deps.systemRequest(
      MessageCode.MESSAGE_AUTH,
      m,
      () => {
        auth.pageLoadState = PageLoadState.SYNCHRONIZING
        deps.checkBusinessReady()
      },
      () => {
        auth.logoutUser()
        auth.pageLoadState = PageLoadState.COMPLETE
      },
    )
  }

  return {
    setupBoot,
    finishedBoot,
    processVersionUpdate,
    logoutDesktop: () => bridge()?.logoutDesktop?.(),
    API_VERSION,
    API_INIT,
    API_AUTH,
    onFirstOpen: () => void API_VERSION(),
  }
}
