// How the store's actions talk to the service: one typed request each,
// stamped with the business by GLOBAL_REQUEST; the outcome goes to a toast.
import type { SFSObject } from '../../foundation/sfs/index'
import type { BusinessStore } from '../../foundation/business/store'

/** Where outcomes go: the connection slice's toast queue. */
export interface PosNotifier {
  postNotificationSuccess(title: string, message: string): void
  postNotificationError(title: string, message: string): void
}

/** The failure of a request that could not leave the client (no connection). */
export const NOT_SENT_ERROR = 'Not connected to the service.'

/**
 * Sends a request; `onFailed` gets the service's text, or `NOT_SENT_ERROR`
 * when the request never left (its continuations would otherwise never run
 * and a busy flag would stay set). Returns the request id, 0 when not sent.
 */
export function sendPosRequest(
  store: Pick<BusinessStore, 'GLOBAL_REQUEST'>,
  code: number,
  body: SFSObject,
  onSuccess: (reply: SFSObject) => void,
  onFailed: (error: string) => void,
): number {
  const id = store.GLOBAL_REQUEST(code, body, onSuccess, (error) => onFailed(error ?? ''))
  if (id === 0) onFailed(NOT_SENT_ERROR)
  return id
}

/** A text of a reply; empty when absent. */
export const replyText = (reply: SFSObject, key: string): string => reply.getUtfString(key) ?? ''

/** The receipts of a reply (JSON texts), or null when it carries none. */
export function replyReceipts(reply: SFSObject): string[] | null {
  return reply.containsKey('receipts') ? reply.getUtfStringArray('receipts') : null
}

