// Announcements the service pushes to every open page: a new web bundle
// (`MESSAGE_ASSET_VERSION`) and new native releases (`MESSAGE_NATIVE_VERSION`).
// Tests and the stand-in's console send them through the message service.
import { SFSObject } from '../web/foundation/sfs/index'
import { MessageCode } from '../web/foundation/messageCodes'
import type { MessageService } from './messageService'

export interface NativeRelease {
  version: string
  /** ISO 8601 time of publication. */
  publishedAt: string
}

/** The announcement of web-bundle generation `assetGeneration`; "broadcast" is an administrator's push. */
export function assetVersionMessage(assetGeneration: number, reason: string): SFSObject {
  if (!Number.isSafeInteger(assetGeneration) || assetGeneration < 0) throw new Error(`invalid asset generation: ${assetGeneration}`)
  const m = new SFSObject()
  m.putInt('c', MessageCode.MESSAGE_ASSET_VERSION)
  m.putLong('assetGeneration', assetGeneration)
  m.putUtfString('reason', reason)
  return m
}

export type NativePlatforms = Partial<Record<'linux' | 'windows' | 'android', NativeRelease>>

/** The platforms object of the native announcements and replies. */
export function platformsSfs(platforms: NativePlatforms): SFSObject {
  const all = new SFSObject()
  for (const [platform, release] of Object.entries(platforms)) {
    if (!release) continue
    const entry = new SFSObject()
    entry.putUtfString('version', release.version)
    entry.putUtfString('publishedAt', release.publishedAt)
    all.putSFSObject(platform, entry)
  }
  return all
}

/** The announcement of the latest native release per platform ("linux", "windows", "android"). */
export function nativeVersionMessage(platforms: NativePlatforms): SFSObject {
  const m = new SFSObject()
  m.putInt('c', MessageCode.MESSAGE_NATIVE_VERSION)
  m.putSFSObject('platforms', platformsSfs(platforms))
  return m
}

/** Announces web-bundle generation `assetGeneration` to every open page. */
export function pushAssetVersion(messages: MessageService, assetGeneration: number, reason: string): number {
  return messages.push(assetVersionMessage(assetGeneration, reason))
}

/** Announces the latest native release per platform to every open page. */
export function pushNativeVersion(messages: MessageService, platforms: NativePlatforms): number {
  return messages.push(nativeVersionMessage(platforms))
}

/**
 * One console line: "asset-version <generation> [reason]" or
 * "native-version <platform> <version>". Returns what was done, for the log.
 */
export function runControlLine(messages: MessageService, line: string, now: () => Date = () => new Date()): string {
  const [cmd, ...rest] = line.trim().split(/\s+/)
  if (cmd === 'asset-version') {
    const generation = Number(rest[0])
    const reason = rest[1] ?? 'broadcast'
    const n = pushAssetVersion(messages, generation, reason)
    return `pushed asset version ${generation} (${reason}) to ${n} socket(s)`
  }
  if (cmd === 'native-version') {
    const [platform, version] = rest
    if (platform !== 'linux' && platform !== 'windows' && platform !== 'android') throw new Error(`unknown platform: ${platform ?? ''}`)
    if (!version) throw new Error('native-version needs a version')
    const n = pushNativeVersion(messages, { [platform]: { version, publishedAt: now().toISOString() } })
    return `pushed native version ${platform} ${version} to ${n} socket(s)`
  }
  throw new Error(`unknown control command: ${cmd ?? ''}`)
}
