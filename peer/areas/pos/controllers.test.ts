// The stand-in's shop settings (2020) and desktop controllers (2022-2026):
// a save checked as the page checks it and pushed before the reply; a
// controller created with a one-time code, paired by the hook, listed
// without secrets, tested and pulsed only while online, and revoked.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { seedDemoCompany } from '../../seed'
import { peerPerTest, type Json } from '../../testing/testPeer'
import {
  BAD_RECEIPT_MODE, CONTROLLER_NAME_REQUIRED, CONTROLLER_NOT_FOUND, NOT_PERMITTED, PRINTER_REQUIRED, controllerJobs, controllerOffline, controllersOf,
  pairController, printerNotFound, runPosControl, setControllerOnline,
} from './index'
import { parseDateTime } from '../../../web/foundation/format/date'

const stand = peerPerTest()
const SHOP = 2
const MANAGER = 2
const CASHIER = 3
const start = () => stand.start({ company: seedDemoCompany(new Date(2026, 0, 15, 12, 0, 0)) })
const req = (c: number, body: Json = {}) => ({ c, b: SHOP, ...body })

describe('saving the shop settings (2020)', () => {
  it('keeps the checked settings and pushes them before the reply', async () => {
    const peer = await start()
    const manager = await stand.signedIn(peer, MANAGER)
    const settings = { businessName: 'Duka Kuu Ltd', staffIdleLogoutSeconds: -5, shiftEndtime: ' 07:30 ', receiptMode: 2, viewMode: 'list', paymentMethods: '5,3' }
    const frames = await manager.request(req(MessageCode.MESSAGE_POS_UPDATE_SETTINGS, { settings }))
    expect(frames.at(-1)).toMatchObject({ status: true })
    const push = frames.find((f) => f.c === MessageCode.MESSAGE_STORE_SYNC)
    expect(push?.updates[0]).toMatchObject({ k: 'posSettings', p: { businessName: 'Duka Kuu Ltd', staffIdleLogoutSeconds: 60, shiftEndtime: '07:30', receiptMode: 2 } })
    const held = peer.company.collectionsOf(SHOP).get('posSettings')
    expect(held?.kind === 'dict' && held.record.getUtfString('shiftEndtime')).toBe('07:30')
  })

  it.each([
    ['a roll time past midnight', { shiftEndtime: '24:00' }, 'Choose a valid time in HH:MM format.'],
    ['a receipt mode off the list', { receiptMode: 7 }, BAD_RECEIPT_MODE],
  ])('refuses %s and keeps the settings', async (_, settings, error) => {
    const peer = await start()
    const before = JSON.stringify(peer.company.collectionsOf(SHOP).get('posSettings'))
    const manager = await stand.signedIn(peer, MANAGER)
    expect(await manager.reply(req(MessageCode.MESSAGE_POS_UPDATE_SETTINGS, { settings }))).toMatchObject({ status: false, error })
    expect(JSON.stringify(peer.company.collectionsOf(SHOP).get('posSettings'))).toBe(before)
  })

  it('refuses the cashier, who may not open the settings', async () => {
    const peer = await start()
    const cashier = await stand.signedIn(peer, CASHIER)
    expect(await cashier.reply(req(MessageCode.MESSAGE_POS_UPDATE_SETTINGS, { settings: {} }))).toMatchObject({ status: false, error: NOT_PERMITTED })
    expect(await cashier.reply(req(MessageCode.MESSAGE_POS_DESKTOP_LIST))).toMatchObject({ status: false, error: NOT_PERMITTED })
  })
})

describe('desktop controllers (2022-2026)', () => {
  it('seeds a paired online controller with two printers and one awaiting pairing, listed without secrets', async () => {
    const peer = await start()
    const manager = await stand.signedIn(peer, MANAGER)
    const { devices } = await manager.reply(req(MessageCode.MESSAGE_POS_DESKTOP_LIST))
    expect(devices.map((d: Json) => [d.name, d.paired, d.online, (d.printers ?? []).map((p: Json) => p.name)])).toEqual([
      ['Counter 1', true, true, ['counter', 'kitchen']],
      ['Back office', false, false, []],
    ])
    const shown = ['business', 'id', 'lastSeen', 'name', 'online', 'paired', 'platform', 'printers', 'version']
    for (const d of devices) expect(Object.keys(d).filter((k) => !shown.includes(k))).toEqual([])
    expect(JSON.stringify(devices)).not.toMatch(/code|key|hash/i)
  })

  it('creates under a one-time code that expires in 15 minutes, which pairs it once', async () => {
    const peer = await start()
    const manager = await stand.signedIn(peer, MANAGER)
    const before = Date.now()
    const created = await manager.reply(req(MessageCode.MESSAGE_POS_DESKTOP_CREATE, { name: '  Till 2 ' }))
    const after = Date.now()
    expect(created).toMatchObject({ status: true, code: expect.stringMatching(/^[A-Z2-9]{6}$/) })
    // Whole seconds of local time, 15 minutes after the request came in.
    const expires = parseDateTime(created.expires).getTime()
    expect(expires).toBeGreaterThanOrEqual(before + 15 * 60_000 - 1000)
    expect(expires).toBeLessThanOrEqual(after + 15 * 60_000)
    expect(controllersOf(peer.company, SHOP).find((d) => d.id === created.deviceId)).toMatchObject({ name: 'Till 2', paired: false, online: false })

    expect(runPosControl(peer.company, `controller-pair ${created.code}`)).toBe(`controller ${created.deviceId} paired`)
    expect(() => pairController(peer.company, created.code)).toThrow('no controller awaits that pairing code')
    const { devices } = await manager.reply(req(MessageCode.MESSAGE_POS_DESKTOP_LIST))
    expect(devices.find((d: Json) => d.id === created.deviceId)).toMatchObject({ paired: true, online: true, printers: [{ name: 'counter' }] })
  })

  it('refuses an expired code and a blank name', async () => {
    const peer = await start()
    const manager = await stand.signedIn(peer, MANAGER)
    const created = await manager.reply(req(MessageCode.MESSAGE_POS_DESKTOP_CREATE, { name: 'Late' }))
    expect(() => pairController(peer.company, created.code, {}, new Date(Date.now() + 16 * 60_000))).toThrow('expired')
    expect(await manager.reply(req(MessageCode.MESSAGE_POS_DESKTOP_CREATE, { name: '   ' }))).toMatchObject({ status: false, error: CONTROLLER_NAME_REQUIRED })
  })

  it('tests and pulses through an online controller only, and revokes', async () => {
    const peer = await start()
    const manager = await stand.signedIn(peer, MANAGER)
    const counter = controllersOf(peer.company, SHOP).find((d) => d.name === 'Counter 1')!
    expect(await manager.reply(req(MessageCode.MESSAGE_POS_DESKTOP_TEST, { printer: 'kitchen' }))).toMatchObject({ status: true })
    expect(await manager.reply(req(MessageCode.MESSAGE_POS_DESKTOP_DRAWER, { printer: 'counter' }))).toMatchObject({ status: true })
    expect(controllerJobs(peer.company).map((j) => [j.deviceId, j.printer, j.kind, j.uid])).toEqual([
      [counter.id, 'kitchen', 'test', MANAGER],
      [counter.id, 'counter', 'drawer', MANAGER],
    ])
    expect(await manager.reply(req(MessageCode.MESSAGE_POS_DESKTOP_TEST, { printer: 'bar' }))).toMatchObject({ status: false, error: printerNotFound('bar') })
    expect(await manager.reply(req(MessageCode.MESSAGE_POS_DESKTOP_TEST, { printer: '' }))).toMatchObject({ status: false, error: PRINTER_REQUIRED })

    setControllerOnline(peer.company, counter.id, false)
    for (const c of [MessageCode.MESSAGE_POS_DESKTOP_TEST, MessageCode.MESSAGE_POS_DESKTOP_DRAWER]) {
      expect(await manager.reply(req(c, { printer: 'counter' }))).toMatchObject({ status: false, error: controllerOffline('counter') })
    }
    expect(controllerJobs(peer.company).length).toBe(2)

    expect(await manager.reply(req(MessageCode.MESSAGE_POS_DESKTOP_REVOKE, { deviceId: counter.id }))).toMatchObject({ status: true })
    expect(controllersOf(peer.company, SHOP).map((d) => d.name)).toEqual(['Back office'])
    expect(await manager.reply(req(MessageCode.MESSAGE_POS_DESKTOP_REVOKE, { deviceId: counter.id }))).toMatchObject({ status: false, error: CONTROLLER_NOT_FOUND })
  })
})
