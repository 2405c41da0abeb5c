// The app updates page: what is published (the web asset pack and the native
// releases), and the broadcasts that tell the connected apps of this
// business to take it. The page is built anew on every visit, so its state
// lives here, made per visit, not in the store.
import { reactive } from 'vue'
import { SFSObject } from '../foundation/sfs/index'
import { MessageCode } from '../foundation/messageCodes'
import { readInt, readLong, readText } from '../foundation/records/wire'
import type { BusinessStore } from '../foundation/business/store'
import { sendRequest } from '../foundation/business/requestOutcome'

export interface AssetInfo {
  assetGeneration: number
  label: string
  shellApi: number
  minShellVersion: string
  manifestUrl: string
  businessCode: number
  broadcastAt: string
}

export function decodeAssetInfo(o: SFSObject): AssetInfo {
  return {
    assetGeneration: readLong(o, 'assetGeneration'),
    label: readText(o, 'label'),
    shellApi: readInt(o, 'shellApi'),
    minShellVersion: readText(o, 'minShellVersion'),
    manifestUrl: readText(o, 'manifestUrl'),
    businessCode: readInt(o, 'businessCode'),
    broadcastAt: readText(o, 'broadcastAt'),
  }
}

/** A reply's fields over what is known: fields the reply leaves out keep their values. */
export function mergeAssetInfo(known: AssetInfo | null, o: SFSObject): AssetInfo {
  const fresh = decodeAssetInfo(o)
  if (!known) return fresh
  const merged = { ...known }
  for (const key of Object.keys(fresh) as (keyof AssetInfo)[]) {
    if (o.containsKey(key)) (merged as Record<string, unknown>)[key] = fresh[key]
  }
  return merged
}

export const PLATFORMS = [
  { id: 'linux', label: 'Linux' },
  { id: 'windows', label: 'Windows' },
  { id: 'android', label: 'Android' },
] as const

export type PlatformId = (typeof PLATFORMS)[number]['id']

export interface NativeRelease {
  version: string
  publishedAt: string
}

export type NativeReleases = Partial<Record<PlatformId, NativeRelease>>

export function decodePlatforms(o: SFSObject | null): NativeReleases {
  const out: NativeReleases = {}
  if (!o) return out
  for (const { id } of PLATFORMS) {
    const entry = o.getSFSObject(id)
    if (entry) out[id] = { version: readText(entry, 'version'), publishedAt: readText(entry, 'publishedAt') }
  }
  return out
}

/** "Business " + the pack's business code, else the staff user's business, else "Common app". */
export function scopeLabel(assetBusinessCode: number, staffBusinessId: number): string {
  const id = assetBusinessCode !== 0 ? assetBusinessCode : staffBusinessId
  return id === 0 ? 'Common app' : `Business ${id}`
}

export function connectedApps(n: number): string {
  return `${n} connected app${n === 1 ? '' : 's'}`
}

/** The locale's date and time, or the text as it came when it is no time. */
export function timeText(raw: string, locale?: string): string {
  const t = Date.parse(raw)
  return Number.isNaN(t) ? raw : new Date(t).toLocaleString(locale)
}

export const orDash = (v: string | number | undefined | null): string => (v === undefined || v === null || v === '' ? '—' : String(v))

export const ASSET_READ_FAILED = 'Could not read the asset manifest.'
export const NATIVE_READ_FAILED = 'Could not read native release feeds.'
export const ASSET_BROADCAST_FAILED = 'Could not broadcast the asset update.'
export const NATIVE_BROADCAST_FAILED = 'Could not broadcast the native update.'

/** The server-side command that publishes a new pack; shown to the administrator as it is. */
export const PUBLISH_COMMAND = 'npx tsx peer/publish-assets.ts build/web --label "<version label>"'

export type UpdatesStore = Pick<BusinessStore, 'GLOBAL_REQUEST'>

export interface UpdatesAsk {
  confirm(message: string): boolean
}

export interface AppUpdatesState {
  asset: AssetInfo | null
  refreshing: boolean
  broadcastingAsset: boolean
  /** The platform being broadcast; "" when none. */
  broadcastingPlatform: PlatformId | ''
  platforms: NativeReleases
  nativeBroadcastAt: string
  error: string
  notice: string
  /** Recipients of the last asset broadcast; null until one happened. */
  lastRecipients: number | null
}

export interface TileState {
  id: PlatformId
  label: string
  version: string
  publishedAt: string
  buttonText: string
  disabled: boolean
}

export function tileStates(s: Pick<AppUpdatesState, 'platforms' | 'broadcastingPlatform'>): TileState[] {
  return PLATFORMS.map(({ id, label }) => {
    const release = s.platforms[id]
    const version = release?.version ?? ''
    return {
      id,
      label,
      version: version || 'Not published',
      publishedAt: release?.publishedAt ? timeText(release.publishedAt) : '',
      buttonText: s.broadcastingPlatform === id ? 'Broadcasting…' : `Update ${label}`,
      disabled: version === '' || s.broadcastingPlatform !== '',
    }
  })
}

/** The page's state and actions over the system store; `staffBusinessId` is the signed-in user's business. */
export function createAppUpdates(store: UpdatesStore, staffBusinessId: () => number, ask: UpdatesAsk) {
  const state = reactive<AppUpdatesState>({
    asset: null,
    refreshing: false,
    broadcastingAsset: false,
    broadcastingPlatform: '',
    platforms: {},
    nativeBroadcastAt: '',
    error: '',
    notice: '',
    lastRecipients: null,
  })

  const scope = () => scopeLabel(state.asset?.businessCode ?? 0, staffBusinessId())

  function send(code: number, body: SFSObject, ok: (reply: SFSObject) => void, fail: (text: string) => void): void {
    sendRequest(store, code, body, ok, fail)
  }

  function readAsset(): void {
    state.refreshing = true
    send(
      MessageCode.MESSAGE_ASSET_VERSION_GET,
      new SFSObject(),
      (reply) => {
        state.refreshing = false
        state.asset = decodeAssetInfo(reply)
      },
      (text) => {
        state.refreshing = false
        state.error = text || ASSET_READ_FAILED
      },
    )
  }

  function readNative(): void {
    send(
      MessageCode.MESSAGE_NATIVE_VERSION_GET,
      new SFSObject(),
      (reply) => {
        state.platforms = decodePlatforms(reply.getSFSObject('platforms'))
        state.nativeBroadcastAt = readText(reply, 'broadcastAt')
      },
      (text) => {
        if (state.error === '') state.error = text || NATIVE_READ_FAILED
      },
    )
  }

  return {
    state,
    scope,
    mount(): void {
      readAsset()
      readNative()
    },
    refresh: readAsset,

    broadcastAsset(): boolean {
      const asset = state.asset
      if (!asset || state.broadcastingAsset) return false
      if (!ask.confirm(`Broadcast asset ${asset.label} to the apps connected to ${scope()}?`)) return false
      state.error = ''
      state.notice = ''
      state.broadcastingAsset = true
      send(
        MessageCode.MESSAGE_ASSET_VERSION_BROADCAST,
        new SFSObject(),
        (reply) => {
          state.broadcastingAsset = false
          state.asset = mergeAssetInfo(state.asset, reply)
          const n = readInt(reply, 'clients')
          state.lastRecipients = n
          state.notice = `Asset broadcast sent to ${connectedApps(n)}.`
        },
        (text) => {
          state.broadcastingAsset = false
          state.error = text || ASSET_BROADCAST_FAILED
        },
      )
      return true
    },

    broadcastNative(platform: PlatformId): boolean {
      const version = state.platforms[platform]?.version ?? ''
      if (version === '' || state.broadcastingPlatform !== '') return false
      if (!ask.confirm(`Broadcast ${platform} ${version} to the apps connected to ${scope()}?`)) return false
      state.error = ''
      state.notice = ''
      state.broadcastingPlatform = platform
      const body = new SFSObject()
      body.putUtfString('platform', platform)
      send(
        MessageCode.MESSAGE_NATIVE_VERSION_BROADCAST,
        body,
        (reply) => {
          state.broadcastingPlatform = ''
          if (reply.containsKey('platforms')) state.platforms = decodePlatforms(reply.getSFSObject('platforms'))
          state.nativeBroadcastAt = readText(reply, 'broadcastAt')
          state.notice = `${platform} update broadcast sent to ${connectedApps(readInt(reply, 'clients'))}.`
        },
        (text) => {
          state.broadcastingPlatform = ''
          state.error = text || NATIVE_BROADCAST_FAILED
        },
      )
      return true
    },
  }
}

export type AppUpdates = ReturnType<typeof createAppUpdates>
