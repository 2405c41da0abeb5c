// Keeps the web bundle current. In the shell: confirm the start, check a
// little later and whenever the page comes back, and apply a staged bundle
// at once (the page reloads onto it). In a browser: an announced new
// generation reloads the page, which then loads the new files.
import { pageEnv, eventDetail, type ShellEnv } from './env'

export const ASSET_VERSION_EVENT = 'tillro-asset-version'
export const ASSET_GENERATION_KEY = 'tillro.assetGeneration'
export const FIRST_CHECK_DELAY_MS = 1800

/** The fields of the shell's status record the watcher reads. */
export interface AssetStatus {
  updateAvailable?: boolean
  pendingGeneration?: number | null
}

export interface AssetWatcher {
  start(): void
  /** One check; dropped while another runs. Never rejects. */
  check(force: boolean): Promise<void>
  /** Handles the detail of a "tillro-asset-version" event. */
  announce(detail: Record<string, unknown>): Promise<void>
}

function positiveGeneration(v: unknown): number {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN
  return Number.isFinite(n) && n > 0 ? n : 0
}

export function createAssetWatcher(env: ShellEnv): AssetWatcher {
  let started = false
  let applying = false
  let checking = false

  async function check(force: boolean): Promise<void> {
    if (!env.inShell() || checking) return
    checking = true
    try {
      const result = await env.invoke<AssetStatus>('asset_check', { force })
      if (!result?.updateAvailable || !result.pendingGeneration || applying) return
      const status = await env.invoke<AssetStatus>('asset_status')
      if (!status?.pendingGeneration) return
      applying = true
      try {
        await env.invoke('asset_apply')
      } catch {
        applying = false
        return
      }
      env.reload()
    } catch {
      // The next trigger (visibility, online, announcement) tries again.
    } finally {
      checking = false
    }
  }

  function storedGeneration(): number {
    const text = env.storage.get(ASSET_GENERATION_KEY)
    if (text === null || !/^\d+$/.test(text.trim())) return 0
    return positiveGeneration(text)
  }

  async function announce(detail: Record<string, unknown>): Promise<void> {
    const generation = positiveGeneration(detail.assetGeneration)
    if (generation === 0) return
    const broadcast = detail.reason === 'broadcast'
    if (env.inShell()) return check(broadcast)
    const stored = storedGeneration()
    if (broadcast) {
      env.storage.set(ASSET_GENERATION_KEY, String(generation))
      if (generation !== stored) env.reload()
    } else if (stored === 0) {
      env.storage.set(ASSET_GENERATION_KEY, String(generation))
    }
  }

  function start(): void {
    if (started) return
    started = true
    env.win.addEventListener(ASSET_VERSION_EVENT, (e) => void announce(eventDetail(e)))
    if (!env.inShell()) return
    env.invoke('asset_ready').then(
      () => env.timers.setTimeout(() => void check(false), FIRST_CHECK_DELAY_MS),
      () => {},
    )
    env.doc.addEventListener('visibilitychange', () => {
      if (env.doc.visibilityState === 'visible') void check(false)
    })
    env.win.addEventListener('online', () => void check(false))
  }

  return { start, check, announce }
}

let pageWatcher: AssetWatcher | undefined

/** Starts the page's asset watcher; called once by the root component. */
export function startAssetWatcher(): void {
  pageWatcher ??= createAssetWatcher(pageEnv())
  pageWatcher.start()
}
