// The app updates of the stand-in: what is published, read from the feeds it
// serves; broadcasts by super users only, reaching the company's open pages.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { afterEach, describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { peerPerTest, until, type PeerClient } from '../../testing/testPeer'
import { BROADCAST_ADMIN_ONLY, NO_ASSET_PUBLISHED, PLATFORM_NOT_PUBLISHED, SEEDED_ANDROID, UNKNOWN_PLATFORM, adminOf } from './index'

const stand = peerPerTest()
const dirs: string[] = []
afterEach(() => {
  for (const d of dirs.splice(0)) rmSync(d, { recursive: true, force: true })
})

async function started(feeds: { manifest?: object; release?: object } = {}) {
  await stand.start()
  const assetDir = mkdtempSync(join(tmpdir(), 'tillro-assets-'))
  const releasesDir = mkdtempSync(join(tmpdir(), 'tillro-releases-'))
  dirs.push(assetDir, releasesDir)
  if (feeds.manifest) writeFileSync(join(assetDir, 'manifest.json'), JSON.stringify(feeds.manifest))
  if (feeds.release) writeFileSync(join(releasesDir, 'release.json'), JSON.stringify(feeds.release))
  Object.assign(adminOf(stand.peer.company)!.updates, { assetDir, releasesDir })
}

const manifest = { assetGeneration: 7, label: 'Web 7', shellApi: 1, url: 'https://x/app-assets/bundles/7.zip', sha256: 'ab', size: 10 }
const release = { version: '1.0.5', notes: null, pub_date: '2026-12-01T08:00:00Z', file: 'Tillro-1.0.5.AppImage', signature: 'c2ln' }

async function session(uid: number, boundTo = 0): Promise<PeerClient> {
  const c = await stand.connect(stand.peer.wsUrl('4500'))
  expect((await c.reply({ c: MessageCode.MESSAGE_AUTH, uid, tk: stand.peer.sessions.issue(uid, '4500', boundTo) })).status).toBe(true)
  return c
}

describe('app updates in the stand-in', () => {
  it('reports the published pack and releases to any staff session, and says when none is published', async () => {
    await started({ manifest, release })
    const cashier = await session(3, 2)
    expect(await cashier.reply({ c: MessageCode.MESSAGE_ASSET_VERSION_GET })).toMatchObject({
      status: true, assetGeneration: 7, label: 'Web 7', shellApi: 1, businessCode: 0, manifestUrl: `${stand.peer.url}/app-assets/manifest.json`,
    })
    const native = await cashier.reply({ c: MessageCode.MESSAGE_NATIVE_VERSION_GET })
    expect(native.platforms).toEqual({ linux: { version: '1.0.5', publishedAt: '2026-12-01T08:00:00Z' }, android: SEEDED_ANDROID })
    expect(native.broadcastAt).toBe('')

    Object.assign(adminOf(stand.peer.company)!.updates, { assetDir: join(dirs[0], 'none') })
    expect(await cashier.reply({ c: MessageCode.MESSAGE_ASSET_VERSION_GET })).toMatchObject({ status: false, error: NO_ASSET_PUBLISHED })
  })

  it('broadcasts for super users only, to every open page of the company, and refuses unknown or unpublished platforms', async () => {
    await started({ manifest, release })
    const manager = await session(2)
    for (const body of [{ c: MessageCode.MESSAGE_ASSET_VERSION_BROADCAST }, { c: MessageCode.MESSAGE_NATIVE_VERSION_BROADCAST, platform: 'linux' }]) {
      expect(await manager.reply(body)).toMatchObject({ status: false, error: BROADCAST_ADMIN_ONLY })
    }
    const admin = await session(1)
    const asset = await admin.reply({ c: MessageCode.MESSAGE_ASSET_VERSION_BROADCAST })
    expect(asset).toMatchObject({ status: true, clients: 2, assetGeneration: 7 })
    expect(asset.broadcastAt).toMatch(/^\d{4}-\d{2}-\d{2}T/)
    await until(() => manager.got.some((f) => f.c === MessageCode.MESSAGE_ASSET_VERSION))
    expect(manager.got.find((f) => f.c === MessageCode.MESSAGE_ASSET_VERSION)).toMatchObject({ assetGeneration: 7, reason: 'broadcast' })

    for (const [platform, error] of [['ios', UNKNOWN_PLATFORM], ['windows', PLATFORM_NOT_PUBLISHED]]) {
      expect(await admin.reply({ c: MessageCode.MESSAGE_NATIVE_VERSION_BROADCAST, platform })).toMatchObject({ status: false, error })
    }
    const linux = await admin.reply({ c: MessageCode.MESSAGE_NATIVE_VERSION_BROADCAST, platform: 'linux' })
    expect(linux).toMatchObject({ status: true, clients: 2 })
    await until(() => manager.got.some((f) => f.c === MessageCode.MESSAGE_NATIVE_VERSION))
    // only the broadcast platform is announced
    expect(manager.got.find((f) => f.c === MessageCode.MESSAGE_NATIVE_VERSION)!.platforms).toEqual({ linux: { version: '1.0.5', publishedAt: '2026-12-01T08:00:00Z' } })
    expect((await admin.reply({ c: MessageCode.MESSAGE_NATIVE_VERSION_GET })).broadcastAt).toBe(linux.broadcastAt)
  })
})
