// The one way a store's action sends a request and settles it: exactly one
// outcome runs for every request, also when it never leaves the client, so
// that no busy flag stays set; the outcome can be reported in a toast under
// the action's title. Collections change only by the service's pushes.
import type { SFSObject } from '../sfs/index'
import type { NotificationPosting } from '../notifications/queues'
import type { BusinessStore } from './store'

/** The failure of a request that could not leave the client. */
export const NOT_CONNECTED = 'Not connected to the service.'

export type RequestStore = Pick<BusinessStore, 'GLOBAL_REQUEST'>

/** Where outcomes go: the connection slice's toast queue. */
export type OutcomeNotifier = Pick<NotificationPosting, 'postNotificationSuccess' | 'postNotificationError'>

/**
 * Sends a request stamped with the store's business. `onFailed` gets the
 * service's text (empty when it gave none), `NOT_CONNECTED` when the request
 * never left, or the error's text when it could not be sent at all. Returns
 * the request id, 0 when it was not sent.
 */
export function sendRequest(
  store: RequestStore,
  code: number,
  body: SFSObject,
  onSuccess: (reply: SFSObject) => void,
  onFailed: (error: string) => void,
): number {
  let id: number
  try {
    id = store.GLOBAL_REQUEST(code, body, onSuccess, (error) => onFailed(error ?? ''))
  } catch (e) {
    onFailed(e instanceof Error && e.message !== '' ? e.message : NOT_CONNECTED)
    return 0
  }
  if (id === 0) onFailed(NOT_CONNECTED)
  return id
}

export interface RequestOutcome {
  /** The toasts' title. */
  title: string
  /** The success toast's text, or how to read it from the reply; none: errors only are reported. */
  success?: string | ((reply: SFSObject) => string)
  /** The error toast's title when it differs from `title`. */
  failureTitle?: string
  /** The error toast's text when the service refused without saying why; none: the empty text. */
  unexplained?: string
  /** Runs on either outcome, first (clears the busy flag). */
  done?(): void
  /**
   * Runs on success, after `done` and before the toast; answering false (or
   * a promise of false) holds the success toast back: what followed the
   * reply failed and has said so itself.
   */
  succeeded?(reply: SFSObject): void | boolean | Promise<void | boolean>
  /** Runs on failure, after `done` and before the toast. */
  failed?(error: string): void
}

/** Sends a request and reports its outcome in a toast; returns the request id (0 when not sent, reported like a refusal). */
export function sendWithOutcome(store: RequestStore, notifier: () => OutcomeNotifier, code: number, body: SFSObject, outcome: RequestOutcome): number {
  const toast = (reply: SFSObject) => {
    const { success } = outcome
    if (success !== undefined) notifier().postNotificationSuccess(outcome.title, typeof success === 'string' ? success : success(reply))
  }
  return sendRequest(
    store,
    code,
    body,
    (reply) => {
      outcome.done?.()
      const then = outcome.succeeded?.(reply)
      if (then instanceof Promise) void then.then((go) => go !== false && toast(reply))
      else if (then !== false) toast(reply)
    },
    (error) => {
      outcome.done?.()
      outcome.failed?.(error)
      notifier().postNotificationError(outcome.failureTitle ?? outcome.title, error === '' && outcome.unexplained !== undefined ? outcome.unexplained : error)
    },
  )
}
