// What the point of sale's actions read from the service's replies. They
// send through the foundation's request path (foundation/business/requestOutcome).
import type { SFSObject } from '../../foundation/sfs/index'

/** A text of a reply; empty when absent. */
export const replyText = (reply: SFSObject, key: string): string => reply.getUtfString(key) ?? ''

/** The receipts of a reply (JSON texts), or null when it carries none. */
export function replyReceipts(reply: SFSObject): string[] | null {
  return reply.containsKey('receipts') ? reply.getUtfStringArray('receipts') : null
}

