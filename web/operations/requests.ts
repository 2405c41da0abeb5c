// How the operations stores (expenses, payroll, and those that join them)
// send their commands: the request goes stamped with the store's business,
// and on the reply the busy flag is cleared and the outcome reported in a
// toast. Nothing changes in the store here beyond what `succeeded` does: the
// service pushes the changed records before it replies.
import type { SFSObject } from '../foundation/sfs/index'
import type { BusinessStore } from '../foundation/business/store'
import type { NotificationPosting } from '../foundation/notifications/queues'
import { useTlrState } from '../foundation/state/tlrState'

export type OperationsNotifier = Pick<NotificationPosting, 'postNotificationSuccess' | 'postNotificationError' | 'postConfirmNotification'>

/** What an operations store needs of the rest of the client; tests pass fakes. */
export interface OperationsEnvironment {
  notifier(): OperationsNotifier
  now(): Date
}

export function browserOperationsEnvironment(): OperationsEnvironment {
  return { notifier: () => useTlrState().comm, now: () => new Date() }
}

/** Shown when a request cannot leave the client, so that no busy flag stays set. */
export const NOT_SENT_ERROR = 'Not connected to the service.'

export interface Outcome {
  title: string
  success: string
  /** Error toast title when it differs from `title`. */
  failureTitle?: string
  /** Runs on either outcome, before anything else (clears the busy flag). */
  done(): void
  /** Runs on success only, after `done`. */
  succeeded?(): void
}

/** Sends `body` with `code`; returns the request id (0 when it could not be sent, reported like a refusal). */
export function sendWithOutcome(store: Pick<BusinessStore, 'GLOBAL_REQUEST'>, env: OperationsEnvironment, code: number, body: SFSObject, outcome: Outcome): number {
  const fail = (error: string | null) => {
    outcome.done()
    env.notifier().postNotificationError(outcome.failureTitle ?? outcome.title, error ?? '')
  }
  const id = store.GLOBAL_REQUEST(
    code,
    body,
    () => {
      outcome.done()
      outcome.succeeded?.()
      env.notifier().postNotificationSuccess(outcome.title, outcome.success)
    },
    fail,
  )
  if (id === 0) fail(NOT_SENT_ERROR)
  return id
}
