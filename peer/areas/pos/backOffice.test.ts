// The stand-in's back office: stopping, resuming and rolling the selling
// session with the pushes before each reply, and the cash drawer ledger
// (reading, recording cash with the kick, openings set and carried on, entries
// deleted and restored) with its permissions.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { PosSession } from '../../../web/pos/core/records/index'
import { peerPerTest, type Json, type PeerClient } from '../../testing/testPeer'
import { seedDemoCompany } from '../../seed'
import type { Peer } from '../../server'
import {
  BAD_DRAWER_AMOUNT,
  ENTRY_NOT_FOUND,
  NOTE_TOO_LONG,
  NO_ACTIVE_SESSION,
  NOT_PERMITTED,
  NO_LIVE_SESSION,
  SESSION_IS_LIVE,
  UNKNOWN_SESSION,
  posOf,
  runPosControl,
} from './index'

const stand = peerPerTest()
const SHOP = 2

async function shop(): Promise<Peer> {
  return stand.start({ company: seedDemoCompany(new Date(2026, 0, 15, 12, 0, 0)) })
}

const pushes = (frames: Json[]) => frames.filter((f) => f.c === MessageCode.MESSAGE_STORE_SYNC && f.r === undefined)
const pushedKeys = (frames: Json[]) => pushes(frames).flatMap((p) => (p.updates as Json[]).map((u) => u.k))

function activeSessionId(peer: Peer): number {
  const col = peer.company.collectionsOf(SHOP).get('activeSession')
  return col?.kind === 'dict' ? (col.record.getLong('session') ?? 0) : 0
}

function session(peer: Peer, id: number): PosSession {
  const col = peer.company.collectionsOf(SHOP).get('sessions')
  const r = col?.kind === 'records' ? col.records.get(String(id)) : undefined
  if (!r) throw new Error(`session ${id} not held`)
  return new PosSession().decode(r)
}

const drawerOf = async (c: PeerClient, sessionId: number) => c.reply({ c: MessageCode.MESSAGE_POS_DRAWER_DAY, b: SHOP, session: sessionId, day: '' })

describe('selling sessions (2007-2009)', () => {
  it('stops, resumes and rolls the current session, pushing sessions and the active session before each reply', async () => {
    const peer = await shop()
    const manager = await stand.signedIn(peer, 2)
    const first = activeSessionId(peer)
    const send = (code: number) => manager.request({ c: code, b: SHOP })

    let frames = await send(MessageCode.MESSAGE_POS_STOP_SESSION)
    expect(frames.at(-1)!.status).toBe(true)
    expect(pushedKeys(frames)).toEqual(['sessions', 'activeSession'])
    expect([session(peer, first).status, session(peer, first).stopped]).toEqual([1, expect.stringMatching(/^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/)])
    expect((await send(MessageCode.MESSAGE_POS_STOP_SESSION)).at(-1)).toMatchObject({ status: false, error: NO_LIVE_SESSION })
    expect(await manager.reply({ c: MessageCode.MESSAGE_POS_DRAWER_OPEN, b: SHOP, credit: 100, debit: 0, note: '' })).toMatchObject({ status: false, error: NO_ACTIVE_SESSION })

    frames = await send(MessageCode.MESSAGE_POS_RESUME_SESSION)
    expect([frames.at(-1)!.status, ...pushedKeys(frames)]).toEqual([true, 'sessions', 'activeSession'])
    expect([session(peer, first).status, session(peer, first).stopped]).toEqual([0, ''])
    expect((await send(MessageCode.MESSAGE_POS_RESUME_SESSION)).at(-1)).toMatchObject({ status: false, error: SESSION_IS_LIVE })

    frames = await send(MessageCode.MESSAGE_POS_ROLLOVER_SESSION)
    expect(frames.at(-1)!.status).toBe(true)
    expect(pushedKeys(frames)).toEqual(['stocksheets', 'sessions', 'activeSession'])
    const next = activeSessionId(peer)
    expect(next).toBeGreaterThan(first)
    expect([session(peer, first).status, session(peer, next).status, session(peer, next).stocksheet]).toEqual([1, 0, expect.any(Number)])
    // Selling goes on in the new session, its drawer opening with the last one's closing.
    expect(session(peer, next).stocksheet).toBeGreaterThan(session(peer, first).stocksheet)
    const drawers = [(await drawerOf(manager, first)).drawer, (await drawerOf(manager, next)).drawer]
    expect([drawers[1].opening, drawers[1].source]).toEqual([drawers[0].closing, 'carried'])
  })

  it('refuses the session requests to a user without the sessions page', async () => {
    const peer = await shop()
    const cashier = await stand.signedIn(peer, 3)
    for (const code of [MessageCode.MESSAGE_POS_STOP_SESSION, MessageCode.MESSAGE_POS_RESUME_SESSION, MessageCode.MESSAGE_POS_ROLLOVER_SESSION]) {
      expect(await cashier.reply({ c: code, b: SHOP })).toMatchObject({ status: false, error: NOT_PERMITTED })
    }
    expect(session(peer, activeSessionId(peer)).status).toBe(0)
  })
})

describe('the cash drawer (2027-2030)', () => {
  it('answers a session\'s drawer with running balances and totals, and refuses an unknown session', async () => {
    const peer = await shop()
    const manager = await stand.signedIn(peer, 2)
    // A fresh session with a float of 100.00 set by hand, then a sale of 19.99 with 0.29 change and 5.00 paid out.
    expect((await manager.request({ c: MessageCode.MESSAGE_POS_ROLLOVER_SESSION, b: SHOP })).at(-1)!.status).toBe(true)
    const active = activeSessionId(peer)
    expect(await manager.reply({ c: MessageCode.MESSAGE_POS_DRAWER_OPENING, b: SHOP, session: active, day: '', source: 'manual', opening: 10_000 })).toMatchObject({ status: true })
    for (const [credit, debit] of [[1_999, 29], [0, 500]]) {
      expect(await manager.reply({ c: MessageCode.MESSAGE_POS_DRAWER_OPEN, b: SHOP, credit, debit, note: '' })).toMatchObject({ status: true })
    }
    const d = (await drawerOf(manager, active)).drawer
    expect(d).toMatchObject({ session: active, opening: 10_000, source: 'manual', creditTotal: 1_999, debitTotal: 529, closing: 11_470 })
    // Entries are numbered from 1 in each session.
    expect((d.entries as Json[]).map((e) => [e.id, e.credit, e.debit, e.running])).toEqual([[1, 1_999, 29, 11_970], [2, 0, 500, 11_470]])

    // The sale taken back: it counts in nothing, and the running balance skips it.
    const sale = (d.entries as Json[])[0]
    const gone = (await manager.reply({ c: MessageCode.MESSAGE_POS_DRAWER_ENTRY, b: SHOP, session: active, id: sale.id, deleted: true })).drawer
    expect(gone).toMatchObject({ creditTotal: 0, debitTotal: 500, closing: 9_500 })
    expect((gone.entries as Json[]).map((e) => [e.deleted, e.runningSet, e.running])).toEqual([[true, false, 0], [false, true, 9_500]])

    expect(await drawerOf(manager, 999_999)).toMatchObject({ status: false, error: UNKNOWN_SESSION })
    expect((await drawerOf(manager, 0)).drawer.session).toBe(active)
  })

  it('records cash in the active session with the kick, and keeps the entry when the kick fails', async () => {
    const peer = await shop()
    const manager = await stand.signedIn(peer, 2)
    const open = (credit: number, debit: number, note = '') => manager.reply({ c: MessageCode.MESSAGE_POS_DRAWER_OPEN, b: SHOP, credit, debit, note })
    const before = (await drawerOf(manager, 0)).drawer

    const ok = await open(1250, 0, 'M-Pesa deposit')
    expect(ok.entry).toMatchObject({ credit: 1250, kickOk: true, kickError: '', username: 'Otieno Manager' })
    expect([ok.drawer.creditTotal - before.creditTotal, ok.drawer.closing - before.closing]).toEqual([1250, 1250])

    expect(runPosControl(peer.company, 'drawer-kick fail paper jam')).toContain('paper jam')
    const failed = await open(0, 0)
    expect(failed.entry).toMatchObject({ credit: 0, debit: 0, kickOk: false, kickError: 'paper jam' })
    expect(failed.drawer.entries.at(-1)).toMatchObject({ kickError: 'paper jam' })
    expect((await open(0, 500)).entry.kickError).toBe('')

    for (const [credit, debit, note, error] of [[-1, 0, '', BAD_DRAWER_AMOUNT], [12.5, 0, '', BAD_DRAWER_AMOUNT], [0, 0, 'x'.repeat(61), NOTE_TOO_LONG]] as const) {
      expect(await open(credit, debit, note)).toMatchObject({ status: false, error })
    }
    expect(posOf(peer.company)!.ledger.entries.get(activeSessionId(peer))!.length).toBe(before.entries.length + 3)
  })

  it('refuses opening and entry changes without "drawer.manage", and drawer reads without the drawer page', async () => {
    const peer = await shop()
    const cashier = await stand.signedIn(peer, 3)
    const active = activeSessionId(peer)
    expect(await cashier.reply({ c: MessageCode.MESSAGE_POS_DRAWER_OPENING, b: SHOP, session: active, day: '', source: 'manual', opening: 100 })).toMatchObject({ status: false, error: NOT_PERMITTED })
    expect(await cashier.reply({ c: MessageCode.MESSAGE_POS_DRAWER_ENTRY, b: SHOP, session: active, id: 1, deleted: true })).toMatchObject({ status: false, error: NOT_PERMITTED })
    expect(await drawerOf(cashier, active)).toMatchObject({ status: false, error: NOT_PERMITTED })
    expect(posOf(peer.company)!.ledger.openings.get(active)?.cents).not.toBe(100)
  })

  it('carries a changed opening on to the later carried sessions and lists them', async () => {
    const peer = await shop()
    const manager = await stand.signedIn(peer, 2)
    const active = activeSessionId(peer)
    const first = active - 4 // the seeded float set by hand; the four after it carried
    const r = await manager.reply({ c: MessageCode.MESSAGE_POS_DRAWER_OPENING, b: SHOP, session: first, day: '', source: 'manual', opening: 123_400 })
    expect(r.status).toBe(true)
    expect(r.propagated).toEqual([first + 1, first + 2, first + 3, first + 4])
    expect(r.drawer).toMatchObject({ opening: 123_400, source: 'manual' })
    const next = (await drawerOf(manager, first + 1)).drawer
    expect(next.opening).toBe(r.drawer.closing)
    expect(next.audit.at(-1)).toMatchObject({ action: 'opening.propagate', new: (r.drawer.closing / 100).toFixed(2) })

    // Carrying again from an unchanged previous session changes nothing later.
    const again = await manager.reply({ c: MessageCode.MESSAGE_POS_DRAWER_OPENING, b: SHOP, session: first + 1, day: '', source: 'carried', opening: 0 })
    expect([again.drawer.opening, again.propagated]).toEqual([next.opening, []])
  })

  it('deletes and restores an entry: it stays listed, counts in nothing while deleted, and the audit says so', async () => {
    const peer = await shop()
    const manager = await stand.signedIn(peer, 2)
    const s = activeSessionId(peer) - 1
    const before = (await drawerOf(manager, s)).drawer
    const entry = (before.entries as Json[]).find((e) => !e.deleted)!
    const toggle = (deleted: boolean, id = entry.id) => manager.reply({ c: MessageCode.MESSAGE_POS_DRAWER_ENTRY, b: SHOP, session: s, id, deleted })

    const gone = await toggle(true)
    expect(gone.drawer.entries.find((e: Json) => e.id === entry.id)).toMatchObject({ deleted: true, deletedByName: 'Otieno Manager', runningSet: false })
    expect(gone.drawer.closing).toBe(before.closing - entry.credit + entry.debit)
    expect(gone.drawer.audit.at(-1)).toMatchObject({ action: 'entry.delete', username: 'Otieno Manager' })
    // The session after it carried its opening: it follows the new closing.
    expect((await drawerOf(manager, s + 1)).drawer.opening).toBe(gone.drawer.closing)

    const back = await toggle(false)
    expect([back.drawer.closing, back.drawer.audit.at(-1).action]).toEqual([before.closing, 'entry.restore'])
    expect(await toggle(true, 999)).toMatchObject({ status: false, error: ENTRY_NOT_FOUND })
  })
})
