/**
 * The built web client against a stand-in service started for the test:
 *
 *   const peer = await startPeer()                          // free port
 *   const web = await buildWebClientFor(peer)               // VITE_SERVICE_HOST = the peer
 *   const server = await startStaticServer({ root: web.dir, policy: policyFor(peer) })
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
import { mkdtemp, rm } from 'node:fs/promises'
import { readFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { promisify } from 'node:util'
import { REPO_ROOT, schemePolicy } from './static-server'
import { LOCAL_DIR } from '../../../peer/tls'

const run = promisify(execFile)

export interface PeerLike {
  host: string
  port: number
}

export const peerHost = (peer: PeerLike) => `${peer.host}:${peer.port}`

export interface WebBuild {
  dir: string
  remove(): Promise<void>
}

/**
 * Builds the web client into a temporary folder with the service host set to
 * the peer. Each build writes only its own folder, so builds of test files
 * running side by side need not wait for Vite's project-wide lock.
 */
export async function buildWebClientFor(peer: PeerLike): Promise<WebBuild> {
  const dir = await mkdtemp(join(tmpdir(), 'tillro-web-'))
  const args = ['build', '--config', 'web/vite.config.ts', '--outDir', dir, '--emptyOutDir', '--logLevel', 'error', '--bypass-lock']
  await run(join(REPO_ROOT, 'node_modules/.bin/vite'), args, {
    cwd: REPO_ROOT,
    env: { ...process.env, VITE_SERVICE_HOST: peerHost(peer), VITE_CONFIG_NATIVE_IGNORE_WARNING: 'true' },
  })
  return { dir, remove: () => rm(dir, { recursive: true, force: true }) }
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
