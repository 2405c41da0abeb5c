// Changes of a business's collections reach every live staff session that
// may open that business as one `MESSAGE_STORE_SYNC` push, sent before the
// reply of the request that made them.
import type { SFSObject } from '../web/foundation/sfs/index'
import { sfsToJsonText } from '../web/foundation/sfs/index'
import { MessageCode } from '../web/foundation/messageCodes'
import type { DemoCompany } from './company'
import type { SessionTable } from './sessions'
import { sessionMayOpen } from './handshake'
import { syncPush } from './wire'

/**
 * Keeps a change and pushes its updates. The push is written first and the
 * change kept only when that worked, so a change that could not be sent is
 * never kept behind a failure reply.
 */
export function syncChange(company: DemoCompany, sessions: SessionTable, businessId: number, updates: SFSObject[], keep: () => void): void {
  const text = sfsToJsonText(syncPush(MessageCode.MESSAGE_STORE_SYNC, businessId, updates))
  keep()
  for (const { conn, session } of sessions.liveSessions()) {
    if (session.companyCode !== company.code) continue
    const user = company.users.get(session.uid)
    if (user && sessionMayOpen(company, user, session, businessId)) conn.sendText(text)
  }
}
