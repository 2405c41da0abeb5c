// The state of the desktop-controller pairing and of the cash drawer pages.
import { DrawerDay, type DesktopController } from '../records/index'

export interface PairingState {
  deviceId: number
  code: string
  expires: string
}

export interface DesktopState {
  devices: DesktopController[]
  pairing: PairingState | null
  loading: boolean
  creating: boolean
  testing: boolean
}

export const newDesktopState = (): DesktopState => ({ devices: [], pairing: null, loading: false, creating: false, testing: false })

/** The drawer held by the store: the service's drawer plus the page's flags. */
export type DrawerState = DrawerDay & {
  loading: boolean
  submitting: boolean
  managing: boolean
  message: string
  messageIsError: boolean
}

export function newDrawerState(day: DrawerDay = new DrawerDay()): DrawerState {
  return Object.assign(day, { loading: false, submitting: false, managing: false, message: '', messageIsError: false })
}

/**
 * The session the drawer page shows. While a page has chosen (a number,
 * 0 for none), a drawer reply is taken only for that session; null leaves
 * the check to the session each load asked for.
 */
export interface DrawerSelection {
  session: number | null
}
