// The stand-in's system business: level 1 only, live sessions with their
// pushes and sign-outs, SMS sends and campaigns, restart, device updates and
// transcription limits.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { peerPerTest, until, type Json } from '../../testing/testPeer'
import { NOT_SIGNED_IN } from '../../handshake'
import {
  ADMIN_ONLY,
  AUDIO_TOO_LONG,
  BAD_DEVICE_TYPE,
  BAD_SAMPLE_RATE,
  NO_SUCH_CAMPAIGN,
  NO_VALID_NUMBER,
  OWN_SESSION,
  MESSAGE_TOO_LONG,
  TOO_MANY_NUMBERS,
  adminOf,
  kenyanMobile,
  runAdminControl,
} from './index'

const stand = peerPerTest()

async function signedIn(uid: number, token = stand.peer.sessions.issue(uid, '4500')) {
  const c = await stand.connect(stand.peer.wsUrl('4500'))
  const auth = await c.reply({ c: MessageCode.MESSAGE_AUTH, uid, tk: token })
  expect(auth.status).toBe(true)
  return c
}

const sessionsOf = async (c: Awaited<ReturnType<typeof signedIn>>) => (await c.reply({ c: MessageCode.MESSAGE_SYSTEM_SESSIONS, b: 0 })).sessions as Json[]

describe('system requests of the stand-in', () => {
  it('answers level 1 users only, and only for business 0', async () => {
    await stand.start()
    const manager = await signedIn(2)
    for (const c of [MessageCode.MESSAGE_SYSTEM_SESSIONS, MessageCode.MESSAGE_SYSTEM_RESTART, MessageCode.MESSAGE_ADMIN_SMS_BALANCE, MessageCode.MESSAGE_DEVICE_UPDATE]) {
      expect(await manager.reply({ c, b: 0, deviceType: 0 })).toMatchObject({ status: false, error: ADMIN_ONLY })
    }
    const stranger = await stand.connect(stand.peer.wsUrl('4500'))
    expect(await stranger.reply({ c: MessageCode.MESSAGE_SYSTEM_SESSIONS, b: 0 })).toMatchObject({ status: false, error: NOT_SIGNED_IN })
    const admin = await signedIn(1)
    expect((await admin.reply({ c: MessageCode.MESSAGE_SYSTEM_SESSIONS, b: 1 })).status).toBe(false)
    expect(await admin.reply({ c: MessageCode.MESSAGE_SYSTEM_RESTART, b: 0 })).toMatchObject({ status: true })
    expect(adminOf(stand.peer.company)!.restarts).toBe(1)
  })

  it('lists the live sessions, pushes changes to level 1 sessions, and signs out others but never the own sign-in', async () => {
    await stand.start()
    const admin = await signedIn(1)
    const other = await signedIn(1)
    const two = await sessionsOf(admin)
    expect(two).toHaveLength(2)
    const otherId = two.find((x) => !x.isSelf)!.id
    const cashier = await signedIn(3)
    await until(() => admin.got.some((f) => f.c === MessageCode.MESSAGE_SYSTEM_SESSIONS_UPDATE && f.sessions.length === 3))
    // neither the cashier nor an administrator's socket that never asked for the list hears of it
    expect([...cashier.got, ...other.got].some((f) => f.c === MessageCode.MESSAGE_SYSTEM_SESSIONS_UPDATE)).toBe(false)
    stand.peer.messages.closeSockets((c) => c.id === otherId)
    await until(() => admin.got.some((f) => f.c === MessageCode.MESSAGE_SYSTEM_SESSIONS_UPDATE && f.sessions.length === 2))

    const list = await sessionsOf(admin)
    expect(list.map((s) => [s.username, s.level, s.kind, s.isSelf])).toEqual([
      ['Wanjiku Admin', 1, 'staff', true],
      ['Akinyi Cashier', 3, 'staff', false],
    ])
    expect(list[0].connected).toMatch(/^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/)

    expect(await admin.reply({ c: MessageCode.MESSAGE_SYSTEM_DISCONNECT_SESSION, b: 0, id: list[0].id })).toMatchObject({ status: false, error: OWN_SESSION })
    const pushes = admin.got.filter((f) => f.c === MessageCode.MESSAGE_SYSTEM_SESSIONS_UPDATE).length
    expect(await admin.reply({ c: MessageCode.MESSAGE_SYSTEM_DISCONNECT_SESSION, b: 0, id: list[1].id })).toMatchObject({ status: true, count: 1 })
    // the cashier's token is revoked: it cannot come back without signing in
    expect(stand.peer.sessions.liveSessions().map((e) => e.session.uid)).toEqual([1])
    await until(() => admin.got.filter((f) => f.c === MessageCode.MESSAGE_SYSTEM_SESSIONS_UPDATE).length > pushes)
    expect(admin.got.filter((f) => f.c === MessageCode.MESSAGE_SYSTEM_SESSIONS_UPDATE).at(-1)!.sessions).toHaveLength(1)
  })

  it('disconnects all by scope, leaving tabs of the own sign-in', async () => {
    await stand.start()
    const token = stand.peer.sessions.issue(1, '4500')
    const admin = await signedIn(1, token)
    await signedIn(1, token)
    await signedIn(2)
    await signedIn(3)
    expect(await admin.reply({ c: MessageCode.MESSAGE_SYSTEM_DISCONNECT_ALL, b: 0, scope: 'portal' })).toMatchObject({ status: true, count: 0 })
    expect(await admin.reply({ c: MessageCode.MESSAGE_SYSTEM_DISCONNECT_ALL, b: 0, scope: 'staff' })).toMatchObject({ status: true, count: 2 })
    expect(stand.peer.sessions.liveSessions().map((e) => e.session.uid)).toEqual([1, 1])
    expect((await admin.reply({ c: MessageCode.MESSAGE_SYSTEM_DISCONNECT_ALL, b: 0, scope: 'everyone' })).status).toBe(false)
  })

  it('sends one metrics push after the system business initialisation of a started client', async () => {
    await stand.start()
    const admin = await signedIn(1)
    await admin.reply({ c: MessageCode.MESSAGE_INIT_ADMIN, b: 0 })
    expect(admin.got.some((f) => f.c === MessageCode.MESSAGE_SYSTEM_METRICS)).toBe(false)
    expect((await admin.reply({ c: MessageCode.MESSAGE_INIT, b: 0 })).status).toBe(true)
    await admin.reply({ c: MessageCode.MESSAGE_INIT_ADMIN, b: 0 })
    await until(() => admin.got.some((f) => f.c === MessageCode.MESSAGE_SYSTEM_METRICS))
    expect(admin.got.find((f) => f.c === MessageCode.MESSAGE_SYSTEM_METRICS)!.metrics.system.ramVss).toBeGreaterThan(0)
  })

  it('accepts device types 0 to 3', async () => {
    await stand.start()
    const admin = await signedIn(1)
    for (const deviceType of [0, 3]) expect((await admin.reply({ c: MessageCode.MESSAGE_DEVICE_UPDATE, b: 0, deviceType })).status).toBe(true)
    for (const deviceType of [4, -1]) expect(await admin.reply({ c: MessageCode.MESSAGE_DEVICE_UPDATE, b: 0, deviceType })).toMatchObject({ status: false, error: BAD_DEVICE_TYPE })
    expect(adminOf(stand.peer.company)!.deviceUpdates).toEqual([0, 3])
  })
})

describe('SMS of the stand-in', () => {
  it.each([
    ['0712345678', '254712345678'],
    ['0112345678', '254112345678'],
    ['+254712345678', '254712345678'],
    ['254712345678', '254712345678'],
    ['0812345678', null],
    ['071234567', null],
    ['+254212345678', null],
  ])('%s is %s', (text, number) => expect(kenyanMobile(text)).toBe(number))

  it('keeps valid, distinct numbers, and follows the campaign to complete', async () => {
    await stand.start()
    const admin = await signedIn(1)
    expect(await admin.reply({ c: MessageCode.MESSAGE_ADMIN_SMS_BALANCE, b: 0 })).toMatchObject({ status: true, credit: 1234.5, currency: 'KES' })
    const sent = await admin.reply({ c: MessageCode.MESSAGE_ADMIN_SMS_SEND, b: 0, phone: '0712000001, +254712000001\n0799 000 009;12345/0112000002', message: 'Hello 😀' })
    expect(sent).toMatchObject({ status: true, queued: 3, skipped: 2 })
    const poll = () => admin.reply({ c: MessageCode.MESSAGE_ADMIN_SMS_CAMPAIGN, b: 0, campaignId: sent.campaignId })
    expect(await poll()).toMatchObject({ status: true, campaignStatus: 'sending', total: 3, sent: 2, queued: 1 })
    expect(await poll()).toMatchObject({ status: true, campaignStatus: 'complete', total: 3, sent: 3, delivered: 2, failed: 1 })
    expect(await admin.reply({ c: MessageCode.MESSAGE_ADMIN_SMS_CAMPAIGN, b: 0, campaignId: 999 })).toMatchObject({ status: false, error: NO_SUCH_CAMPAIGN })
  })

  it.each([
    ['0812000001 / 12', 'Hi', NO_VALID_NUMBER],
    [Array.from({ length: 1001 }, (_, i) => `07120${String(i).padStart(5, '0')}`).join(','), 'Hi', TOO_MANY_NUMBERS],
    ['0712000001', '😀'.repeat(721), MESSAGE_TOO_LONG],
  ])('refuses %#', async (phone, message, error) => {
    await stand.start()
    const admin = await signedIn(1)
    expect(await admin.reply({ c: MessageCode.MESSAGE_ADMIN_SMS_SEND, b: 0, phone, message })).toMatchObject({ status: false, error })
  })

  it('takes a message of 720 emoji', async () => {
    await stand.start()
    const admin = await signedIn(1)
    expect(await admin.reply({ c: MessageCode.MESSAGE_ADMIN_SMS_SEND, b: 0, phone: '0712000001', message: '😀'.repeat(720) })).toMatchObject({ status: true, queued: 1 })
  })
})

describe('transcription of the stand-in', () => {
  const audio = (samples: number) => Buffer.alloc(samples * 4).toString('base64')

  it('answers the control line text, and refuses rates and lengths out of bounds', async () => {
    await stand.start()
    const admin = await signedIn(1)
    const ask = (sampleRate: number, samples: number) => admin.reply({ c: MessageCode.MESSAGE_AUDIO_TRANSCRIBE, b: 0, sampleRate, audioData: audio(samples) })
    expect(await ask(16000, 100)).toMatchObject({ status: true, transcription: '' })
    expect(runAdminControl(stand.peer.company, 'transcription add two sodas')).toContain('add two sodas')
    expect(runAdminControl(stand.peer.company, 'portal-push 1')).toBeNull()
    expect(await ask(16000, 100)).toMatchObject({ status: true, transcription: 'add two sodas' })
    expect(await ask(7999, 100)).toMatchObject({ status: false, error: BAD_SAMPLE_RATE })
    expect(await ask(48001, 100)).toMatchObject({ status: false, error: BAD_SAMPLE_RATE })
    expect(await ask(8000, 8000 * 60)).toMatchObject({ status: true })
    expect(await ask(8000, 8000 * 60 + 1)).toMatchObject({ status: false, error: AUDIO_TOO_LONG })
  })
})
