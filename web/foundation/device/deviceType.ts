// Which host the web client runs in.
import { Capacitor } from '@capacitor/core'

export const DeviceType = {
  DEVICE_WEB: 0,
  DEVICE_ANDROID: 1,
  DEVICE_IOS: 2,
  /** The old desktop host with its Qt WebChannel bridge, not this program's shell. */
  DEVICE_DESKTOP: 3,
} as const
export type DeviceType = (typeof DeviceType)[keyof typeof DeviceType]

interface QtWindow {
  qt?: { webChannelTransport?: unknown }
}

/**
 * The Capacitor platform decides; a plain web page counts as the old desktop
 * host only when that host's WebChannel transport is there. This program's
 * desktop shell and every browser are `DEVICE_WEB`.
 */
export function detectDeviceType(platform: string = safePlatform(), win: unknown = globalThis.window): DeviceType {
  if (platform === 'android') return DeviceType.DEVICE_ANDROID
  if (platform === 'ios') return DeviceType.DEVICE_IOS
  const qt = (win as QtWindow | undefined)?.qt
  if (platform === 'web' && qt && qt.webChannelTransport) return DeviceType.DEVICE_DESKTOP
  return DeviceType.DEVICE_WEB
}

function safePlatform(): string {
  try {
    return Capacitor.getPlatform()
  } catch {
    return 'web'
  }
}

/** True when the page runs inside this program's desktop shell (its page bridge is present). */
export function isDesktopShell(win: unknown = globalThis.window): boolean {
  if (!win) return false
  const w = win as Record<string, unknown>
  return w.__TILLRO_SHELL__ !== undefined && w.__TILLRO_SHELL__ !== null
}
