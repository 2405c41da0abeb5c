// Changes of a business's collections reach every live staff session that
// may open that business as one `MESSAGE_STORE_SYNC` push, sent before the
// reply of the request that made them.
import type { SFSObject } from '../web/foundation/sfs/index'
import { sfsToJsonText } from '../web/foundation/sfs/index'
import { MessageCode } from '../web/foundation/messageCodes'
import type { DemoCompany } from './company'
import { sessionMayOpen, type SessionTable } from './sessions'
import { boundReach, reachableUpdates } from './boundReach'
import { syncPush } from './wire'
import { ReplyError } from './messageService'

/** The answer to a change whose push cannot be written (records sit three levels deeper in a push than in a request). */
export const UNKEEPABLE_RECORD = 'This record cannot be kept: it nests too deeply or holds a value out of range.'

/**
 * Keeps a change and pushes its updates. The push is written first and the
 * change kept only when that worked, so a change that could not be sent is
 * never kept behind a failure reply.
 */
export function syncChange(company: DemoCompany, sessions: SessionTable, businessId: number, updates: SFSObject[], keep: () => void): void {
  let text: string
  try {
    text = sfsToJsonText(syncPush(MessageCode.MESSAGE_STORE_SYNC, businessId, updates))
  } catch {
    throw new ReplyError(UNKEEPABLE_RECORD)
  }
  keep()
  for (const { conn, session } of sessions.liveSessions()) {
    if (session.companyCode !== company.code) continue
    const user = company.users.get(session.uid)
    if (!user) continue
    if (sessionMayOpen(company, user, session, businessId)) {
      conn.sendText(text)
      continue
    }
    // A session bound elsewhere hears of its own methods' records only.
    const reach = boundReach(company, user, session, businessId)
    const mine = reach ? reachableUpdates(updates, reach) : []
    if (mine.length > 0) conn.sendText(sfsToJsonText(syncPush(MessageCode.MESSAGE_STORE_SYNC, businessId, mine)))
  }
}
