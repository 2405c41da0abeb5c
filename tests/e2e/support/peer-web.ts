/**
 * The built web client against a stand-in service started for the test:
 *
 *   const peer = await startPeer()                          // free port
 *   const server = await startStaticServer({
 *     root: await webBuildDir(), policy: policyFor(peer), transform: hostSwapFor(peer),  // VITE_SERVICE_HOST = the peer
 *   })
 *   const chromium = await launchChromium({ args: trustPeerCertificate() })
 *
 * The shell's security policy names the local profile's service host; the
 * static server sends the same policy with that host swapped for the test
 * peer's. Chromium trusts the peer's certificate by the hash of its public
 * key alone (the loopback certificate made at set-up), never every
 * certificate.
 */
import { execFile } from 'node:child_process'
import { createHash, X509Certificate } from 'node:crypto'
import { mkdir, mkdtemp, readFile, readdir, rename, rm } from 'node:fs/promises'
import { existsSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { promisify } from 'node:util'
import { inject } from 'vitest'
import { REPO_ROOT, schemePolicy } from './static-server'
import { LOCAL_DIR } from '../../../peer/tls'

const run = promisify(execFile)

export interface PeerLike {
  host: string
  port: number
}

export const peerHost = (peer: PeerLike) => `${peer.host}:${peer.port}`

declare module 'vitest' {
  export interface ProvidedContext {
    /** Folder of the shared web build, made by the global set-up. */
    e2eWebBuild: string
  }
}

/** The service host the shared build is made with, swapped for each test's peer when it is served. */
export const PEER_HOST_MARK = 'e2e-peer.invalid:1'

const SHARED_BUILDS = join(REPO_ROOT, 'build/e2e-web')
const HOST_FILES = /\.(?:js|mjs|html|json|css|webmanifest)$/

/** Every file below `dir` (relative paths), sorted. */
async function filesBelow(dir: string, prefix = ''): Promise<string[]> {
  const out: string[] = []
  for (const e of (await readdir(join(dir, prefix), { withFileTypes: true })).sort((a, b) => a.name.localeCompare(b.name))) {
    const rel = prefix === '' ? e.name : `${prefix}/${e.name}`
    if (e.isDirectory()) out.push(...(await filesBelow(dir, rel)))
    else if (e.isFile()) out.push(rel)
  }
  return out
}

/** A digest of everything a web build is made from: the client's sources and the build's own settings. */
async function sourceDigest(): Promise<string> {
  const hash = createHash('sha256')
  for (const root of ['web']) {
    for (const rel of await filesBelow(join(REPO_ROOT, root))) {
      hash.update(`${root}/${rel}\0`)
      hash.update(await readFile(join(REPO_ROOT, root, rel)))
    }
  }
  for (const file of ['package-lock.json', 'tsconfig.json']) {
    try {
      hash.update(await readFile(join(REPO_ROOT, file)))
    } catch {
      // not every checkout has it
    }
  }
  return hash.digest('hex').slice(0, 24)
}

/**
 * One build of the web client for every test file of a run: made once per
 * state of the sources (with a mark for the service host), kept under
 * build/e2e-web/, and reused while the sources stay the same. A build is
 * written to a folder of its own and renamed into place, so a file that
 * finds it finds it whole.
 */
export async function sharedBuild(): Promise<string> {
  const digest = await sourceDigest()
  const dir = join(SHARED_BUILDS, digest)
  if (existsSync(join(dir, 'index.html'))) return dir
  await mkdir(SHARED_BUILDS, { recursive: true })
  const work = await mkdtemp(join(SHARED_BUILDS, 'building-'))
  const args = ['build', '--config', 'web/vite.config.ts', '--outDir', work, '--emptyOutDir', '--logLevel', 'error', '--bypass-lock']
  // The test runner's NODE_ENV ("test") would build Vue's development checks
  // in; the pages are tested as users load them.
  await run(join(REPO_ROOT, 'node_modules/.bin/vite'), args, {
    cwd: REPO_ROOT,
    env: { ...process.env, NODE_ENV: 'production', VITE_SERVICE_HOST: PEER_HOST_MARK, VITE_CONFIG_NATIVE_IGNORE_WARNING: 'true' },
  })
  try {
    await rename(work, dir)
  } catch (e) {
    // Another file built the same sources first: theirs serves as well.
    if (!existsSync(join(dir, 'index.html'))) throw e
    await rm(work, { recursive: true, force: true })
  }
  // Builds of older sources are not needed again.
  for (const old of await readdir(SHARED_BUILDS)) if (old !== digest && !old.startsWith('building-')) await rm(join(SHARED_BUILDS, old), { recursive: true, force: true })
  return dir
}

/**
 * The shared build of this run: made by the global set-up, which hands its
 * folder to every file, so no file digests the sources again.
 */
export async function webBuildDir(): Promise<string> {
  const provided = inject('e2eWebBuild')
  return provided && existsSync(join(provided, 'index.html')) ? provided : sharedBuild()
}

/**
 * A static-server transform that serves the shared build as a client of this
 * peer: the host mark in its text files becomes the peer's host (each test
 * file's peer listens on a port of its own), in memory, as files are asked for.
 */
export function hostSwapFor(peer: PeerLike): (path: string, body: Buffer) => Buffer {
  const host = peerHost(peer)
  return (path, body) => (HOST_FILES.test(path) ? Buffer.from(body.toString('utf8').split(PEER_HOST_MARK).join(host)) : body)
}

/** The local profile's service host, as the shell's build recorded it. */
export function profileServiceHost(): string {
  const profile = JSON.parse(readFileSync(join(REPO_ROOT, 'build/shell/profile.json'), 'utf8')) as { serviceHost: string }
  return profile.serviceHost
}

/** The shell's policy with the profile's service host replaced by the peer's. */
export function policyFor(peer: PeerLike): string {
  const policy = schemePolicy()
  const host = profileServiceHost()
  if (!policy.includes(host)) throw new Error(`the shell's policy does not name the service host ${host}`)
  return policy.split(host).join(peerHost(peer))
}

/** Base64 SHA-256 of the public key of the loopback certificate (what Chromium's SPKI list takes). */
export function serverSpkiHash(certFile: string = join(LOCAL_DIR, 'server.pem')): string {
  const der = new X509Certificate(readFileSync(certFile)).publicKey.export({ type: 'spki', format: 'der' })
  return createHash('sha256').update(der).digest('base64')
}

/** Chromium flags that accept the loopback certificate, and only it. */
export function trustPeerCertificate(): string[] {
  return [`--ignore-certificate-errors-spki-list=${serverSpkiHash()}`]
}
