// The company's live staff sessions as the system pages list them, and the
// push that tells level 1 sessions the list changed.
import { SFSArray, SFSObject, objectToSfs } from '../../../web/foundation/sfs/index'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { formatDateTime } from '../../../web/foundation/format/date'
import { StaffLevel } from '../../../web/foundation/records/foundation'
import type { DemoCompany } from '../../company'
import type { PeerConnection } from '../../messageService'
import type { SessionTable, StaffSession } from '../../sessions'

export interface LiveEntry {
  conn: PeerConnection
  session: StaffSession
}

/** When each socket was first seen live (sockets are never reused). */
export class ConnectionTimes {
  private readonly seen = new Map<number, number>()
  constructor(private readonly now: () => number) {}

  connected(conn: PeerConnection): number {
    let at = this.seen.get(conn.id)
    if (at === undefined) {
      at = this.now()
      this.seen.set(conn.id, at)
    }
    return at
  }

  forget(live: Set<number>): void {
    for (const id of [...this.seen.keys()]) if (!live.has(id)) this.seen.delete(id)
  }
}

export function companyLive(company: DemoCompany, sessions: SessionTable): LiveEntry[] {
  return sessions.liveSessions().filter((e) => e.session.companyCode === company.code)
}

export function sessionsArray(company: DemoCompany, entries: LiveEntry[], times: ConnectionTimes, self: PeerConnection | null, now: number): SFSArray {
  const list = new SFSArray()
  for (const { conn, session } of entries) {
    const user = company.users.get(session.uid)
    list.addSFSObject(
      objectToSfs({
        id: conn.id,
        uid: session.uid,
        username: user?.username ?? '',
        level: user?.level ?? 0,
        kind: 'staff',
        ip: conn.remoteAddress,
        remote: conn.path,
        userAgent: '',
        os: session.device.os,
        device: session.device.type,
        version: session.device.version,
        connected: formatDateTime(new Date(times.connected(conn))),
        lastSeen: formatDateTime(new Date(now)),
        isSelf: conn === self,
      }),
    )
  }
  return list
}

/** Pushes the list to the level 1 sessions of the company that `to` picks, each marked with its own socket; returns how many got it. */
export function pushSessions(company: DemoCompany, sessions: SessionTable, times: ConnectionTimes, now: number, to: (conn: PeerConnection) => boolean): number {
  const entries = companyLive(company, sessions)
  let n = 0
  for (const e of entries) {
    if (!to(e.conn) || company.users.get(e.session.uid)?.level !== StaffLevel.SUPER_USER) continue
    const push = new SFSObject()
    push.putInt('c', MessageCode.MESSAGE_SYSTEM_SESSIONS_UPDATE)
    push.putInt('b', 0)
    push.putSFSArray('sessions', sessionsArray(company, entries, times, e.conn, now))
    e.conn.send(push)
    n++
  }
  return n
}
