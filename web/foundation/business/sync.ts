// Applying the service's sync pushes to the stores' collections.
import { reactive, toRaw } from 'vue'
import type { SFSObject } from '../sfs/index'
import type { WireRecord } from '../records/wire'
import { KeyKind, ObjectKind, StoreOp, type CollectionDecl } from './types'
import { collectionOf, setCollection, type BusinessStore } from './store'
import { RecordMap, mayBeWatched } from './recordMap'

/**
 * A record key as the collection holds it. Keys of a numeric collection must
 * be whole numbers; anything else (an empty key, "abc", "1.5") would land
 * under NaN or 0 and is skipped instead.
 */
export function collectionKey(decl: Pick<CollectionDecl, 'keyType'>, key: string): number | string | undefined {
  if (decl.keyType !== KeyKind.KEY_NUMBER) return key
  if (key.trim() === '') return undefined
  const n = Number(key)
  return Number.isSafeInteger(n) ? n : undefined
}

/**
 * Decodes a payload into a held record without replacing it. The payload is
 * decoded into a scratch record first and only the fields that differ are
 * written through the (reactive) held record, so views holding it follow
 * while an unchanged field costs no notification: a push that re-sends
 * thousands of held records then stays close to the cost of decoding them.
 * Nested values (lists, maps, byte fields) are taken over from the scratch
 * record rather than refilled. watched: false when nothing can depend on the
 * held record's fields yet (see RecordMap); its fields are then written as
 * they stand, without Vue.
 */
export function decodeInPlace(held: WireRecord, payload: SFSObject, newFunc: () => WireRecord, watched = true): void {
  const scratch = newFunc()
  scratch.decode(payload)
  const next = scratch as unknown as Record<string, unknown>
  const current = toRaw(held) as unknown as Record<string, unknown>
  let target: Record<string, unknown> | null = null
  for (const key of Object.keys(next)) {
    const v = next[key]
    if (Object.is(current[key], v)) continue
    // Only a record that changed, and may be watched, is touched through its reactive form.
    target ??= watched ? reactive(current) : current
    target[key] = v
  }
}

function upsertRecords(coll: Map<number | string, WireRecord>, decl: CollectionDecl, payload: SFSObject): void {
  const raw = toRaw(coll)
  const quiet = raw instanceof RecordMap ? raw : null
  // The newest record added without Vue, while it is the newest added.
  let lastQuiet: [number | string, WireRecord] | null = null
  // Each record is read while it is decoded and kept by none (see forEachObject).
  payload.forEachObject((key, value) => {
    const k = collectionKey(decl, key)
    if (k === undefined) return
    const existing = quiet ? quiet.peek(k) : raw.get(k)
    if (existing !== undefined) {
      decodeInPlace(existing, value, decl.newFunc, mayBeWatched(raw, existing))
    } else {
      // A new record is filled before it is added: nothing can be watching it
      // yet, and the collection announces the addition once.
      const record = decl.newFunc()
      record.decode(value)
      if (quiet?.addQuietly(k, record)) {
        lastQuiet = [k, record]
      } else {
        coll.set(k, record)
        lastQuiet = null
      }
    }
  })
  // Records added without Vue are announced by adding the newest of them
  // again through it: one notification for the batch, and the order stays.
  if (lastQuiet) {
    raw.delete(lastQuiet[0])
    coll.set(lastQuiet[0], lastQuiet[1])
  }
}

/** Applies one update ("k", "o", "p") to a store; the update's business id has already chosen the store. */
export function applyStoreUpdate(store: BusinessStore, update: SFSObject, now: number): void {
  store.lastUpdateTimestamp = now
  const name = update.getUtfString('k') ?? ''
  const decl = Object.hasOwn(store.storeMap, name) ? store.storeMap[name] : undefined
  if (!decl) return
  const op = update.getInt('o') ?? 0
  const payload = update.getSFSObject('p')
  if (decl.objType === ObjectKind.OBJECT_DICT) {
    if (op === StoreOp.STORE_UPSERT) {
      if (payload) decodeInPlace(collectionOf(store, name) as WireRecord, payload, decl.newFunc)
    } else if (op === StoreOp.STORE_REMOVE || op === StoreOp.STORE_CLEAR) {
      setCollection(store, name, decl.newFunc())
    }
  } else if (op === StoreOp.STORE_UPSERT) {
    if (payload) upsertRecords(collectionOf(store, name) as Map<number | string, WireRecord>, decl, payload)
  } else if (op === StoreOp.STORE_REMOVE) {
    if (payload) {
      const coll = collectionOf(store, name) as Map<number | string, WireRecord>
      for (const key of payload.getKeysArray()) {
        const k = collectionKey(decl, key)
        if (k !== undefined) coll.delete(k)
      }
    }
  } else if (op === StoreOp.STORE_CLEAR) {
    setCollection(store, name, new RecordMap())
  }
  decl.onStoreChange?.(op, store)
}

/**
 * Applies every update of a `MESSAGE_STORE_SYNC` push in order. Each update
 * names its own business; one for a business without a store is skipped. An
 * update that fails (a faulty change handler) is reported and skipped, so the
 * rest of the batch still applies.
 */
export function applySyncPush(
  message: SFSObject,
  storeFor: (businessId: number) => BusinessStore | undefined,
  now: number,
  onError: (error: unknown, collection: string) => void = (e, k) => console.error(`sync update of ${k} failed`, e),
): void {
  const updates = message.getSFSArray('updates')
  if (!updates) return
  for (let i = 0; i < updates.size(); i++) {
    const update = updates.getSFSObject(i)
    if (!update) continue
    const id = update.getLong('b')
    const store = id === null ? undefined : storeFor(id)
    if (!store) continue
    try {
      applyStoreUpdate(store, update, now)
    } catch (e) {
      onError(e, update.getUtfString('k') ?? '')
    }
  }
}
