// The agency's provider commands on the stand-in: moving float within the
// working balance, changing the agent PIN against the sealed one (a 4-digit
// PIN's leading zero restored), each only with its right.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { parseJsonToSfs } from '../../../web/foundation/sfs/index'
import { ProviderConfig } from '../../../web/payments/records'
import { peerPerTest, type Json } from '../../testing/testPeer'
import { seedDemoCompany } from '../../seed'
import { AGENT_FLOAT, AGENT_WORKING, BAD_MOVE_AMOUNT, MOVE_TOO_LARGE, NOT_PERMITTED, WRONG_PIN, agencyTransactions, pinText } from './agency'
import { AGENT, CLIENT } from './requestSeed'

const stand = peerPerTest()
const PAYMENTS = 1

async function start() {
  const company = seedDemoCompany(new Date(2026, 2, 15, 12, 0, 0))
  // The cashier may open the payments business but holds no agency right.
  company.users.get(3)!.businessId = 0
  await stand.start({ company })
}

async function command(uid: number, body: Json) {
  const c = await stand.signedIn(stand.peer, uid)
  const frames = await c.request({ c: MessageCode.MESSAGE_ADMIN_PAYMENT_COMMAND_REQUEST, b: PAYMENTS, ...body })
  const reply = frames[frames.length - 1]
  const configs = frames.slice(0, -1).flatMap((f: Json) => (f.updates ?? []).filter((u: Json) => u.k === 'providerConfigs').map((u: Json) => u.p))
  return { reply, configs: configs.map((p: Json) => Object.values(p).map((r) => new ProviderConfig().decode(parseJsonToSfs(JSON.stringify(r))))).flat() }
}

describe('the M-Pesa agency on the stand-in', () => {
  it('moves float from the working balance, pushing both balances before the reply', async () => {
    await start()
    // The demo agent holds 84,320 of float and 36,500 of working balance.
    const moved = await command(2, { provider: AGENT, command: 'moveFloat', amount: 1500.5 })
    expect(moved.reply.error).toBeUndefined()
    expect(moved.configs.map((c: ProviderConfig) => [c.id, c.balance, c.workingBalance])).toEqual([[AGENT, 85_820.5, 34_999.5]])
    // Amounts not exact in binary (19.99 is 1998.9999999999998 cents) move to the cent, one after the other.
    const odd = await command(2, { provider: AGENT, command: 'moveFloat', amount: 19.99 })
    expect(odd.configs.map((c: ProviderConfig) => [c.balance, c.workingBalance])).toEqual([[85_840.49, 34_979.51]])
    const small = await command(2, { provider: AGENT, command: 'moveFloat', amount: 0.31 })
    expect(small.configs.map((c: ProviderConfig) => [c.balance, c.workingBalance])).toEqual([[85_840.8, 34_979.2]])
    // The whole working balance (3497919.9999999995 cents in binary) may move, one cent more may not.
    expect((await command(2, { provider: AGENT, command: 'moveFloat', amount: 34_979.21 })).reply.error).toBe(MOVE_TOO_LARGE)
    const all = await command(2, { provider: AGENT, command: 'moveFloat', amount: 34_979.2 })
    expect(all.configs.map((c: ProviderConfig) => [c.balance, c.workingBalance])).toEqual([[120_820, 0]])
    expect((await command(2, { provider: AGENT, command: 'moveFloat', amount: 0.01 })).reply.error).toBe(MOVE_TOO_LARGE)
    expect((await command(2, { provider: AGENT, command: 'moveFloat', amount: 0 })).reply.error).toBe(BAD_MOVE_AMOUNT)
    expect((await command(3, { provider: AGENT, command: 'moveFloat', amount: 10 })).reply.error).toBe(NOT_PERMITTED)
    expect((await command(2, { provider: CLIENT, command: 'moveFloat', amount: 10 })).reply.error).toBe(NOT_PERMITTED)
  })

  it('changes the agent PIN only against the sealed one, and never sends it', async () => {
    await start()
    // The demo PIN 0468 arrives as the number 468.
    expect((await command(2, { provider: AGENT, command: 'changeAgentPin', oldPin: 1234, newPin: 5678 })).reply.error).toBe(WRONG_PIN)
    const changed = await command(2, { provider: AGENT, command: 'changeAgentPin', oldPin: 468, newPin: 97531 })
    expect([changed.reply.error, changed.configs]).toEqual([undefined, []])
    expect((await command(2, { provider: AGENT, command: 'changeAgentPin', oldPin: 468, newPin: 1111 })).reply.error).toBe(WRONG_PIN)
    expect((await command(2, { provider: AGENT, command: 'changeAgentPin', oldPin: 97531, newPin: 1111 })).reply.error).toBeUndefined()
    expect((await command(3, { provider: AGENT, command: 'changeAgentPin', oldPin: 1111, newPin: 2222 })).reply.error).toBe(NOT_PERMITTED)
  })

  it.each<[number, string | null]>([[468, '0468'], [7, '0007'], [12345, '12345'], [999999, '999999'], [1_000_000, null], [-1, null], [1.5, null]])('reads the PIN %d as %s', (n, text) => {
    expect(pinText(n)).toBe(text)
  })

  it('seeds deposits and withdrawals across the commission bands, and client payments of every subtype', () => {
    const list = agencyTransactions(new Date(2026, 2, 15, 12, 0, 0))
    const agent = list.filter((t) => t.provider === AGENT)
    expect(new Set(agent.map((t) => t.mode))).toEqual(new Set([0, 1]))
    expect(new Set(agent.map((t) => t.amount)).size).toBeGreaterThan(12)
    expect(new Set(list.filter((t) => t.provider === CLIENT && t.mode === 1).map((t) => t.subtype))).toEqual(new Set([0, 1, 2, 3]))
  })
})
