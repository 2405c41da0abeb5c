// The stand-in's web-bundle feed: /app-assets/manifest.json (the signed
// manifest's exact bytes), /app-assets/manifest.json.sig (its raw 64-byte
// Ed25519 signature) and the bundles under /app-assets/bundles/. Bundles are
// published from a web build by publishAssets (publish-assets.ts is its
// command line); the feed serves whatever the feed folder holds.
import { createHash, createPrivateKey, createPublicKey, sign, type KeyObject } from 'node:crypto'
import { existsSync, lstatSync, mkdirSync, readdirSync, readFileSync, renameSync, statSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import type { ServerResponse } from 'node:http'
import type { RouteRegistry } from './routes'
import { LOCAL_DIR, localPort } from './tls'
import { makeZip, type ZipFile } from './zip'

/** Where the feed lives by default (never committed). */
export const ASSET_FEED_DIR = join(LOCAL_DIR, 'app-assets')
/** The local profile's bundle signing key, made at set-up. */
export const BUNDLE_KEY = join(LOCAL_DIR, 'bundle-key.pem')
/** The shell API level the published bundles need. */
export const SHELL_API = 1

export interface AssetManifest {
  assetGeneration: number
  label: string
  shellApi: number
  url: string
  sha256: string
  size: number
}

const BUNDLE_NAME = /^[0-9]+\.zip$/

function notFound(res: ServerResponse): void {
  res.writeHead(404, { 'content-type': 'text/plain; charset=utf-8' })
  res.end('not found\n')
}

function sendFile(res: ServerResponse, file: string, type: string): void {
  let body: Buffer
  try {
    if (!lstatSync(file).isFile()) return notFound(res)
    body = readFileSync(file)
  } catch {
    return notFound(res)
  }
  res.writeHead(200, { 'content-type': type, 'cache-control': 'no-store', 'content-length': body.length })
  res.end(body)
}

/** Serves the feed folder `dir` under /app-assets/. */
export function installAssetFeed(routes: RouteRegistry, dir: string = ASSET_FEED_DIR): void {
  routes.add('GET', '/app-assets/', (_req, res, path) => {
    const rest = path.slice('/app-assets/'.length)
    if (rest === 'manifest.json') return sendFile(res, join(dir, 'manifest.json'), 'application/json')
    if (rest === 'manifest.json.sig') return sendFile(res, join(dir, 'manifest.json.sig'), 'application/octet-stream')
    // Only plain bundle names: nothing else of the folder, no climbing out.
    const name = rest.startsWith('bundles/') ? rest.slice('bundles/'.length) : ''
    if (!BUNDLE_NAME.test(name)) return notFound(res)
    sendFile(res, join(dir, 'bundles', name), 'application/zip')
  })
}

export interface PublishAssetsOptions {
  /** The feed folder; ASSET_FEED_DIR by default. */
  feedDir?: string
  /** Host and port that bundle URLs name; the local profile's by default. */
  host?: string
  /** PEM file of the Ed25519 private key; the local profile's by default. */
  key?: string
  /** Shown to the user; "Web <generation>" by default. */
  label?: string
}

export interface Published {
  manifest: AssetManifest
  /** The manifest's exact bytes, as served. */
  manifestBytes: Buffer
  bundleFile: string
}

function fail(message: string): never {
  throw new Error(`publish-assets: ${message}`)
}

/** Every regular file under `root`, sorted, with "/"-separated relative names. */
function collectFiles(root: string): ZipFile[] {
  const files: ZipFile[] = []
  const walk = (dir: string, prefix: string) => {
    let names: string[]
    try {
      names = readdirSync(dir).sort()
    } catch (e) {
      fail(`cannot read folder ${dir}: ${(e as Error).message}`)
    }
    for (const name of names) {
      const full = join(dir, name)
      const rel = prefix + name
      let st
      try {
        st = lstatSync(full)
      } catch (e) {
        fail(`cannot read ${full}: ${(e as Error).message}`)
      }
      if (st.isDirectory()) walk(full, rel + '/')
      else if (st.isFile()) {
        try {
          files.push({ name: rel, data: readFileSync(full) })
        } catch (e) {
          fail(`cannot read ${full}: ${(e as Error).message}`)
        }
      } else fail(`${full} is not a regular file or folder; a bundle holds regular files only`)
    }
  }
  walk(root, '')
  return files
}

function loadKey(file: string): KeyObject {
  let key: KeyObject
  try {
    key = createPrivateKey(readFileSync(file))
  } catch (e) {
    fail(`cannot read the signing key ${file}: ${(e as Error).message}`)
  }
  if (key.asymmetricKeyType !== 'ed25519') fail(`${file} is not an Ed25519 private key`)
  return key
}

/** The feed's published manifest; null when none is published, an error when it is unreadable. */
export function readManifest(feedDir: string = ASSET_FEED_DIR): AssetManifest | null {
  const file = join(feedDir, 'manifest.json')
  if (!existsSync(file)) return null
  const m = JSON.parse(readFileSync(file, 'utf8')) as Partial<AssetManifest>
  if (typeof m.assetGeneration !== 'number' || !Number.isSafeInteger(m.assetGeneration) || m.assetGeneration < 0) throw new Error(`${file} has no asset generation`)
  return { assetGeneration: m.assetGeneration, label: String(m.label ?? ''), shellApi: Number(m.shellApi ?? 0), url: String(m.url ?? ''), sha256: String(m.sha256 ?? ''), size: Number(m.size ?? 0) }
}

/** The generation of the manifest already in the feed, 0 when there is none. */
function currentGeneration(feedDir: string): number {
  const file = join(feedDir, 'manifest.json')
  if (!existsSync(file)) return 0
  try {
    const g = (JSON.parse(readFileSync(file, 'utf8')) as Partial<AssetManifest>).assetGeneration
    if (typeof g === 'number' && Number.isSafeInteger(g) && g >= 0) return g
  } catch {
    // reported below
  }
  fail(`the feed's manifest ${file} is unreadable; fix or remove it before publishing`)
}

function writeAtomic(file: string, data: Buffer): void {
  const tmp = `${file}.tmp`
  writeFileSync(tmp, data)
  renameSync(tmp, file)
}

/** Base64 of the raw 32-byte public key, as the shell is built with it. */
export function publicKeyBase64(privateKeyPem: string | Buffer): string {
  const jwk = createPublicKey(createPrivateKey(privateKeyPem)).export({ format: 'jwk' })
  return Buffer.from(jwk.x as string, 'base64url').toString('base64')
}

/**
 * Zips the web build in `webDir` into the next generation's bundle, writes
 * the manifest with its SHA-256 and size, and signs the manifest's exact
 * bytes. Every input is checked before anything is written, so a refused
 * publication leaves the feed as it was.
 */
export function publishAssets(webDir: string, options: PublishAssetsOptions = {}): Published {
  const feedDir = options.feedDir ?? ASSET_FEED_DIR
  const host = options.host ?? `127.0.0.1:${localPort()}`
  let st
  try {
    st = statSync(webDir)
  } catch (e) {
    fail(`cannot read the web build folder ${webDir}: ${(e as Error).message}`)
  }
  if (!st.isDirectory()) fail(`${webDir} is not a folder`)
  const files = collectFiles(webDir)
  if (!files.some((f) => f.name === 'index.html')) fail(`${webDir} has no index.html at its top; nothing published`)
  const key = loadKey(options.key ?? BUNDLE_KEY)
  const generation = currentGeneration(feedDir) + 1

  const zip = makeZip(files)
  const manifest: AssetManifest = {
    assetGeneration: generation,
    label: options.label ?? `Web ${generation}`,
    shellApi: SHELL_API,
    url: `https://${host}/app-assets/bundles/${generation}.zip`,
    sha256: createHash('sha256').update(zip).digest('hex'),
    size: zip.length,
  }
  const manifestBytes = Buffer.from(JSON.stringify(manifest), 'utf8')
  const signature = sign(null, manifestBytes, key)

  // The bundle first: a manifest is never served before the bundle it names.
  mkdirSync(join(feedDir, 'bundles'), { recursive: true })
  const bundleFile = join(feedDir, 'bundles', `${generation}.zip`)
  writeAtomic(bundleFile, zip)
  writeAtomic(join(feedDir, 'manifest.json.sig'), signature)
  writeAtomic(join(feedDir, 'manifest.json'), manifestBytes)
  return { manifest, manifestBytes, bundleFile }
}
