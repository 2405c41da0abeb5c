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
import { MONEY_OUT_OF_RANGE } from '../../limits'
import {
  BAD_DRAWER_AMOUNT,
  ENTRY_NOT_FOUND,
  NOTE_TOO_LONG,
  NOTHING_TO_CARRY,
  NO_ACTIVE_SESSION,
  NO_PREVIOUS_SESSION,
  NO_PRINTER_FOR_DRAWER,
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
    // Before any movement: no entries, and the closing is the opening.
    const fresh = await manager.reply({ c: MessageCode.MESSAGE_POS_DRAWER_OPENING, b: SHOP, session: active, day: '', source: 'manual', opening: 10_000 })
    expect(fresh.drawer).toMatchObject({ entries: [], creditTotal: 0, debitTotal: 0, closing: 10_000 })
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
    expect(gone.audit.at(-1)).toMatchObject({ action: 'entry.delete', detail: 'Entry #1', old: '+19.99 / −0.29' })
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
    // The entry's day is the date of its time.
    expect(`${ok.entry.day} `).toMatch(/^\d{4}-\d{2}-\d{2} $/)
    expect(ok.entry.created).toMatch(new RegExp(`^${ok.entry.day} \\d{2}:\\d{2}:\\d{2}$`))
    expect([ok.drawer.creditTotal - before.creditTotal, ok.drawer.closing - before.closing]).toEqual([1250, 1250])

    expect(runPosControl(peer.company, 'drawer-kick fail paper jam')).toContain('paper jam')
    const failed = await open(0, 0)
    expect(failed.entry).toMatchObject({ credit: 0, debit: 0, kickOk: false, kickError: 'paper jam' })
    expect(failed.drawer.entries.at(-1)).toMatchObject({ kickError: 'paper jam' })
    expect((await open(0, 500, 'x'.repeat(60))).entry.kickError).toBe('')

    for (const [credit, debit, note, error] of [
      [-1, 0, '', BAD_DRAWER_AMOUNT],
      [12.5, 0, '', BAD_DRAWER_AMOUNT],
      [100_000_000_000_000, 0, '', MONEY_OUT_OF_RANGE],
      [0, 0, 'x'.repeat(61), NOTE_TOO_LONG],
    ] as const) {
      expect(await open(credit, debit, note)).toMatchObject({ status: false, error })
    }
    expect(posOf(peer.company)!.ledger.entries.get(activeSessionId(peer))!.length).toBe(before.entries.length + 3)

    // No printer named (blank counts as none): the entry is kept, the kick reported as failed.
    const settings = peer.company.collectionsOf(SHOP).get('posSettings')
    if (settings?.kind !== 'dict') throw new Error('no settings held')
    settings.record.putUtfString('printerName', '  ')
    expect((await open(100, 0)).entry).toMatchObject({ kickOk: false, kickError: NO_PRINTER_FOR_DRAWER })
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
    const previousOpening = r.drawer.audit.at(-1).old
    expect(r.drawer.audit.at(-1)).toMatchObject({ action: 'opening.set', detail: 'manual', new: '1234.00' })
    expect(r.drawer.audit.at(-1).day).toBe(r.drawer.audit.at(-1).created.slice(0, 10))
    expect(r.drawer.audit.at(-1).day).toMatch(/^\d{4}-\d{2}-\d{2}$/)
    expect(previousOpening).toMatch(/^\d+\.\d{2}$/)
    const next = (await drawerOf(manager, first + 1)).drawer
    expect(next.opening).toBe(r.drawer.closing)
    expect(next.audit.at(-1)).toMatchObject({ action: 'opening.propagate', detail: `from session #${first}`, new: (r.drawer.closing / 100).toFixed(2) })
    // Audit rows are numbered across the whole ledger, each after the last.
    const ids = [r.drawer.audit.at(-1).id, next.audit.at(-1).id]
    expect(ids[1]).toBe(ids[0] + 1)

    // Carrying again from an unchanged previous session changes nothing later.
    const again = await manager.reply({ c: MessageCode.MESSAGE_POS_DRAWER_OPENING, b: SHOP, session: first + 1, day: '', source: 'carried', opening: 0 })
    expect([again.drawer.opening, again.propagated]).toEqual([next.opening, []])

    // A session set by hand stops the chain: the ones after it keep their opening.
    expect((await manager.reply({ c: MessageCode.MESSAGE_POS_DRAWER_OPENING, b: SHOP, session: first + 2, day: '', source: 'manual', opening: 50_000 })).propagated).toEqual([first + 3, first + 4])
    const changed = await manager.reply({ c: MessageCode.MESSAGE_POS_DRAWER_OPENING, b: SHOP, session: first, day: '', source: 'manual', opening: 100_000 })
    expect([changed.propagated, changed.drawer.audit.at(-1).old]).toEqual([[first + 1], '1234.00'])

    // Carrying needs an earlier session with an opening; an unknown session is refused.
    const opening = (session: number, source: string) => manager.reply({ c: MessageCode.MESSAGE_POS_DRAWER_OPENING, b: SHOP, session, day: '', source, opening: 0 })
    expect(await opening(999_999, 'manual')).toMatchObject({ status: false, error: UNKNOWN_SESSION })
    expect(await opening(first, 'carried')).toMatchObject({ status: false, error: NOTHING_TO_CARRY })
    expect(await opening(1, 'carried')).toMatchObject({ status: false, error: NO_PREVIOUS_SESSION })
    // The first session still takes an opening set by hand.
    expect(await opening(1, 'manual')).toMatchObject({ status: true, drawer: { session: 1, opening: 0, source: 'manual' } })
    expect((await drawerOf(manager, 1)).drawer.audit.at(-1)).toMatchObject({ action: 'opening.set', old: '', new: '0.00' })
    // It has no movements: a change to one is refused as not found, not as an unknown session.
    expect(await manager.reply({ c: MessageCode.MESSAGE_POS_DRAWER_ENTRY, b: SHOP, session: 1, id: 1, deleted: true })).toMatchObject({ status: false, error: ENTRY_NOT_FOUND })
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
    // The seeded first movement: a float of 2,000.00 put in.
    expect([entry.id, entry.credit, entry.debit, entry.note]).toEqual([1, 200_000, 0, 'Change float'])
    const [amount, detail] = ['+2000.00 / −0.00', 'Entry #1: Change float']
    expect(gone.drawer.audit.at(-1)).toMatchObject({ action: 'entry.delete', username: 'Otieno Manager', detail, old: amount, new: '' })
    // Deleting it again changes nothing and adds no audit row.
    const twice = await toggle(true)
    expect(twice.drawer.audit.length).toBe(gone.drawer.audit.length)
    // The session after it carried its opening: it follows the new closing.
    expect((await drawerOf(manager, s + 1)).drawer.opening).toBe(gone.drawer.closing)

    const back = await toggle(false)
    expect([back.drawer.closing, back.drawer.audit.at(-1).action]).toEqual([before.closing, 'entry.restore'])
    expect(back.drawer.audit.at(-1)).toMatchObject({ detail, old: '', new: amount })
    expect(back.drawer.entries.find((e: Json) => e.id === entry.id)).toMatchObject({ deleted: false, deletedAt: '', deletedBy: 0, deletedByName: '' })
    expect(await manager.reply({ c: MessageCode.MESSAGE_POS_DRAWER_ENTRY, b: SHOP, session: 999_999, id: entry.id, deleted: true })).toMatchObject({ status: false, error: UNKNOWN_SESSION })
    expect(await toggle(true, 999)).toMatchObject({ status: false, error: ENTRY_NOT_FOUND })
  })
})
