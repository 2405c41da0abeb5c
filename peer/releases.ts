// The stand-in's release feed: /app-releases/latest.json names the newest
// published shell release, and /app-releases/<file> serves that one file.
// A release is published by signing its file with the local minisign key
// (publish-release.ts); the feed is built from what publishing recorded.
import { execFileSync } from 'node:child_process'
import { copyFileSync, createReadStream, existsSync, mkdirSync, readFileSync, renameSync, rmSync, statSync, writeFileSync } from 'node:fs'
import { basename, join } from 'node:path'
import type { ServerResponse } from 'node:http'
import type { RouteRegistry } from './routes'
import { LOCAL_DIR } from './tls'

/** Where published releases live by default (never committed). */
export const RELEASES_DIR = join(LOCAL_DIR, 'releases')
/** The release key of the local profile, made at set-up. */
export const RELEASE_KEY = join(LOCAL_DIR, 'release-key.sec')

/** The platform entry the shell reads: 64-bit x86 Linux, as an AppImage. */
export const PLATFORM_KEY = 'linux-x86_64'

/** What publishing records in release.json. */
export interface PublishedRelease {
  version: string
  notes: string | null
  pub_date: string
  file: string
  /** Base64 of the minisign signature file's text. */
  signature: string
}

const SEMVER =
  /^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(?:-((?:0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*)(?:\.(?:0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*))*))?(?:\+([0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*))?$/
/** File names the feed will serve: no folders, no hidden files. */
const SAFE_FILE = /^[A-Za-z0-9_][A-Za-z0-9._+-]*$/

export function isSemver(text: string): boolean {
  return SEMVER.test(text)
}

/** RFC 3339 in UTC with whole seconds, e.g. 2026-03-04T09:05:00Z. */
export function rfc3339(date: Date): string {
  return date.toISOString().replace(/\.\d{3}Z$/, 'Z')
}

export interface PublishOptions {
  version: string
  notes?: string | null
  /** Folder of published releases. */
  dir?: string
  /** minisign secret key file (no password). */
  key?: string
  /** The name the file is served under; the source file's name by default. */
  name?: string
  /** Sign in the legacy form (the signature covers the file itself, not its hash). */
  legacy?: boolean
  now?: Date
}

/** Copies `file` into the releases folder, signs it there and records it as the latest release. */
export function publishRelease(file: string, options: PublishOptions): PublishedRelease {
  const dir = options.dir ?? RELEASES_DIR
  const key = options.key ?? RELEASE_KEY
  const name = options.name ?? basename(file)
  if (!isSemver(options.version)) throw new Error(`not a semantic version: ${options.version}`)
  if (!SAFE_FILE.test(name) || name.endsWith('.minisig') || name === 'release.json') {
    throw new Error(`unsuitable release file name: ${name}`)
  }
  if (!statSync(file).isFile()) throw new Error(`not a file: ${file}`)
  mkdirSync(dir, { recursive: true })
  const target = join(dir, name)
  copyFileSync(file, target)
  const now = options.now ?? new Date()
  const sigFile = `${target}.minisig`
  const args = ['-S', '-s', key, '-m', target, '-x', sigFile, '-t', `timestamp:${Math.floor(now.getTime() / 1000)}\tfile:${name}\tversion:${options.version}`]
  if (options.legacy) args.splice(1, 0, '-l')
  // The file is signed by the system's minisign; arguments go straight to it, never through a shell.
  execFileSync('minisign', args, { stdio: ['ignore', 'ignore', 'pipe'] })
  const release: PublishedRelease = {
    version: options.version,
    notes: options.notes ?? null,
    pub_date: rfc3339(now),
    file: name,
    signature: readFileSync(sigFile).toString('base64'),
  }
  const tmp = join(dir, '.release.json.tmp')
  writeFileSync(tmp, JSON.stringify(release, null, 2) + '\n')
  renameSync(tmp, join(dir, 'release.json'))
  return release
}

export function readPublished(dir: string = RELEASES_DIR): PublishedRelease | null {
  const path = join(dir, 'release.json')
  if (!existsSync(path)) return null
  const r = JSON.parse(readFileSync(path, 'utf8')) as PublishedRelease
  if (!isSemver(r.version) || !SAFE_FILE.test(r.file)) throw new Error(`invalid ${path}`)
  return r
}

/** The feed document for the published release, with its download under `baseUrl`. */
export function feedFor(release: PublishedRelease, baseUrl: string): Record<string, unknown> {
  const entry = { url: `${baseUrl}/app-releases/${encodeURIComponent(release.file)}`, signature: release.signature }
  const feed: Record<string, unknown> = { version: release.version }
  if (release.notes !== null) feed.notes = release.notes
  feed.pub_date = release.pub_date
  feed.platforms = { [PLATFORM_KEY]: entry }
  return feed
}

function notFound(res: ServerResponse, text: string): void {
  res.writeHead(404, { 'content-type': 'text/plain; charset=utf-8', 'cache-control': 'no-store' })
  res.end(`${text}\n`)
}

export interface ReleaseFeedOptions {
  /** https://host:port of the peer, the base of download addresses. */
  baseUrl: string
  dir?: string
}

/** Serves the feed and the published file on the peer's routes. */
export function installReleaseFeed(routes: RouteRegistry, options: ReleaseFeedOptions): void {
  const dir = options.dir ?? RELEASES_DIR
  routes.add('GET', '/app-releases/', (_req, res, path) => {
    const release = readPublished(dir)
    if (path === '/app-releases/latest.json') {
      if (!release) return notFound(res, 'no release published')
      const body = JSON.stringify(feedFor(release, options.baseUrl))
      res.writeHead(200, {
        'content-type': 'application/json',
        'cache-control': 'no-store',
        'content-length': Buffer.byteLength(body),
      })
      res.end(body)
      return
    }
    // Only the file that the current release names is served.
    let name: string
    try {
      name = decodeURIComponent(path.slice('/app-releases/'.length))
    } catch {
      return notFound(res, 'not found')
    }
    if (!release || name !== release.file) return notFound(res, 'not found')
    const file = join(dir, release.file)
    const size = statSync(file).size
    res.writeHead(200, {
      'content-type': 'application/octet-stream',
      'cache-control': 'no-store',
      'content-length': size,
    })
    createReadStream(file).pipe(res)
  })
}

/**
 * A first release for a fresh local set-up: the running shell's own version,
 * so a shell started by `make run` finds itself up to date.
 */
export function seedRelease(version: string, dir: string = RELEASES_DIR, key: string = RELEASE_KEY): void {
  if (readPublished(dir) || !existsSync(key)) return
  mkdirSync(dir, { recursive: true })
  const placeholder = join(dir, '.seed')
  writeFileSync(placeholder, `Tillro ${version}: the stand-in's first release entry.\n`)
  try {
    publishRelease(placeholder, { version, dir, key, name: `Tillro_${version}_amd64.AppImage`, notes: null })
  } finally {
    rmSync(placeholder, { force: true })
  }
}
