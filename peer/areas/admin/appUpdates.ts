// What is published for the apps (the web asset pack of the feed that the
// stand-in serves, the Linux release of its release feed and a seeded
// Android entry) and the broadcasts that push it to the company's open
// pages. Reading needs a session that may open business 0; broadcasting a
// level 1 user.
import { SFSObject } from '../../../web/foundation/sfs/index'
import type { DemoCompany } from '../../company'
import { ReplyError, type Handler, type RequestContext } from '../../messageService'
import type { SessionTable } from '../../sessions'
import { BUSINESS_UNAVAILABLE, requireSession } from '../../handshake'
import { StaffLevel } from '../../../web/foundation/records/foundation'
import { ASSET_FEED_DIR, readManifest, type AssetManifest } from '../../assets'
import { RELEASES_DIR, readPublished } from '../../releases'
import { assetVersionMessage, nativeVersionMessage, platformsSfs, type NativePlatforms, type NativeRelease } from '../../announcements'
import { companyLive } from './liveSessions'

export const NO_ASSET_PUBLISHED = 'No asset pack is published yet.'
export const FEED_UNREADABLE = 'The published feed could not be read.'
export const BROADCAST_ADMIN_ONLY = 'Only a super user may broadcast updates.'
export const UNKNOWN_PLATFORM = 'Choose the platform: linux, windows or android.'
export const PLATFORM_NOT_PUBLISHED = 'No release is published for that platform.'

/** The Android build the stand-in offers; no Android tooling is here, so it is seeded. */
export const SEEDED_ANDROID: NativeRelease = { version: '2.4.0', publishedAt: '2026-11-30T07:00:00Z' }

export interface AppUpdatesState {
  assetDir: string
  releasesDir: string
  /** The origin the feeds are served from, for the manifest's address. */
  origin: () => string
  android: NativeRelease | null
  assetBroadcastAt: string
  nativeBroadcastAt: string
}

export function newAppUpdatesState(origin: () => string): AppUpdatesState {
  return { assetDir: ASSET_FEED_DIR, releasesDir: RELEASES_DIR, origin, android: { ...SEEDED_ANDROID }, assetBroadcastAt: '', nativeBroadcastAt: '' }
}

function manifestOf(state: AppUpdatesState): AssetManifest {
  let m: AssetManifest | null
  try {
    m = readManifest(state.assetDir)
  } catch {
    throw new ReplyError(FEED_UNREADABLE)
  }
  if (!m) throw new ReplyError(NO_ASSET_PUBLISHED)
  return m
}

function assetReply(state: AppUpdatesState, m: AssetManifest): SFSObject {
  const reply = new SFSObject()
  reply.putLong('assetGeneration', m.assetGeneration)
  reply.putUtfString('label', m.label)
  reply.putInt('shellApi', m.shellApi)
  reply.putUtfString('minShellVersion', '')
  reply.putUtfString('manifestUrl', `${state.origin()}/app-assets/manifest.json`)
  // The stand-in's pack is the same for every business of the company.
  reply.putInt('businessCode', 0)
  if (state.assetBroadcastAt !== '') reply.putUtfString('broadcastAt', state.assetBroadcastAt)
  return reply
}

export function publishedPlatforms(state: AppUpdatesState): NativePlatforms {
  const out: NativePlatforms = {}
  let linux
  try {
    linux = readPublished(state.releasesDir)
  } catch {
    throw new ReplyError(FEED_UNREADABLE)
  }
  if (linux) out.linux = { version: linux.version, publishedAt: linux.pub_date }
  if (state.android) out.android = { ...state.android }
  return out
}

function nativeReply(state: AppUpdatesState, platforms: NativePlatforms): SFSObject {
  const reply = new SFSObject()
  reply.putSFSObject('platforms', platformsSfs(platforms))
  reply.putUtfString('broadcastAt', state.nativeBroadcastAt)
  return reply
}

export function appUpdateHandlers(company: DemoCompany, sessions: SessionTable, state: AppUpdatesState, now: () => number): Record<'assetGet' | 'assetBroadcast' | 'nativeGet' | 'nativeBroadcast', Handler> {
  const reader = (ctx: RequestContext) => {
    const { user } = requireSession(company, sessions, ctx)
    if (ctx.businessId !== 0) throw new ReplyError(BUSINESS_UNAVAILABLE)
    return user
  }
  const broadcaster = (ctx: RequestContext) => {
    if (reader(ctx).level !== StaffLevel.SUPER_USER) throw new ReplyError(BROADCAST_ADMIN_ONLY)
  }
  /** Sends to every open page of the company; returns how many. */
  const toCompany = (message: SFSObject): number => {
    const live = companyLive(company, sessions)
    for (const { conn } of live) conn.send(message)
    return live.length
  }

  return {
    assetGet: (_req, ctx) => {
      reader(ctx)
      return assetReply(state, manifestOf(state))
    },
    assetBroadcast: (_req, ctx) => {
      broadcaster(ctx)
      const m = manifestOf(state)
      const clients = toCompany(assetVersionMessage(m.assetGeneration, 'broadcast'))
      state.assetBroadcastAt = new Date(now()).toISOString()
      const reply = assetReply(state, m)
      reply.putInt('clients', clients)
      return reply
    },
    nativeGet: (_req, ctx) => {
      reader(ctx)
      return nativeReply(state, publishedPlatforms(state))
    },
    nativeBroadcast: (req, ctx) => {
      broadcaster(ctx)
      const platform = req.getUtfString('platform') ?? ''
      if (platform !== 'linux' && platform !== 'windows' && platform !== 'android') throw new ReplyError(UNKNOWN_PLATFORM)
      const platforms = publishedPlatforms(state)
      const release = platforms[platform]
      if (!release) throw new ReplyError(PLATFORM_NOT_PUBLISHED)
      // Only the chosen platform is announced: the others' apps are not asked to update.
      const clients = toCompany(nativeVersionMessage({ [platform]: release }))
      state.nativeBroadcastAt = new Date(now()).toISOString()
      const reply = nativeReply(state, platforms)
      reply.putInt('clients', clients)
      return reply
    },
  }
}
