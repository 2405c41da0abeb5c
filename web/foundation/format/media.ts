// Uploaded images as the client reaches them: the address a stored path is
// loaded from (or uploaded to), and the PUT. Their names and stored paths
// are uploadPaths.ts's.
import { BUSINESS_CODE_KEY } from '../comm/businessCode'
import { SERVICE_HOST } from '../comm/socketAddress'
import { uploadFileName, uploadStoredPath, type UploadPrefix } from './uploadPaths'

export interface MediaEnv {
  inDesktopShell: boolean
  /** Web storage holding the business code ("tillro.businessCode"). */
  storage: { getItem(key: string): string | null } | null
  /** The service's HTTPS origin, e.g. "https://api.tillro.africa". */
  serviceOrigin: string
}

/** The service's origin for HTTPS: the socket host with the scheme "https". */
export function serviceHttpsOrigin(host: string = SERVICE_HOST): string {
  const bare = host.trim().replace(/^[a-z][a-z0-9+.-]*:\/\//i, '').replace(/\/+$/, '')
  return bare === '' ? '' : `https://${bare}`
}

function browserStorage(): MediaEnv['storage'] {
  try {
    return globalThis.localStorage ?? null
  } catch {
    return null
  }
}

/** The shell's page bridge is present (the same test as the device slice's `isDesktopShell`). */
function hasShellBridge(): boolean {
  const w = (globalThis as unknown as { window?: Record<string, unknown> }).window
  return w !== undefined && w.__TILLRO_SHELL__ !== undefined && w.__TILLRO_SHELL__ !== null
}

export function browserMediaEnv(): MediaEnv {
  return { inDesktopShell: hasShellBridge(), storage: browserStorage(), serviceOrigin: serviceHttpsOrigin() }
}

const FULL_ADDRESS = /^(?:https?|data|blob):/i

/**
 * The address from which to load (or to which to upload) a stored path.
 * Full addresses and previews are never rewritten; in a browser a stored
 * path is loaded from the page's own host. Inside the desktop shell the page
 * is served locally, so stored paths go to the service, behind the business
 * code.
 */
export function resolveMediaUrl(path: string, env: MediaEnv = browserMediaEnv()): string {
  if (path === '') return ''
  if (FULL_ADDRESS.test(path)) return path
  if (!env.inDesktopShell) return path
  let code = ''
  try {
    code = (env.storage?.getItem(BUSINESS_CODE_KEY) ?? '').trim()
  } catch {
    code = ''
  }
  if (!/^\d{4}$/.test(code)) return path
  const rest = path.replace(/^\/+/, '')
  return rest.startsWith('uploads/') ? `${env.serviceOrigin}/${code}/${rest}` : `${env.serviceOrigin}/${code}/uploads/${rest}`
}

export type FetchLike = (url: string, init: { method: string; headers: Record<string, string>; body: Blob | Uint8Array }) => Promise<{ ok: boolean; status: number }>

/** The staff session token of web storage ("token"), or "". */
function storedToken(env: MediaEnv): string {
  try {
    return env.storage?.getItem('token') ?? ''
  } catch {
    return ''
  }
}

/**
 * Uploads a WebP image (already encoded by the caller) for a business and
 * gives back the stored path to save in the record. The staff session goes
 * along as a bearer token, so the service can check that the session may
 * work on that business. Any answer other than a success status is a failure.
 */
export async function uploadImage(opts: {
  businessId: number
  prefix: UploadPrefix | string
  image: Blob | Uint8Array
  env?: MediaEnv
  fetch?: FetchLike
  now?: number
  /** The session token; by default the stored one. */
  token?: string
}): Promise<string> {
  const env = opts.env ?? browserMediaEnv()
  const stored = uploadStoredPath(opts.businessId, uploadFileName(opts.prefix, opts.now))
  const url = resolveMediaUrl(stored, env)
  const send: FetchLike = opts.fetch ?? ((u, init) => globalThis.fetch(u, init as RequestInit))
  const token = opts.token ?? storedToken(env)
  const headers: Record<string, string> = { 'Content-Type': 'image/webp' }
  if (token !== '') headers.Authorization = `Bearer ${token}`
  const res = await send(url, { method: 'PUT', headers, body: opts.image })
  if (!res.ok) throw new Error(`upload failed: HTTP ${res.status}`)
  return stored
}
