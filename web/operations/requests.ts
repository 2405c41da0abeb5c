// How the operations stores (expenses, payroll, and those that join them)
// send their commands: the foundation's request path, reporting to the
// notifier their environment gives (tests pass fakes).
import type { SFSObject } from '../foundation/sfs/index'
import type { NotificationPosting } from '../foundation/notifications/queues'
import { useTlrState } from '../foundation/state/tlrState'
import { sendWithOutcome as sendRequestWithOutcome, type RequestOutcome, type RequestStore } from '../foundation/business/requestOutcome'
export type OperationsNotifier = Pick<NotificationPosting, 'postNotificationSuccess' | 'postNotificationError' | 'postConfirmNotification'>

/** What an operations store needs of the rest of the client; tests pass fakes. */
export interface OperationsEnvironment {
  notifier(): OperationsNotifier
  now(): Date
}

export function browserOperationsEnvironment(): OperationsEnvironment {
  return { notifier: () => useTlrState().comm, now: () => new Date() }
}

export type Outcome = RequestOutcome

/** Sends `body` with `code` through the foundation's request path, reporting to the operations notifier. */
export const sendWithOutcome = (store: RequestStore, env: OperationsEnvironment, code: number, body: SFSObject, outcome: Outcome): number =>
  sendRequestWithOutcome(store, () => env.notifier(), code, body, outcome)
