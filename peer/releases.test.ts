import { afterEach, beforeAll, afterAll, describe, expect, it } from 'vitest'
import { execFileSync } from 'node:child_process'
import { request as httpsRequest } from 'node:https'
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { startPeer, type Peer } from './server'
import { loadLocalTls } from './tls'
import { feedFor, installReleaseFeed, isSemver, publishRelease, readPublished, seedRelease } from './releases'

const { ca } = loadLocalTls()
let peer: Peer | null = null
let work = ''
let key = ''
let pub = ''

beforeAll(() => {
  work = mkdtempSync(join(tmpdir(), 'tillro-releases-'))
  key = join(work, 'test.sec')
  pub = join(work, 'test.pub')
  execFileSync('minisign', ['-G', '-W', '-f', '-p', pub, '-s', key], { stdio: 'ignore' })
})
afterAll(() => rmSync(work, { recursive: true, force: true }))
afterEach(async () => {
  await peer?.close()
  peer = null
})

function get(url: string): Promise<{ status: number; body: Buffer; length: string | undefined }> {
  return new Promise((resolve, reject) => {
    const req = httpsRequest(url, { ca }, (res) => {
      const parts: Buffer[] = []
      res.on('data', (c: Buffer) => parts.push(c))
      res.on('end', () =>
        resolve({ status: res.statusCode ?? 0, body: Buffer.concat(parts), length: res.headers['content-length'] }),
      )
    })
    req.on('error', reject)
    req.end()
  })
}

function freshDir(name: string): string {
  return mkdtempSync(join(work, `${name}-`))
}

describe('release feed', () => {
  it('serves the published release with a signature that minisign accepts', async () => {
    const dir = freshDir('feed')
    const file = join(work, 'Tillro.AppImage')
    writeFileSync(file, '#!/bin/sh\necho 1.0.5\n')
    for (const legacy of [false, true]) {
      publishRelease(file, { version: '1.0.5', notes: 'Faster receipts', dir, key, legacy, now: new Date('2026-03-04T09:05:00.300Z') })
      peer = await startPeer({ port: 0 })
      installReleaseFeed(peer.routes, { baseUrl: peer.url, dir })

      const feed = await get(`${peer.url}/app-releases/latest.json`)
      expect(feed.status).toBe(200)
      const doc = JSON.parse(feed.body.toString())
      expect(Object.keys(doc)).toEqual(['version', 'notes', 'pub_date', 'platforms'])
      expect(doc.version).toBe('1.0.5')
      expect(doc.notes).toBe('Faster receipts')
      expect(doc.pub_date).toBe('2026-03-04T09:05:00Z')
      const entry = doc.platforms['linux-x86_64']
      expect(entry.url).toBe(`${peer.url}/app-releases/Tillro.AppImage`)

      const download = await get(entry.url)
      expect(download.status).toBe(200)
      expect(download.length).toBe(String(download.body.length))
      expect(download.body.toString()).toBe('#!/bin/sh\necho 1.0.5\n')

      // The signature checks out with the system's minisign, in the form asked for.
      const sig = Buffer.from(entry.signature, 'base64').toString()
      expect(sig.split('\n')[1].startsWith(legacy ? 'RW' : 'RU')).toBe(true)
      // The shell installs it only for the version and file that its trusted comment names.
      expect(sig).toMatch(/^trusted comment: timestamp:\d+\tfile:Tillro\.AppImage\tversion:1\.0\.5$/m)
      const got = join(work, 'downloaded')
      writeFileSync(got, download.body)
      writeFileSync(`${got}.minisig`, sig)
      execFileSync('minisign', ['-V', '-q', '-p', pub, '-m', got], { stdio: 'ignore' })
      // …and not for other bytes.
      writeFileSync(got, Buffer.concat([download.body, Buffer.from('x')]))
      expect(() => execFileSync('minisign', ['-V', '-q', '-p', pub, '-m', got], { stdio: 'ignore' })).toThrow()

      await peer.close()
      peer = null
    }
  })

  it('serves nothing but the named file, and 404 before anything is published', async () => {
    const dir = freshDir('empty')
    peer = await startPeer({ port: 0 })
    installReleaseFeed(peer.routes, { baseUrl: peer.url, dir })
    expect((await get(`${peer.url}/app-releases/latest.json`)).status).toBe(404)

    const file = join(work, 'Tillro_1.0.6_amd64.AppImage')
    writeFileSync(file, 'release')
    publishRelease(file, { version: '1.0.6', dir, key })
    // Published while running: served at once.
    expect((await get(`${peer.url}/app-releases/latest.json`)).status).toBe(200)
    for (const path of ['release.json', 'Tillro_1.0.6_amd64.AppImage.minisig', '..%2Frelease.json', '%2e%2e%2fx', '%E0%A4%A', 'other.AppImage']) {
      expect((await get(`${peer.url}/app-releases/${path}`)).status, path).toBe(404)
    }
    expect((await get(`${peer.url}/app-releases/Tillro_1.0.6_amd64.AppImage`)).body.toString()).toBe('release')
  })

  it('refuses bad versions and file names when publishing', () => {
    const dir = freshDir('bad')
    const file = join(work, 'x.AppImage')
    writeFileSync(file, 'x')
    expect(() => publishRelease(file, { version: '1.0', dir, key })).toThrow(/semantic version/)
    expect(() => publishRelease(file, { version: 'v1.0.5', dir, key })).toThrow(/semantic version/)
    for (const name of ['.hidden', '../up', 'a/b', 'release.json', 'x.minisig', 'sp ace']) {
      expect(() => publishRelease(file, { version: '1.0.5', dir, key, name }), name).toThrow(/file name/)
    }
    expect(readPublished(dir)).toBeNull()
    for (const v of ['1.0.5', '1.0.5-rc.1', '1.0.5+build.7', '10.20.30-alpha.1.beta']) expect(isSemver(v), v).toBe(true)
    for (const v of ['01.0.5', '1.0.5-01', '1.0', '1.0.5-']) expect(isSemver(v), v).toBe(false)
  })

  it('seeds the running version once, for a fresh set-up', () => {
    const dir = freshDir('seed')
    seedRelease('1.0.4', dir, key)
    const first = readPublished(dir)
    expect(first?.version).toBe('1.0.4')
    expect(first?.file).toBe('Tillro_1.0.4_amd64.AppImage')
    const again = readFileSync(join(dir, 'release.json'), 'utf8')
    seedRelease('1.0.4', dir, key)
    expect(readFileSync(join(dir, 'release.json'), 'utf8')).toBe(again)
    expect(feedFor(first!, 'https://h').notes).toBeUndefined()
  })
})
