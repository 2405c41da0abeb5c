import { describe, expect, it } from 'vitest'
import type { Peer } from './server'
import { runControlLine } from './announcements'
import { peerPerTest, until } from './testing/testPeer'
import { parseJsonToSfs, sfsToJson } from '../web/foundation/sfs/index'

const stand = peerPerTest()

async function page(p: Peer, code = '4500'): Promise<unknown[]> {
  const got: unknown[] = []
  // What the page's connection hands to its window events: the typed object as a plain object.
  await stand.socket(p.wsUrl(code), (text) => got.push(sfsToJson(parseJsonToSfs(text))))
  return got
}

describe('announcements through the control interface', () => {
  it.each([
    { line: 'asset-version 12 broadcast', pushed: { c: 52, assetGeneration: 12, reason: 'broadcast' } },
    { line: 'asset-version 3', pushed: { c: 52, assetGeneration: 3, reason: 'broadcast' } },
    { line: '  asset-version 4 connect  ', pushed: { c: 52, assetGeneration: 4, reason: 'connect' } },
    {
      line: 'native-version linux 1.0.5',
      pushed: { c: 55, platforms: { linux: { version: '1.0.5', publishedAt: '2026-03-04T09:05:00.000Z' } } },
    },
  ])('"$line" reaches every open page', async ({ line, pushed }) => {
    const peer = await stand.start()
    const [a, b] = [await page(peer), await page(peer, '')]
    const said = runControlLine(peer.messages, line, () => new Date('2026-03-04T09:05:00Z'))
    expect(said).toMatch(/to 2 socket\(s\)$/)
    await until(() => a.length === 1 && b.length === 1)
    expect(a).toEqual([pushed])
    expect(b).toEqual([pushed])
  })

  it.each([
    { line: 'asset-version x', error: /invalid asset generation/ },
    { line: 'asset-version -1', error: /invalid asset generation/ },
    { line: 'native-version beos 1.0', error: /unknown platform/ },
    { line: 'native-version linux', error: /needs a version/ },
    { line: 'reboot', error: /unknown control command/ },
  ])('refuses "$line" and pushes nothing', async ({ line, error }) => {
    const peer = await stand.start()
    const got = await page(peer)
    expect(() => runControlLine(peer.messages, line)).toThrow(error)
    // A later announcement arrives after anything the refused line had sent.
    runControlLine(peer.messages, 'asset-version 7')
    await until(() => got.length > 0)
    expect(got).toEqual([{ c: 52, assetGeneration: 7, reason: 'broadcast' }])
  })
})
