// The browser's "install as an app" card: when it may show, when it shows,
// and what its buttons do. The desktop shell never shows it.
import { reactive } from 'vue'
import { INSTALL_AVAILABLE_EVENT } from '../boot/installPromptCapture'
import type { SafeStorage } from '../boot/storage'
import type { EventSource, Timers } from './env'

export const DISMISS_FOR_MS = 604_800_000
export const SHOW_DELAY_MS = { default: 1200, prompt: 800, capturedBeforeMount: 900, ios: 1600, chromium: 4000 } as const

interface BeforeInstallPromptEvent extends Event {
  prompt(): Promise<void>
  userChoice: Promise<{ outcome: string }>
}

export interface InstallPromptEnv {
  inShell: boolean
  secureContext: boolean
  inFrame: boolean
  isWebDevice: boolean
  userAgent: string
  platform: string
  maxTouchPoints: number
  /** Display mode "standalone" or the browser's standalone flag. */
  runningInstalled(): boolean
  pathname(): string
  win: EventSource & { __veltoInstallPrompt?: Event | null }
  storage: SafeStorage
  timers: Timers
  slug: string
}

export interface InstallPromptState {
  armed: boolean
  visible: boolean
  ios: boolean
  showSteps: boolean
  hasPrompt: boolean
  opening: boolean
}

export const installedKey = (slug: string) => `${slug}-pwa-installed`
export const dismissedKey = (slug: string) => `${slug}-install-prompt-dismissed-until`

export function isIos(userAgent: string, platform: string, maxTouchPoints: number): boolean {
  return /iPhone|iPad|iPod/.test(userAgent) || (platform === 'MacIntel' && maxTouchPoints > 1)
}

export function isChromiumFamily(userAgent: string, ios: boolean): boolean {
  return !ios && /chrome|crios|edg|opr|brave|samsungbrowser/i.test(userAgent)
}

export function createInstallPrompt(env: InstallPromptEnv) {
  const state: InstallPromptState = reactive({ armed: false, visible: false, ios: false, showSteps: false, hasPrompt: false, opening: false })
  let captured: BeforeInstallPromptEvent | null = null
  let showTimer: unknown = null
  const removers: (() => void)[] = []

  const on = (type: string, fn: (e: Event) => void) => {
    env.win.addEventListener(type, fn)
    removers.push(() => env.win.removeEventListener(type, fn))
  }

  function mayArm(): boolean {
    if (env.inShell || !env.secureContext || env.inFrame || !env.isWebDevice) return false
    if (env.runningInstalled()) return false
    if (env.storage.get(installedKey(env.slug)) === '1') return false
    const until = Number(env.storage.get(dismissedKey(env.slug)) ?? '0')
    return !(Number.isFinite(until) && until > env.timers.now())
  }

  function show(delay: number = SHOW_DELAY_MS.default): void {
    if (showTimer !== null) env.timers.clearTimeout(showTimer)
    showTimer = env.timers.setTimeout(() => {
      showTimer = null
      if (env.pathname().endsWith('/auth')) return
      if (!state.armed || state.visible || env.runningInstalled()) return
      state.visible = true
    }, delay)
  }

  function take(prompt: Event | null | undefined): boolean {
    if (!prompt) return false
    captured = prompt as BeforeInstallPromptEvent
    state.hasPrompt = true
    state.showSteps = false
    return true
  }

  function stop(): void {
    while (removers.length) removers.pop()!()
    if (showTimer !== null) env.timers.clearTimeout(showTimer)
    showTimer = null
  }

  function markInstalled(): void {
    env.storage.set(installedKey(env.slug), '1')
    state.visible = false
    state.armed = false
    stop()
  }

  function dismiss(): void {
    env.storage.set(dismissedKey(env.slug), String(env.timers.now() + DISMISS_FOR_MS))
    state.visible = false
  }

  function mount(): void {
    if (!mayArm()) return
    state.armed = true
    state.ios = isIos(env.userAgent, env.platform, env.maxTouchPoints)
    on('beforeinstallprompt', (e) => {
      e.preventDefault()
      env.win.__veltoInstallPrompt = e
      take(e)
      show(SHOW_DELAY_MS.prompt)
    })
    on(INSTALL_AVAILABLE_EVENT, () => {
      if (take(env.win.__veltoInstallPrompt)) show(SHOW_DELAY_MS.prompt)
    })
    on('appinstalled', () => markInstalled())
    if (take(env.win.__veltoInstallPrompt)) show(SHOW_DELAY_MS.capturedBeforeMount)
    else if (state.ios) {
      state.showSteps = true
      show(SHOW_DELAY_MS.ios)
    } else if (isChromiumFamily(env.userAgent, state.ios)) {
      env.timers.setTimeout(() => {
        if (!state.hasPrompt) show(0)
      }, SHOW_DELAY_MS.chromium)
    }
  }

  async function install(): Promise<void> {
    if (!captured) {
      state.showSteps = !state.showSteps
      return
    }
    const prompt = captured
    state.opening = true
    try {
      await prompt.prompt()
      const choice = await prompt.userChoice
      if (choice?.outcome === 'accepted') markInstalled()
      else dismiss()
    } catch {
      state.showSteps = true
    } finally {
      captured = null
      state.hasPrompt = false
      env.win.__veltoInstallPrompt = null
      state.opening = false
    }
  }

  return { state, mount, stop, install, dismiss }
}

export type InstallPromptController = ReturnType<typeof createInstallPrompt>
