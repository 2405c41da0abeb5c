import type { SFSObject } from '../sfs/index'
import type { WireRecord, RecordFactory } from '../records/wire'

/** Operation codes of sync updates and of the generic record request. */
export const StoreOp = {
  STORE_UPSERT: 2,
  STORE_REMOVE: 4,
  STORE_CLEAR: 8,
} as const
export type StoreOp = (typeof StoreOp)[keyof typeof StoreOp]

/** A collection is one record (a settings object) or a map of records by key. */
export const ObjectKind = { OBJECT_DICT: 0, OBJECT_RECORD: 1 } as const
export type ObjectKind = (typeof ObjectKind)[keyof typeof ObjectKind]

/** How an `OBJECT_RECORD` collection holds its keys. */
export const KeyKind = { KEY_STRING: 0, KEY_NUMBER: 1 } as const
export type KeyKind = (typeof KeyKind)[keyof typeof KeyKind]

export const ModuleType = {
  SUITE_USER_SMS: -1,
  SUITE_USER_ADMIN: 0,
  SUITE_USER_TENANT: 1,
  SUITE_USER_PAYMENTS: 2,
  SUITE_USER_EXPENSES: 3,
  SUITE_USER_PAYROLL: 4,
  SUITE_USER_UTILITY: 5,
  SUITE_USER_POS: 6,
  SUITE_USER_FLEET: 7,
  SUITE_USER_CARWASH: 8,
  SUITE_USER_ADVOCATE: 9,
  SUITE_USER_MPESA: 10,
  SUITE_USER_INTEGRATION: 11,
  SUITE_USER_ISP: 12,
  SUITE_USER_CINEMA: 13,
  SUITE_USER_TRADING: 14,
} as const
export type ModuleType = (typeof ModuleType)[keyof typeof ModuleType]

/** One sidebar entry of a business (the staff shell shows the active ones). */
export interface AdminRoute {
  /** Path segment under the business's area root. */
  id: string
  icon: string
  label: string
  active: boolean
  /** Shown only to users holding the permission "sidebar." + id (+ "." + child id). */
  requireAuth?: boolean
  children?: AdminRoute[]
}

export type OnSuccess = (reply: SFSObject) => void
export type OnFailed = (error: string | null) => void

/** One synced collection of a store; the store field of the same name holds its data. */
export interface CollectionDecl<R extends WireRecord = WireRecord, S = unknown> {
  name: string
  objType: ObjectKind
  keyType: KeyKind
  newFunc: RecordFactory<R>
  /** Called after each update of this collection, with the operation and the store. */
  onStoreChange?: (op: number, store: S) => void
}

/** What a business store needs from the rest of the client store. */
export interface BusinessStoreContext {
  /** The connection's request sender (envelope "c" and "r", reply matching). */
  sendMessageRequest(code: number, message: SFSObject, onSuccess?: OnSuccess, onFailed?: OnFailed): number
  /** Milliseconds since the epoch (the time of sync updates). */
  now(): number
  /** A `MESSAGE_VERSION` push to the system business: the handshake's version comparison. */
  processVersionPush?(message: SFSObject): void
}
