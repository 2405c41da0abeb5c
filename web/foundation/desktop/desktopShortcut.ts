// The desktop entry offer of the Linux desktop shell: its state and the two
// shell calls behind it.
import { reactive } from 'vue'
import { errorText } from './bridge'
import type { ShellEnv } from './env'
import { isLinuxDesktopShell } from './userAgent'

export interface DesktopShortcutStatus {
  supported: boolean
  installed: boolean
  appimagePath: string | null
  shortcutPath: string | null
  message: string
}

export interface DesktopShortcut {
  readonly state: DesktopShortcutStatus
  readonly applies: boolean
  refresh(): Promise<void>
  install(): Promise<void>
}

export function createDesktopShortcut(env: ShellEnv): DesktopShortcut {
  const state: DesktopShortcutStatus = reactive({ supported: false, installed: false, appimagePath: null, shortcutPath: null, message: '' })
  const applies = isLinuxDesktopShell(env.inShell(), env.userAgent())

  function copy(result: unknown): void {
    if (!result || typeof result !== 'object') return
    const r = result as Partial<DesktopShortcutStatus>
    state.supported = r.supported === true
    state.installed = r.installed === true
    state.appimagePath = r.appimagePath ?? null
    state.shortcutPath = r.shortcutPath ?? null
    state.message = r.message ?? ''
  }

  return {
    state,
    applies,
    async refresh() {
      if (!applies) return
      try {
        copy(await env.invoke('desktop_shortcut_status'))
      } catch {
        state.supported = false
        state.installed = false
      }
    },
    async install() {
      try {
        copy(await env.invoke('desktop_shortcut_install'))
      } catch (e) {
        state.message = errorText(e) || 'Could not install the shortcut.'
        throw e
      }
    },
  }
}
