import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { execFileSync } from 'node:child_process'
import { createHash, createPublicKey, generateKeyPairSync, verify } from 'node:crypto'
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { request as httpsRequest } from 'node:https'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { installAssetFeed, publicKeyBase64, publishAssets } from './assets'
import { startPeer, type Peer } from './server'
import { loadLocalTls } from './tls'

interface Got {
  status: number
  body: Buffer
}

function get(url: string, ca: Buffer): Promise<Got> {
  return new Promise((resolve, reject) => {
    const req = httpsRequest(url, { ca }, (res) => {
      const chunks: Buffer[] = []
      res.on('data', (c: Buffer) => chunks.push(c))
      res.on('end', () => resolve({ status: res.statusCode ?? 0, body: Buffer.concat(chunks) }))
    })
    req.on('error', reject)
    req.end()
  })
}

let tmp: string
let keyFile: string
let publicPem: string

function webBuild(name: string, files: Record<string, string>): string {
  const dir = join(tmp, name)
  for (const [rel, text] of Object.entries(files)) {
    mkdirSync(join(dir, rel, '..'), { recursive: true })
    writeFileSync(join(dir, rel), text)
  }
  return dir
}

function zipListing(file: string): string[] {
  return execFileSync('unzip', ['-Z1', file], { encoding: 'utf8' }).trim().split('\n').sort()
}

beforeEach(() => {
  tmp = mkdtempSync(join(tmpdir(), 'tillro-asset-feed-'))
  const { privateKey, publicKey } = generateKeyPairSync('ed25519')
  keyFile = join(tmp, 'bundle-key.pem')
  writeFileSync(keyFile, privateKey.export({ type: 'pkcs8', format: 'pem' }))
  publicPem = publicKey.export({ type: 'spki', format: 'pem' }) as string
})

afterEach(() => rmSync(tmp, { recursive: true, force: true }))

describe('publishAssets', () => {
  it('zips the build, writes the next generation with digest and size, and signs the exact bytes', () => {
    const web = webBuild('web', {
      'index.html': '<html>one</html>',
      'assets/app-abc.js': 'console.log(1)\n'.repeat(200),
      'brand/tillro/mark.svg': '<svg/>',
    })
    const feedDir = join(tmp, 'feed')
    const first = publishAssets(web, { feedDir, host: '127.0.0.1:5555', key: keyFile })

    const zip = readFileSync(first.bundleFile)
    expect(first.manifest).toEqual({
      assetGeneration: 1,
      label: 'Web 1',
      shellApi: 1,
      url: 'https://127.0.0.1:5555/app-assets/bundles/1.zip',
      sha256: createHash('sha256').update(zip).digest('hex'),
      size: zip.length,
    })
    const served = readFileSync(join(feedDir, 'manifest.json'))
    expect(served.equals(first.manifestBytes)).toBe(true)
    const sig = readFileSync(join(feedDir, 'manifest.json.sig'))
    expect(sig.length).toBe(64)
    expect(verify(null, served, createPublicKey(publicPem), sig)).toBe(true)
    expect(zipListing(first.bundleFile)).toEqual(['assets/app-abc.js', 'brand/tillro/mark.svg', 'index.html'])
    expect(execFileSync('unzip', ['-p', first.bundleFile, 'assets/app-abc.js'], { encoding: 'utf8' })).toBe(
      'console.log(1)\n'.repeat(200),
    )

    const second = publishAssets(webBuild('web2', { 'index.html': '<html>two</html>' }), {
      feedDir,
      host: '127.0.0.1:5555',
      key: keyFile,
      label: 'Spring build',
    })
    expect(second.manifest.assetGeneration).toBe(2)
    expect(second.manifest.label).toBe('Spring build')
    expect(second.manifest.url).toBe('https://127.0.0.1:5555/app-assets/bundles/2.zip')
    expect(readdirSync(join(feedDir, 'bundles')).sort()).toEqual(['1.zip', '2.zip'])
  })

  it('gives the public key in the form the shell is built with', () => {
    const raw = createPublicKey(publicPem).export({ format: 'der', type: 'spki' }).subarray(-32)
    expect(publicKeyBase64(readFileSync(keyFile))).toBe(raw.toString('base64'))
  })

  it('refuses bad inputs with a clear error and publishes nothing', () => {
    const feedDir = join(tmp, 'feed')
    const good = webBuild('good', { 'index.html': '<html>good</html>' })
    publishAssets(good, { feedDir, host: 'h:1', key: keyFile })
    const before = readFileSync(join(feedDir, 'manifest.json'))
    const notAFolder = join(tmp, 'file.txt')
    writeFileSync(notAFolder, 'x')

    const cases: Array<[string, () => unknown, RegExp]> = [
      ['index.html only in a subfolder', () => publishAssets(webBuild('nested', { 'dist/index.html': 'x' }), { feedDir, key: keyFile }), /has no index\.html at its top/],
      ['empty folder', () => publishAssets(webBuild('empty', {}), { feedDir, key: keyFile }), /(has no index\.html|cannot read)/],
      ['missing folder', () => publishAssets(join(tmp, 'nope'), { feedDir, key: keyFile }), /cannot read the web build folder/],
      ['a file for the folder', () => publishAssets(notAFolder, { feedDir, key: keyFile }), /is not a folder/],
      ['missing key', () => publishAssets(good, { feedDir, key: join(tmp, 'no.pem') }), /cannot read the signing key/],
      ['a key of another kind', () => {
        const rsa = join(tmp, 'rsa.pem')
        writeFileSync(rsa, generateKeyPairSync('rsa', { modulusLength: 1024 }).privateKey.export({ type: 'pkcs8', format: 'pem' }))
        return publishAssets(good, { feedDir, key: rsa })
      }, /is not an Ed25519 private key/],
    ]
    for (const [what, run, message] of cases) {
      expect(run, what).toThrow(message)
      expect(run, what).toThrow(/^publish-assets: /)
      expect(readFileSync(join(feedDir, 'manifest.json')).equals(before), what).toBe(true)
      expect(readdirSync(join(feedDir, 'bundles')), what).toEqual(['1.zip'])
    }

    writeFileSync(join(feedDir, 'manifest.json'), '{broken')
    expect(() => publishAssets(good, { feedDir, key: keyFile })).toThrow(/manifest .* is unreadable/)
    expect(readdirSync(join(feedDir, 'bundles'))).toEqual(['1.zip'])
  })

  it('fails from the command line with the message and exit status 1', () => {
    const feedDir = join(tmp, 'feed')
    const nested = webBuild('nested', { 'dist/index.html': 'x' })
    let status = 0
    let stderr = ''
    try {
      execFileSync('npx', ['tsx', 'peer/publish-assets.ts', nested, '--feed-dir', feedDir, '--key', keyFile], {
        encoding: 'utf8',
        stdio: 'pipe',
      })
    } catch (e) {
      const err = e as { status: number; stderr: string }
      status = err.status
      stderr = err.stderr
    }
    expect(status).toBe(1)
    expect(stderr).toMatch(/publish-assets: .* has no index\.html at its top; nothing published/)
    expect(existsSync(feedDir)).toBe(false)
  })
})

describe('asset feed', () => {
  let peer: Peer
  const ca = loadLocalTls().ca

  beforeEach(async () => {
    peer = await startPeer()
  })
  afterEach(async () => peer.close())

  it('serves the manifest bytes, the raw signature and the bundle, and nothing else of the folder', async () => {
    const feedDir = join(tmp, 'feed')
    installAssetFeed(peer.routes, feedDir)
    expect((await get(`${peer.url}/app-assets/manifest.json`, ca)).status).toBe(404)

    const host = peer.url.slice('https://'.length)
    const published = publishAssets(webBuild('web', { 'index.html': '<html>x</html>' }), { feedDir, host, key: keyFile })
    writeFileSync(join(feedDir, 'secret.txt'), 'not for the feed')

    const manifest = await get(`${peer.url}/app-assets/manifest.json`, ca)
    expect(manifest.status).toBe(200)
    expect(manifest.body.equals(published.manifestBytes)).toBe(true)
    const sig = await get(`${peer.url}/app-assets/manifest.json.sig`, ca)
    expect(sig.body.length).toBe(64)
    expect(verify(null, manifest.body, createPublicKey(publicPem), sig.body)).toBe(true)
    const bundle = await get(published.manifest.url, ca)
    expect(bundle.status).toBe(200)
    expect(bundle.body.equals(readFileSync(published.bundleFile))).toBe(true)

    for (const path of [
      '/app-assets/secret.txt',
      '/app-assets/bundles/../secret.txt',
      '/app-assets/bundles/%2e%2e/secret.txt',
      '/app-assets/bundles/1.zip.tmp',
      '/app-assets/bundles/',
      '/app-assets/',
    ]) {
      expect((await get(`${peer.url}${path}`, ca)).status, path).toBe(404)
    }
  })
})
