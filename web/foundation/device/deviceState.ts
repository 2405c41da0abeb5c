// The `device` slice of the client store: the host the page runs in, its
// builds, and the flags that decide which top-level screen shows.
import { reactive } from 'vue'
import { DeviceType, detectDeviceType } from './deviceType'
import { AndroidBuildInfo, DesktopBuildInfo, WebBuildInfo } from './buildRecords'

export interface DeviceState {
  appReady: boolean
  production: boolean
  deviceType: DeviceType
  /** The native host's site or application id (Android: its business id). */
  activeSite: number
  showProfile: boolean
  deviceOsName: string
  deviceVersion: string
  webDevice: WebBuildInfo
  androidDevice: AndroidBuildInfo
  desktopDevice: DesktopBuildInfo
  kioskMode: boolean
  isMobile: boolean
  isMobileMenuOpen: boolean
  androidRequiresUpdate: boolean
  desktopRequiresUpdate: boolean
  pageTabId: string
  permissionDeniedRoute: string
  systemUnderMaintenance: boolean
}

export interface DeviceOptions {
  deviceType?: DeviceType
  /** The build's production flag. */
  production?: boolean
}

export function createDeviceState(options: DeviceOptions = {}): DeviceState {
  return reactive({
    appReady: false,
    production: options.production ?? false,
    deviceType: options.deviceType ?? detectDeviceType(),
    activeSite: 0,
    showProfile: false,
    deviceOsName: '',
    deviceVersion: '',
    webDevice: new WebBuildInfo(),
    androidDevice: new AndroidBuildInfo(),
    desktopDevice: new DesktopBuildInfo(),
    kioskMode: false,
    isMobile: false,
    isMobileMenuOpen: false,
    androidRequiresUpdate: false,
    desktopRequiresUpdate: false,
    pageTabId: '',
    permissionDeniedRoute: '',
    systemUnderMaintenance: false,
  }) as DeviceState
}

export { DeviceType, detectDeviceType, isDesktopShell } from './deviceType'
export { WebBuildInfo, DesktopBuildInfo, AndroidBuildInfo, WEB_BUILD } from './buildRecords'
export { browserOsName } from './osName'
