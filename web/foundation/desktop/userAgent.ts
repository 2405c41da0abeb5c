// Which shell the page runs in, read from the user agent once the shell's
// page object is known to be there.
import { isDesktopShell } from '../device/deviceType'

export type NativePlatform = 'android' | 'windows' | 'linux' | 'other'

export function currentUserAgent(): string {
  return typeof navigator === 'undefined' ? '' : navigator.userAgent ?? ''
}

/** The shell's page object is there and the user agent names Android. */
export function isAndroidShell(inShell = isDesktopShell(), userAgent = currentUserAgent()): boolean {
  return inShell && /android/i.test(userAgent)
}

/** The platform the native-update watcher works for: "other" outside the shell. */
export function nativePlatform(inShell = isDesktopShell(), userAgent = currentUserAgent()): NativePlatform {
  if (!inShell) return 'other'
  if (/android/i.test(userAgent)) return 'android'
  if (userAgent.includes('Windows')) return 'windows'
  if (userAgent.includes('Linux')) return 'linux'
  return 'other'
}

/** The Linux desktop shell: the only host that offers a desktop entry. */
export function isLinuxDesktopShell(inShell = isDesktopShell(), userAgent = currentUserAgent()): boolean {
  return inShell && userAgent.includes('Linux') && !userAgent.includes('Android')
}

/** A shell that prints through `print_document` (Linux) or renders its own PDF (Android). */
export function printsThroughShell(inShell = isDesktopShell(), userAgent = currentUserAgent()): boolean {
  return inShell && (userAgent.includes('Linux') || userAgent.includes('Android'))
}
