// The `auth` slice of the client store: the page load state, the stored
// staff session and the one way the client moves between screens.
import { markRaw, reactive } from 'vue'
import type { Router } from 'vue-router'
import { PageLoadState } from './pageLoadState'
import { DeviceType } from '../device/deviceType'
import type { SafeStorage } from './storage'
import { AuthPageMode } from '../auth/authPageMode'

export const TOKEN_KEY = 'token'
export const USER_ID_KEY = 'uid'
export const BUSINESS_ID_KEY = 'bi'

export interface AuthState {
  pageLoadState: number
  userId: number
  /** The staff user's business id; 0 means every business. */
  businesId: number
  token: string
  loadingBusinessName: string
  loggedIn: boolean
  /** Which sign-in view shows. */
  authPage: number
  loginError: string
  loginWorking: boolean
  logoutWorking: boolean
  router: Router | null
}

export interface AuthSlice extends AuthState {
  setRouter(router: Router): void
  /** Replaces the current route (no history entry); navigation failures are ignored. */
  navigate(path: string): Promise<void>
  /** Drops the last `count` segments of the current path and goes there. */
  navigateBack(count: number): Promise<void>
  /** Goes to the current path followed by "/" and the segment. */
  navigateForward(segment: string): Promise<void>
  /** Forgets the staff session here and in web storage. */
  logoutUser(): void
}

function intOf(text: string | null): number {
  const n = parseInt(text ?? '', 10)
  return Number.isFinite(n) ? n : 0
}

export function createAuthState(storage: SafeStorage, deviceType: number): AuthSlice {
  // The old desktop host hands over its own session instead of web storage.
  const fromStorage = deviceType !== DeviceType.DEVICE_DESKTOP
  const token = fromStorage ? (storage.get(TOKEN_KEY) ?? '') : ''
  const s = reactive({
    pageLoadState: PageLoadState.CONNECTING,
    userId: fromStorage ? intOf(storage.get(USER_ID_KEY)) : 0,
    businesId: fromStorage && token !== '' ? intOf(storage.get(BUSINESS_ID_KEY)) : 0,
    token,
    loadingBusinessName: '',
    loggedIn: token !== '',
    authPage: AuthPageMode.LOGIN,
    loginError: '',
    loginWorking: false,
    logoutWorking: false,
    router: null,

    setRouter(router: Router) {
      s.router = markRaw(router)
    },

    async navigate(path: string) {
      try {
        await s.router?.replace(path)
      } catch {
        // a refused or superseded navigation leaves the current screen
      }
    },

    navigateBack(count: number) {
      const path = s.router?.currentRoute.value.fullPath ?? '/'
      const parts = path.split('?')[0].split('/').filter((p) => p !== '')
      return s.navigate('/' + parts.slice(0, Math.max(0, parts.length - count)).join('/'))
    },

    navigateForward(segment: string) {
      const path = (s.router?.currentRoute.value.fullPath ?? '').split('?')[0].replace(/\/+$/, '')
      return s.navigate(`${path}/${segment}`)
    },

    logoutUser() {
      s.loggedIn = false
      s.token = ''
      s.userId = 0
      s.businesId = 0
      storage.remove(TOKEN_KEY)
      storage.remove(USER_ID_KEY)
      storage.remove(BUSINESS_ID_KEY)
    },
  } as AuthSlice) as AuthSlice
  return s
}
