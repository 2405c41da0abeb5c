import { describe, expect, it } from 'vitest'
import { request as httpsRequest } from 'node:https'
import type { WebSocket } from 'ws'
import { ReplyError } from './messageService'
import { ca, peerPerTest, until } from './testing/testPeer'
import { MessageCode } from '../web/foundation/messageCodes'
import { SFSObject } from '../web/foundation/sfs/index'

const stand = peerPerTest()
const open = stand.socket

function collect(ws: WebSocket): Record<string, unknown>[] {
  const got: Record<string, unknown>[] = []
  ws.on('message', (d) => got.push(JSON.parse(d.toString())))
  return got
}

function get(url: string, withCa = true): Promise<{ status: number; body: string }> {
  return new Promise((resolve, reject) => {
    const req = httpsRequest(url, withCa ? { ca } : {}, (res) => {
      let body = ''
      res.on('data', (c) => (body += c))
      res.on('end', () => resolve({ status: res.statusCode ?? 0, body }))
    })
    req.on('error', reject)
    req.end()
  })
}

describe('stand-in service', () => {
  it('accepts sockets only at "/<code>/wss" and "/wss/"', async () => {
    const peer = await stand.start()
    const base = `wss://127.0.0.1:${peer.port}`
    for (const path of ['/4500/wss', '/wss/']) (await open(base + path)).close()
    for (const path of ['/wss', '/4500/wss/', '/45000/wss', '/abcd/wss', '/4500/sms-device/ws']) {
      await expect(open(base + path), path).rejects.toThrow(/404/)
    }
    expect(peer.messages.connections().map((c) => [c.path, c.businessCode])).toEqual([['/4500/wss', '4500'], ['/wss/', '']])
  })

  it('answers every request exactly once, in order, echoing the ping time', async () => {
    const peer = await stand.start({ record: true })
    peer.messages.handle(MessageCode.MESSAGE_INIT, async () => {
      await new Promise((r) => setTimeout(r, 20)) // a slow handler still answers in order
      throw new ReplyError('x')
    })
    peer.messages.handle(MessageCode.MESSAGE_AUTH, (req, ctx) => {
      const push = new SFSObject()
      push.putInt('c', MessageCode.MESSAGE_STORE_SYNC)
      ctx.push(push)
      if (req.getUtfString('tk') !== 'good') throw new ReplyError('Session expired')
      return { uid: 5 }
    })
    peer.messages.handle(MessageCode.MESSAGE_LOGOUT, () => {
      throw new Error('database down')
    })
    const ws = await open(peer.wsUrl('4500'))
    const got = collect(ws)
    const frames = [
      { t: 1234567890123, l: 0, b: 0, c: 0, r: 1 },
      { b: 0, c: 2, r: 2 },
      { tk: 'good', b: 0, c: 4, r: 3 },
      { tk: 'bad', b: 0, c: 4, r: 4 },
      { b: 0, c: 9, r: 5 },
      { b: 0, c: 6, r: 6 },
      { note: 'no request id', c: 0 },
    ]
    for (const f of frames) ws.send(JSON.stringify(f))
    ws.send('not json')
    // A ping after them all: its reply comes after any reply the frames above would get.
    ws.send(JSON.stringify({ t: 1, l: 0, b: 0, c: 0, r: 7 }))
    await until(() => got.some((m) => m.r === 7))
    const replies = got.filter((m) => 'status' in m)
    expect(replies.map((m) => m.r)).toEqual([1, 2, 3, 4, 5, 6, 7])
    expect(replies[0]).toEqual({ c: 0, r: 1, b: 0, status: true, t: 1234567890123 })
    expect(replies[1]).toEqual({ c: 2, r: 2, b: 0, status: false, error: 'x' })
    expect(replies[2]).toEqual({ c: 4, r: 3, b: 0, status: true, uid: 5 })
    expect(replies[3]).toEqual({ c: 4, r: 4, b: 0, status: false, error: 'Session expired' })
    expect(replies[4]).toEqual({ c: 9, r: 5, b: 0, status: false, error: 'The request could not be completed.' })
    expect(replies[5]).toEqual({ c: 6, r: 6, b: 0, status: false, error: 'Unknown request MESSAGE_OTP' })
    // a push sent by a handler goes before its reply
    const firstSync = got.findIndex((m) => m.c === MessageCode.MESSAGE_STORE_SYNC)
    expect(firstSync).toBeLessThan(got.findIndex((m) => m.r === 3))
    expect(peer.messages.received).toHaveLength(9)
    expect(peer.messages.received[7].message).toBeNull()
    ws.close()
  })

  it('lets tests script replies, push frames and close sockets', async () => {
    const peer = await stand.start()
    peer.messages.script(MessageCode.MESSAGE_INIT, { fields: { scripted: true } })
    peer.messages.script(MessageCode.MESSAGE_INIT, { fail: true })
    const a = await open(peer.wsUrl('4500'))
    const b = await open(peer.wsUrl('4501'))
    const gotA = collect(a)
    const gotB = collect(b)
    a.send(JSON.stringify({ c: 2, r: 1 }))
    a.send(JSON.stringify({ c: 2, r: 2 }))
    a.send(JSON.stringify({ c: 2, r: 3 }))
    await until(() => gotA.length === 3)
    expect(gotA).toEqual([
      { c: 2, r: 1, status: true, scripted: true },
      { c: 2, r: 2, status: false },
      // once the scripted answers are used up, the stand-in's own handler answers
      { c: 2, r: 3, status: true },
    ])
    a.send(JSON.stringify({ c: MessageCode.MESSAGE_OTP, r: 4 }))
    await until(() => gotA.length === 4)
    expect(gotA[3]).toEqual({ c: MessageCode.MESSAGE_OTP, r: 4, status: false, error: 'Unknown request MESSAGE_OTP' })
    expect(peer.messages.push({ c: MessageCode.MESSAGE_ASSET_VERSION, assetGeneration: 3 }, (c) => c.businessCode === '4501')).toBe(1)
    await until(() => gotB.length === 1)
    expect(gotB).toEqual([{ c: 52, assetGeneration: 3 }])
    const closed = new Promise((r) => b.once('close', r))
    expect(peer.messages.closeSockets((c) => c.businessCode === '4501')).toBe(1)
    await closed
    expect(peer.messages.connections().map((c) => c.open)).toEqual([true, false])
    a.close()
  })

  it('serves registered HTTPS routes on the same server, trusted through the local CA only', async () => {
    const peer = await stand.start()
    peer.routes.add('GET', '/app-assets/', (_req, res, path) => {
      res.writeHead(200, { 'content-type': 'text/plain' })
      res.end(`asset ${path}`)
    })
    expect(await get(`${peer.url}/app-assets/manifest.json`)).toEqual({ status: 200, body: 'asset /app-assets/manifest.json' })
    expect((await get(`${peer.url}/app-releases/latest.json`)).status).toBe(404)
    await expect(get(`${peer.url}/app-assets/x`, false)).rejects.toThrow(/certificate/)
  })

  it('picks a free port and can start on a given one', async () => {
    const first = await stand.start({ port: 0 })
    const port = first.port
    expect(port).toBeGreaterThan(0)
    await first.close()
    const peer = await stand.start({ port })
    expect(peer.port).toBe(port)
    expect(peer.wsUrl()).toBe(`wss://127.0.0.1:${port}/wss/`)
  })
})
