// The last route of a session: kept by the old desktop host when there is
// one, else in web storage, and brought back once every business is loaded.
import { DeviceType } from '../device/deviceType'
import { isNotRemembered } from '../areas/registry'
import type { DesktopBridge } from './desktopHost'
import type { SafeStorage } from './storage'

export const CURRENT_ROUTE_KEY = 'currentRoute'

export interface RouteMemory {
  saveCurrentRoute(path: string, deviceType: number): void
  restoreCurrentRoute(deviceType: number): void
}

export function createRouteMemory(deps: {
  storage: SafeStorage
  bridge: () => DesktopBridge | null
  navigate: (path: string) => unknown
  /** Opens the phone sidebar (Android restores into the open menu). */
  openPhoneMenu: () => void
}): RouteMemory {
  // An area's pages that belong to a session of their own are neither kept
  // nor brought back: its manifest names them.
  const usable = (path: string | null | undefined): path is string =>
    typeof path === 'string' && path !== '' && path !== '/' && !isNotRemembered(path)
  return {
    saveCurrentRoute(path, deviceType) {
      if (path === '/' || isNotRemembered(path)) return
      const bridge = deviceType === DeviceType.DEVICE_DESKTOP ? deps.bridge() : null
      if (bridge) bridge.saveNavigate?.(path)
      else deps.storage.set(CURRENT_ROUTE_KEY, path)
    },
    restoreCurrentRoute(deviceType) {
      const bridge = deviceType === DeviceType.DEVICE_DESKTOP ? deps.bridge() : null
      if (bridge) {
        bridge.restoreNavigate?.((path) => {
          if (usable(path)) void deps.navigate(path)
        })
        return
      }
      const path = deps.storage.get(CURRENT_ROUTE_KEY)
      if (!usable(path)) return
      if (deviceType === DeviceType.DEVICE_ANDROID) deps.openPhoneMenu()
      void deps.navigate(path)
    },
  }
}
