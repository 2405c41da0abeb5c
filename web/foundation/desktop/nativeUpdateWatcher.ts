// Follows new releases of the shell itself: checks on a schedule and when
// a new version is announced, and on the desktop installs an offered
// release without asking, once per version per page load. The shell
// restarts itself when the installation completes.
import { reactive } from 'vue'
import { errorText } from './bridge'
import { pageEnv, eventDetail, type ShellEnv } from './env'
import { isAndroidShell, nativePlatform } from './userAgent'

export const NATIVE_VERSION_EVENT = 'tillro-native-version'
export const FIRST_CHECK_DELAY_MS = 6000
export const RETURN_CHECK_DELAY_MS = 2000
export const PERIODIC_CHECK_MS = 1_800_000
export const CHECK_THROTTLE_MS = 300_000
/** How long the progress keeps showing why an install or download failed. */
export const FAILURE_SHOWN_MS = 9000

export interface NativeUpdateStatus {
  supported: boolean
  platform: string
  currentVersion: string
  available: boolean
  version: string | null
  notes: string | null
  date: string | null
  size: number | null
  installPermission: boolean | null
  state: string
  message: string
}

export interface NativeUpdateState extends NativeUpdateStatus {
  checking: boolean
  downloading: boolean
  installing: boolean
  downloaded: number
  total: number | null
  percent: number
  error: string
  /**
   * Why the last install or download failed, while the progress shows it:
   * set with the failure and emptied a while later or when another starts,
   * so a failure never just makes the progress vanish.
   */
  failure: string
}

const STATUS_KEYS: (keyof NativeUpdateStatus)[] = [
  'supported',
  'platform',
  'currentVersion',
  'available',
  'version',
  'notes',
  'date',
  'size',
  'installPermission',
  'state',
  'message',
]

export function createNativeUpdateState(): NativeUpdateState {
  return reactive({
    supported: false,
    platform: 'other',
    currentVersion: '',
    available: false,
    version: null,
    notes: null,
    date: null,
    size: null,
    installPermission: null,
    state: 'unknown',
    message: '',
    checking: false,
    downloading: false,
    installing: false,
    downloaded: 0,
    total: null,
    percent: 0,
    error: '',
    failure: '',
  }) as NativeUpdateState
}

export interface NativeUpdateWatcher {
  readonly state: NativeUpdateState
  start(): void
  check(force: boolean): Promise<void>
  /** Stops showing a failure before its while is over. */
  dismissFailure(): void
}

const isPresent = (v: unknown) => v !== undefined && v !== null

export function createNativeUpdateWatcher(env: ShellEnv, state: NativeUpdateState = createNativeUpdateState()): NativeUpdateWatcher {
  let started = false
  let checkRunning = false
  let downloadRunning = false
  let installRunning = false
  let lastCheckStart = 0
  let handedVersion = ''
  let scheduled: unknown = null
  let failureShown: unknown = null

  const platform = () => nativePlatform(env.inShell(), env.userAgent())

  function merge(result: unknown): void {
    if (!result || typeof result !== 'object') return
    const r = result as Record<string, unknown>
    const target = state as unknown as Record<string, unknown>
    for (const key of STATUS_KEYS) if (key in r) target[key] = r[key]
  }

  function schedule(ms: number): void {
    if (scheduled !== null) env.timers.clearTimeout(scheduled)
    scheduled = env.timers.setTimeout(() => {
      scheduled = null
      void check(false)
    }, ms)
  }

  /** Shows a failed install or download in the progress for a while. */
  function showFailure(text: string): void {
    forgetFailure()
    state.failure = text
    failureShown = env.timers.setTimeout(() => {
      failureShown = null
      state.failure = ''
    }, FAILURE_SHOWN_MS)
  }

  function forgetFailure(): void {
    if (failureShown !== null) env.timers.clearTimeout(failureShown)
    failureShown = null
    state.failure = ''
  }

  async function check(force: boolean): Promise<void> {
    if (!env.inShell() || checkRunning) return
    const now = env.timers.now()
    if (!force && lastCheckStart > 0 && now - lastCheckStart < CHECK_THROTTLE_MS) return
    lastCheckStart = now
    checkRunning = true
    state.checking = true
    try {
      merge(await env.invoke<NativeUpdateStatus>('native_update_check'))
      state.error = ''
      if (state.available) void act()
    } catch (e) {
      state.error = errorText(e)
      state.message = ''
      if (!state.available) state.state = 'error'
    } finally {
      checkRunning = false
      state.checking = false
    }
  }

  async function act(): Promise<void> {
    const version = state.version ?? ''
    if (!state.available || version === '') return
    const p = platform()
    if (p === 'android') {
      if (state.state === 'downloading') return
      if (state.state === 'available') return androidDownload()
      if (state.state !== 'ready') return
    }
    if ((p === 'android' || p === 'linux' || p === 'windows') && version !== handedVersion) {
      handedVersion = version
      await install()
    }
  }

  async function install(): Promise<void> {
    if (!env.inShell() || installRunning) return
    installRunning = true
    forgetFailure()
    state.installing = true
    state.error = ''
    state.state = 'installing'
    state.message = platform() === 'android' ? 'Opening the Android installer…' : 'Downloading and installing the update…'
    try {
      merge(await env.invoke<NativeUpdateStatus>('native_update_install'))
    } catch (e) {
      handedVersion = '' // a later check tries again
      state.error = errorText(e)
      showFailure(state.error || 'The update could not be installed.')
      state.message = ''
      state.state = state.available ? 'ready' : 'available'
    } finally {
      installRunning = false
      state.installing = false
    }
  }

  async function androidDownload(): Promise<void> {
    if (!isAndroidShell(env.inShell(), env.userAgent()) || downloadRunning) return
    downloadRunning = true
    forgetFailure()
    state.downloading = true
    state.error = ''
    state.state = 'downloading'
    state.percent = 0
    try {
      merge(await env.invoke<NativeUpdateStatus>('native_update_download'))
      if (state.available && state.state === 'ready') await act()
    } catch (e) {
      handedVersion = ''
      state.error = errorText(e)
      state.state = 'available'
      state.message = 'The update download failed. It will retry automatically.'
      showFailure(state.error || state.message)
    } finally {
      downloadRunning = false
      state.downloading = false
    }
  }

  function onProgress(payload: unknown): void {
    const p = (payload && typeof payload === 'object' ? payload : {}) as Record<string, unknown>
    if (isPresent(p.downloaded)) state.downloaded = Number(p.downloaded)
    if (isPresent(p.total)) state.total = Number(p.total)
    if (isPresent(p.percent)) state.percent = Number(p.percent)
    else if (state.total !== null && state.total > 0) state.percent = Math.min(100, Math.round((state.downloaded / state.total) * 100))
    if (state.state === 'available') state.state = 'downloading'
  }

  function onAnnouncement(detail: Record<string, unknown>): void {
    const own = platform()
    const platforms = detail.platforms
    let entry: unknown
    if (platforms && typeof platforms === 'object') entry = (platforms as Record<string, unknown>)[own]
    else if (detail.platform === own) entry = detail
    const raw = entry && typeof entry === 'object' ? (entry as Record<string, unknown>).version : undefined
    const version = isPresent(raw) ? String(raw) : ''
    if (version !== '' && version !== state.currentVersion && version !== (state.version ?? '')) void check(true)
  }

  function periodic(): void {
    env.timers.setTimeout(() => {
      schedule(0)
      periodic()
    }, PERIODIC_CHECK_MS)
  }

  function start(): void {
    if (started || !env.inShell()) return
    started = true
    env.listen('native-update-progress', (e) => onProgress(e.payload)).catch(() => {})
    env
      .listen('native-update-restarting', () => {
        state.state = 'installing'
        state.message = 'Restarting with the new version…'
      })
      .catch(() => {})
    schedule(FIRST_CHECK_DELAY_MS)
    env.doc.addEventListener('visibilitychange', () => {
      if (env.doc.visibilityState === 'visible') schedule(RETURN_CHECK_DELAY_MS)
    })
    env.win.addEventListener('online', () => schedule(RETURN_CHECK_DELAY_MS))
    periodic()
    env.win.addEventListener(NATIVE_VERSION_EVENT, (e) => onAnnouncement(eventDetail(e)))
  }

  return { state, start, check, dismissFailure: forgetFailure }
}

/** The page's one native-update state, for the update UI. */
export const nativeUpdateState = createNativeUpdateState()
let pageWatcher: NativeUpdateWatcher | undefined

/** Starts the page's native-update watcher; called once by the root component. */
export function startNativeUpdateWatcher(): void {
  pageWatcher ??= createNativeUpdateWatcher(pageEnv(), nativeUpdateState)
  pageWatcher.start()
}

/** Stops showing the page's update failure (its Dismiss button). */
export function dismissNativeUpdateFailure(): void {
  if (pageWatcher) pageWatcher.dismissFailure()
  else nativeUpdateState.failure = ''
}
