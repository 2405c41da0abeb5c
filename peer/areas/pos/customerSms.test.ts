// The stand-in's texts to the shop's customers: an accepted request is kept
// as sent, whoever of the staff sends it; a bad list or message is refused
// whole and keeps nothing.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { seedDemoCompany } from '../../seed'
import { peerPerTest } from '../../testing/testPeer'
import {
  SMS_MESSAGE_REQUIRED, SMS_MESSAGE_TOO_LONG, SMS_NO_RECIPIENTS, SMS_OPTED_OUT, SMS_REPEATED_RECIPIENT, SMS_TOO_MANY_RECIPIENTS, SMS_UNKNOWN_CUSTOMER,
  posSmsOutbox,
} from './index'
import { SMS_OPTED_OUT_IDS, ZERO_BALANCE_CUSTOMER } from './customersSeed'

const stand = peerPerTest()
const SHOP = 2
const CASHIER = 3
const start = () => stand.start({ company: seedDemoCompany(new Date(2026, 0, 15, 12, 0, 0)) })
const bulk = (customers: number[], message: string) => ({ c: MessageCode.MESSAGE_POS_BULK_SMS, b: SHOP, customers, message })

describe('texts to chosen customers (2021)', () => {
  it('keeps the ids in the order sent and the message untrimmed, from any staff user', async () => {
    const peer = await start()
    const cashier = await stand.signedIn(peer, CASHIER)
    const message = '  Dear {name}, your balance is KES {balance} on {date}. '
    expect(await cashier.reply(bulk([ZERO_BALANCE_CUSTOMER.id, 3, 2], message))).toMatchObject({ status: true })
    expect(posSmsOutbox(peer.company)).toEqual([{ businessId: SHOP, uid: CASHIER, customers: [ZERO_BALANCE_CUSTOMER.id, 3, 2], message }])
  })

  it('seeds customers in debt, in credit and at zero, two of them opted out of texts', async () => {
    const peer = await start()
    const col = peer.company.collectionsOf(SHOP).get('customers')
    const customers = col?.kind === 'records' ? [...col.records.values()].map((r) => ({ id: r.getLong('id'), balance: r.getDouble('balance'), off: r.getBool('smsDisabled') })) : []
    expect(customers.filter((c) => c.off).map((c) => c.id)).toEqual([...SMS_OPTED_OUT_IDS])
    expect(customers.find((c) => c.id === ZERO_BALANCE_CUSTOMER.id)).toEqual({ id: ZERO_BALANCE_CUSTOMER.id, balance: 0, off: false })
    const offered = customers.filter((c) => !c.off)
    expect([offered.some((c) => c.balance! < 0), offered.some((c) => c.balance! > 0)]).toEqual([true, true])
  })

  it.each([
    ['no customers', [], 'Hello', SMS_NO_RECIPIENTS],
    ['501 customers', Array.from({ length: 501 }, (_, i) => i + 1), 'Hello', SMS_TOO_MANY_RECIPIENTS],
    ['a customer twice', [2, 3, 2], 'Hello', SMS_REPEATED_RECIPIENT],
    ['a customer of no business of ours', [2, 999], 'Hello', SMS_UNKNOWN_CUSTOMER],
    ['one who opted out among others', [2, SMS_OPTED_OUT_IDS[0], 3], 'Hello', SMS_OPTED_OUT],
    ['a message of spaces', [2], ' \n ', SMS_MESSAGE_REQUIRED],
    ['721 characters', [2], 'x'.repeat(721), SMS_MESSAGE_TOO_LONG],
  ])('refuses %s and keeps nothing', async (_, customers, message, error) => {
    const peer = await start()
    const manager = await stand.signedIn(peer, 2)
    expect(await manager.reply(bulk(customers, message))).toMatchObject({ status: false, error })
    expect(posSmsOutbox(peer.company)).toEqual([])
  })

  it('takes 720 characters, counting a character outside the basic plane as one', async () => {
    const peer = await start()
    const manager = await stand.signedIn(peer, 2)
    const message = '🙂'.repeat(360) + 'x'.repeat(360)
    expect(await manager.reply(bulk([2], message))).toMatchObject({ status: true })
    expect(posSmsOutbox(peer.company).map((m) => m.message)).toEqual([message])
  })
})
