// Held replies of the shop's texts: every request is handled (and kept) as
// it arrives, its reply goes only when released, in the order the test
// chooses, while the socket's later requests go on; a refusal is held too.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { seedDemoCompany } from '../../seed'
import { peerPerTest, until, type Json, type PeerClient } from '../../testing/testPeer'
import { SMS_OPTED_OUT, posSmsOutbox, runPosControl, smsReplyHold } from './index'
import { SMS_OPTED_OUT_IDS } from './customersSeed'

const stand = peerPerTest()
const SHOP = 2
const CASHIER = 3
const start = () => stand.start({ company: seedDemoCompany(new Date(2026, 0, 15, 12, 0, 0)) })
const bulk = (customer: number) => ({ c: MessageCode.MESSAGE_POS_BULK_SMS, b: SHOP, customers: [customer], message: `Report for ${customer}` })
/** The request ids of the text replies received so far, in order. */
const answered = (c: PeerClient) => c.got.filter((m) => m.c === MessageCode.MESSAGE_POS_BULK_SMS).map((m) => m.r as number)

describe('holding the replies to texts', () => {
  it('handles each request at once and answers in the order released, the socket going on meanwhile', async () => {
    const peer = await start()
    const c = await stand.signedIn(peer, CASHIER)
    expect(runPosControl(peer.company, 'sms-replies hold')).toContain('holding')
    // Request ids on this client are 1 (sign-in), then 2, 3, 4.
    const replies: Promise<Json>[] = [2, 3, 4].map((customer) => c.reply(bulk(customer)))
    await until(() => posSmsOutbox(peer.company).length === 3)
    expect(posSmsOutbox(peer.company).map((m) => m.customers)).toEqual([[2], [3], [4]])
    expect(answered(c)).toEqual([])
    expect(smsReplyHold(peer.company).waiting).toEqual([1, 2, 3])

    runPosControl(peer.company, 'sms-replies release 2')
    expect(await replies[1]).toMatchObject({ status: true })
    runPosControl(peer.company, 'sms-replies release 3')
    expect(await replies[2]).toMatchObject({ status: true })
    expect(answered(c)).toEqual([3, 4])
    runPosControl(peer.company, 'sms-replies release 1')
    expect(await replies[0]).toMatchObject({ status: true })
    expect(answered(c)).toEqual([3, 4, 2])
  })

  it('holds a refusal as well, and "go" sends what is left and answers at once from then on', async () => {
    const peer = await start()
    const c = await stand.signedIn(peer, CASHIER)
    runPosControl(peer.company, 'sms-replies hold')
    const refused = c.reply(bulk(SMS_OPTED_OUT_IDS[0]))
    const taken = c.reply(bulk(2))
    await until(() => smsReplyHold(peer.company).arrived === 2)
    expect(answered(c)).toEqual([])
    expect(runPosControl(peer.company, 'sms-replies go')).toContain('sent 2 held replies')
    expect(await refused).toMatchObject({ status: false, error: SMS_OPTED_OUT })
    expect(await taken).toMatchObject({ status: true })
    expect(await c.reply(bulk(3))).toMatchObject({ status: true })
    expect(posSmsOutbox(peer.company).map((m) => m.customers)).toEqual([[2], [3]])
  })

  it.each([
    ['a number not arrived', 'sms-replies release 1', /no request #1/],
    ['no number', 'sms-replies release', /takes/],
    ['a number that is not one', 'sms-replies release 1x', /takes/],
    ['another word', 'sms-replies wait', /takes/],
  ])('refuses %s', async (_, line, error) => {
    const peer = await start()
    runPosControl(peer.company, 'sms-replies hold')
    expect(() => runPosControl(peer.company, line)).toThrow(error)
  })

  it('refuses a reply released twice', async () => {
    const peer = await start()
    const c = await stand.signedIn(peer, CASHIER)
    runPosControl(peer.company, 'sms-replies hold')
    const reply = c.reply(bulk(2))
    await until(() => smsReplyHold(peer.company).arrived === 1)
    runPosControl(peer.company, 'sms-replies release 1')
    expect(() => runPosControl(peer.company, 'sms-replies release 1')).toThrow(/went already/)
    expect(await reply).toMatchObject({ status: true })
  })
})
