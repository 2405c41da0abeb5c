// The business store: one per business, built from the common base by a
// factory chosen by module type. It holds the business's synced collections
// as fields named like the collections and sends every request stamped with
// its business id. The client never edits its mirror: it asks the service,
// and the service pushes the changed collections.
import { markRaw, reactive } from 'vue'
import { SFSObject } from '../sfs/index'
import { RecordMap } from './recordMap'
import { MessageCode } from '../messageCodes'
import { BusinessDescriptor } from '../records/foundation'
import type { RecordFactory, WireRecord } from '../records/wire'
import {
  KeyKind,
  ObjectKind,
  StoreOp,
  type AdminRoute,
  type BusinessStoreContext,
  type CollectionDecl,
  type OnFailed,
  type OnSuccess,
} from './types'

export interface BusinessStore {
  model: BusinessDescriptor
  dataReady: boolean
  dataRequestBusy: boolean
  adminRoutes: AdminRoute[]
  /** Route for a user bound to this business; no store sets it yet. */
  clientLandingRoute: string
  /** Payment provider ids of this business, from its descriptor. */
  paybillProviders: number[]
  /** Collection declarations by name (not reactive: they never change). */
  storeMap: Record<string, CollectionDecl>
  /** Time of the last sync update; 0 shows the business as "Pending". */
  lastUpdateTimestamp: number
  /** Sends a request stamped with this business's id; returns the request id (0: not sent). */
  GLOBAL_REQUEST(code: number, message: SFSObject, onSuccess?: OnSuccess, onFailed?: OnFailed): number
  /** Asks the service to upsert or remove one record of a collection. */
  CRUD_REQUEST(
    command: number,
    key: string,
    onSuccess?: OnSuccess,
    onFailed?: OnFailed,
    item?: WireRecord | null,
    idLong?: number | null,
    idString?: string | null,
  ): number
  /** Pushes other than sync updates that name this business. */
  processMessage(code: number, message: SFSObject): void
  /** Rebuilds `adminRoutes`. */
  makeAdminRoutes(): void
}

/**
 * The body of a request (`MESSAGE_STORE_CRUD_REQUEST`) that upserts or
 * removes one record of a collection of the store: an upsert carries the
 * record, a removal its id.
 */
export function crudMessage(
  store: Pick<BusinessStore, 'storeMap'>,
  command: number,
  key: string,
  item?: WireRecord | null,
  idLong?: number | null,
  idString?: string | null,
): SFSObject {
  const message = new SFSObject()
  message.putInt('command', command)
  message.putUtfString('key', key)
  if (command === StoreOp.STORE_REMOVE) {
    // The id goes in the form the collection keys its records by; an id of
    // the other form is not sent (the service then refuses the request).
    const decl = Object.hasOwn(store.storeMap, key) ? store.storeMap[key] : undefined
    if (decl?.keyType === KeyKind.KEY_NUMBER && idLong != null) message.putLong('idLong', idLong)
    else if (decl?.keyType === KeyKind.KEY_STRING && idString != null) message.putUtfString('idString', idString)
  } else if (item) {
    message.putSFSObject('item', item.encode())
  }
  return message
}

/** A collection as a store factory declares it; the name comes from its key. */
export interface CollectionSpec<R extends WireRecord, V> {
  objType: ObjectKind
  keyType: KeyKind
  newFunc: RecordFactory<R>
  onStoreChange?: (op: number, store: BusinessStore) => void
  /** Type of the store field; never set. */
  readonly __value?: V
}

/** A map of records by number (`KEY_NUMBER`, the usual case) or by text. */
export function recordCollection<R extends WireRecord>(
  newFunc: RecordFactory<R>,
  onStoreChange?: (op: number, store: BusinessStore) => void,
): CollectionSpec<R, Map<number, R>> {
  return { objType: ObjectKind.OBJECT_RECORD, keyType: KeyKind.KEY_NUMBER, newFunc, onStoreChange }
}

export function recordCollectionByText<R extends WireRecord>(
  newFunc: RecordFactory<R>,
  onStoreChange?: (op: number, store: BusinessStore) => void,
): CollectionSpec<R, Map<string, R>> {
  return { objType: ObjectKind.OBJECT_RECORD, keyType: KeyKind.KEY_STRING, newFunc, onStoreChange }
}

/** One record (a settings object); the key kind only matters for removals by id. */
export function dictCollection<R extends WireRecord>(
  newFunc: RecordFactory<R>,
  onStoreChange?: (op: number, store: BusinessStore) => void,
  keyType: KeyKind = KeyKind.KEY_STRING,
): CollectionSpec<R, R> {
  return { objType: ObjectKind.OBJECT_DICT, keyType, newFunc, onStoreChange }
}

// eslint-disable-next-line @typescript-eslint/no-explicit-any
type AnySpec = CollectionSpec<any, any>
export type CollectionValues<D extends Record<string, AnySpec>> = {
  [N in keyof D]: D[N] extends CollectionSpec<WireRecord, infer V> ? V : never
}

export interface BusinessStoreOptions<D extends Record<string, AnySpec>, X extends object> {
  collections?: D
  /** Members added to (or replacing those of) the base: actions, page state, `processMessage`, `makeAdminRoutes`. */
  extend?: (store: BusinessStore & CollectionValues<D>) => X
}

/** An empty value for a collection: a new record, or an empty map. */
export function emptyCollection(decl: Pick<CollectionDecl, 'objType' | 'newFunc'>): WireRecord | Map<number | string, WireRecord> {
  return decl.objType === ObjectKind.OBJECT_DICT ? decl.newFunc() : new RecordMap()
}

/**
 * Builds a business store: the base members, the declared collections (each
 * also a field of the same name) and whatever `extend` adds. Every call
 * builds a new, independent store.
 */
export function defineBusinessStore<D extends Record<string, AnySpec> = Record<never, AnySpec>, X extends object = object>(
  ctx: BusinessStoreContext,
  options: BusinessStoreOptions<D, X> = {},
): BusinessStore & CollectionValues<D> & X {
  // The store's operations refer to the finished (reactive) store, so that
  // they can be taken off it and passed around as plain functions.
  // eslint-disable-next-line prefer-const
  let store: BusinessStore
  const storeMap: Record<string, CollectionDecl> = Object.create(null)

  const base: BusinessStore & Record<string, unknown> = {
    model: new BusinessDescriptor(),
    dataReady: false,
    dataRequestBusy: false,
    adminRoutes: [],
    clientLandingRoute: '',
    paybillProviders: [],
    storeMap: markRaw(storeMap),
    lastUpdateTimestamp: 0,

    GLOBAL_REQUEST(code, message, onSuccess, onFailed) {
      message.putInt('b', store.model.id)
      return ctx.sendMessageRequest(code, message, onSuccess, onFailed)
    },

    CRUD_REQUEST(command, key, onSuccess, onFailed, item, idLong, idString) {
      return store.GLOBAL_REQUEST(MessageCode.MESSAGE_STORE_CRUD_REQUEST, crudMessage(store, command, key, item, idLong, idString), onSuccess, onFailed)
    },

    processMessage() {},
    makeAdminRoutes() {},
  }

  for (const [name, spec] of Object.entries(options.collections ?? {})) {
    const decl: CollectionDecl = {
      name,
      objType: spec.objType,
      keyType: spec.keyType,
      newFunc: spec.newFunc,
      onStoreChange: spec.onStoreChange as CollectionDecl['onStoreChange'],
    }
    storeMap[name] = decl
    base[name] = emptyCollection(decl)
  }

  store = reactive(base) as unknown as BusinessStore
  const full = store as BusinessStore & CollectionValues<D> & X
  if (options.extend) Object.assign(full, options.extend(full as BusinessStore & CollectionValues<D>))
  return full
}

/** Reads a store's collection by name (sync code and generic pages). */
export function collectionOf(store: BusinessStore, name: string): unknown {
  return (store as unknown as Record<string, unknown>)[name]
}

export function setCollection(store: BusinessStore, name: string, value: unknown): void {
  ;(store as unknown as Record<string, unknown>)[name] = value
}
