// Builds the slices that start the page (`device`, `auth`, the old desktop
// host's `webChannel`) and the start-up operations, and connects them to the
// connection slice and the business registry.
import { reactive, markRaw } from 'vue'
import type { CommSlice } from '../comm/commState'
import type { BusinessRegistry } from '../business/registry'
import { kemvarCall } from '../native/kemvarPlugin'
import { createDeviceState, type DeviceState } from '../device/deviceState'
import { DeviceType } from '../device/deviceType'
import { WEB_BUILD } from '../device/buildRecords'
import { createAuthState, type AuthSlice } from './authState'
import { createBoot, type Boot, type PortalSession } from './handshake'
import { createBusinessLoader } from './businessLoader'
import { createRouteMemory, type RouteMemory } from './routeMemory'
import { loadDesktopBridge, type DesktopBridge } from './desktopHost'
import { PageLoadState } from './pageLoadState'
import { safeStorage, type SafeStorage } from './storage'

export interface BootOptions {
  storage?: SafeStorage
  deviceType?: number
  production?: boolean
  webBuild?: { timestamp: string; version: string }
  navigator?: { platform: string; userAgent: string }
  portal?: PortalSession
}

export interface WebChannelSlice {
  bridge: DesktopBridge | null
}

export interface BootSlices {
  device: DeviceState
  auth: AuthSlice
  webChannel: WebChannelSlice
  boot: Boot
  routeMemory: RouteMemory
  checkBusinessReady(): void
  /** The web storage the session keys live in. */
  storage: SafeStorage
}

export function createBootSlices(comm: CommSlice, business: BusinessRegistry, options: BootOptions = {}): BootSlices {
  const storage = options.storage ?? safeStorage()
  const device = createDeviceState({
    deviceType: options.deviceType as DeviceType | undefined,
    production: options.production ?? import.meta.env?.PROD === true,
  })
  const auth = createAuthState(storage, device.deviceType)
  const webChannel: WebChannelSlice = reactive({ bridge: null })

  const routeMemory = createRouteMemory({
    storage,
    bridge: () => webChannel.bridge,
    navigate: (path) => auth.navigate(path),
    openPhoneMenu: () => (device.isMobileMenuOpen = true),
  })

  const loader = createBusinessLoader(
    business,
    auth,
    () => routeMemory.restoreCurrentRoute(device.deviceType),
    (title, message) => comm.postNotificationError(title, message),
  )

  const system = () => business.getBusiness(0)!
  const boot = createBoot({
    device,
    auth,
    systemRequest: (code, message, ok, fail) => system().GLOBAL_REQUEST(code, message, ok, fail),
    startConnect: () => comm.startConnect(),
    checkMaintenance: () => comm.checkMaintenance(),
    checkBusinessReady: () => loader.checkBusinessReady(),
    webBuild: options.webBuild ?? WEB_BUILD,
    navigator: options.navigator,
    portal: options.portal,
    android: {
      getBuild: () => kemvarCall('getBuild'),
      processWebPayload: (payload) => void kemvarCall('processWebPayload', { payload }),
      installForegroundCheck: () => {
        globalThis.document?.addEventListener('visibilitychange', () => {
          if (globalThis.document.visibilityState === 'visible') comm.foregroundCheck()
        })
      },
    },
    desktop: {
      load: () => loadDesktopBridge(),
      get: () => webChannel.bridge,
      set: (bridge) => (webChannel.bridge = bridge ? markRaw(bridge) : null),
    },
  })

  // A version the service pushes later runs the same comparison; its go-on
  // result means nothing then.
  business.onVersionPush = (message) => void boot.processVersionUpdate(message)

  comm.setHooks({
    onFirstOpen: () => boot.onFirstOpen(),
    onReopen: () => (auth.pageLoadState = PageLoadState.CONNECTING),
    checkMaintenance: () => {
      device.systemUnderMaintenance = false
      if (device.deviceType === DeviceType.DEVICE_DESKTOP) webChannel.bridge?.maintenanceStatusUpdate?.(false)
    },
  })

  return { device, auth, webChannel, boot, routeMemory, checkBusinessReady: loader.checkBusinessReady, storage }
}
