import { resolveBusinessCode, type PageLocation, type StorageLike } from './businessCode'

/**
 * The service host is fixed when the web client is built: Vite puts the
 * environment variable VITE_SERVICE_HOST into the bundle (the local profile
 * sets it to the stand-in, e.g. "127.0.0.1:47443"); a build without it talks
 * to the vendor's host. A value with its own scheme (wss:// or ws://) is
 * taken as the whole origin.
 */
export const SERVICE_HOST: string =
  (import.meta as { env?: Record<string, string | undefined> }).env?.VITE_SERVICE_HOST ?? 'api.tillro.africa'

export interface SocketBuildSettings {
  /** Socket origin, e.g. "wss://api.tillro.africa"; empty to fall back to the tenant or the page. */
  origin: string
  /** Path used when no business code selects one. */
  path: string
  /** "1" when the business code selects the path. */
  multiBusiness: string
}

export interface TenantSocketSettings {
  slug?: string
  wsUrl?: string
  wsPath?: string
}

export function socketOrigin(host: string): string {
  const h = host.trim()
  if (h === '') return ''
  return /^wss?:\/\//i.test(h) ? h : `wss://${h}`
}

export const shippedSocketSettings: SocketBuildSettings = {
  origin: socketOrigin(SERVICE_HOST),
  path: '/wss/',
  multiBusiness: '1',
}

export const shippedTenantSocket: TenantSocketSettings = { slug: 'tillro', wsPath: '/wss/' }

const trimSlashes = (s: string) => s.replace(/\/+$/, '')

/** Where the one socket of this page connects. */
export function resolveSocketUrl(opts: {
  build: SocketBuildSettings
  tenant: TenantSocketSettings
  location: PageLocation | null
  storage: StorageLike | null
}): string {
  const { build, tenant, location } = opts
  let origin = build.origin || tenant.wsUrl || ''
  if (!origin && location) origin = `${location.protocol === 'https:' ? 'wss:' : 'ws:'}//${location.host}`
  origin = trimSlashes(origin)
  if (build.multiBusiness === '1' || tenant.slug === 'tillro') {
    const code = resolveBusinessCode(location, opts.storage)
    if (code) return `${origin}/${code}/wss`
  }
  return origin + (build.path || tenant.wsPath || '/wss/')
}
