// The record editor that simple synced collections share: open an editor on
// a new record or on a copy of a stored one, save it as create or update,
// delete after a confirmation, and report every outcome in a toast. The
// store's collection changes only when the service pushes it.
import { StoreOp, KeyKind } from '../business/types'
import { crudMessage, type BusinessStore } from '../business/store'
import { sendWithOutcome } from '../business/requestOutcome'
import { MessageCode } from '../messageCodes'
import type { RecordFactory, WireRecord } from '../records/wire'
import { copyRecord } from '../records/wire'
import type { NotificationPosting } from '../notifications/queues'
import { useTlrState } from '../state/tlrState'
import { crudNamesOf, type ConstantForm, type PascalForm } from './crudNames'

export interface CrudEditorState<R extends WireRecord = WireRecord> {
  isVisible: boolean
  /** True when an existing record is edited, false for a new one. */
  isEditing: boolean
  editingItem: R | null
}

/** A closed editor, as stores declare it. */
export function newEditorState<R extends WireRecord>(): CrudEditorState<R> {
  return { isVisible: false, isEditing: false, editingItem: null }
}

export interface CrudDescription<N extends string, R extends WireRecord> {
  /** The collection name, sent as the request's "key". */
  entityName: N
  /** The store field holding the collection (the collection name in every store so far). */
  stateKey: string
  /** The store field holding the editor state. */
  editorKey: string
  /** The record kind in messages, such as "Utility Customer". */
  displayName: string
  /** The record field that names a record in messages. */
  displayProperty: string
  newFunc: RecordFactory<R>
}

/** Where outcomes and questions go: the toast and confirmation queues (the connection slice holds them). */
export type CrudNotifier = Pick<NotificationPosting, 'postNotificationSuccess' | 'postNotificationError' | 'postConfirmNotification'>

/** A record key as pages hold it: a number, or the text of a route or a map key. */
export type RecordKey = number | string

export type CrudActions<N extends string, R extends WireRecord> = {
  [K in `message_create${PascalForm<N>}` | `message_update${PascalForm<N>}`]: (record: R) => void
} & {
  [K in `message_delete${PascalForm<N>}` | `API_DELETE_${ConstantForm<N>}` | `OPEN_${ConstantForm<N>}_EDITOR_EDIT`]: (
    key: RecordKey,
  ) => void
} & {
  [K in `API_SAVE_${ConstantForm<N>}` | `OPEN_${ConstantForm<N>}_EDITOR_CREATE` | `CLOSE_${ConstantForm<N>}_EDITOR`]: () => void
}

type Fields = Record<string, unknown>

/** How a record is named in messages: its display field, else its name, else "#" and its id. */
export function recordLabel(record: WireRecord, displayProperty: string): string {
  const fields = record as unknown as Fields
  const shown = fields[displayProperty]
  if (shown !== undefined && shown !== null && shown !== '' && shown !== 0) return String(shown)
  const name = fields.name
  if (typeof name === 'string' && name !== '') return name
  return `#${String(fields.id ?? 0)}`
}

/**
 * Builds the editor's actions for one collection of a store; the caller
 * mixes them into the store (a store may replace any of them with its own).
 * The store declares the editor state under `editorKey` and the flags
 * `isSaving…`/`isDeleting…` as false.
 */
export function makeCrudEditor<N extends string, R extends WireRecord>(
  store: BusinessStore,
  description: CrudDescription<N, R>,
  notifier: () => CrudNotifier = () => useTlrState().comm,
): CrudActions<N, R> {
  const { entityName, stateKey, editorKey, displayName, displayProperty, newFunc } = description
  const names = crudNamesOf(entityName)
  const fields = store as unknown as Fields
  const editor = (): CrudEditorState<R> => fields[editorKey] as CrudEditorState<R>
  // Actions are looked up on the store when they run, so that a store's own
  // replacement of one of them is the one the others call.
  const call = (action: string, ...args: unknown[]): void => {
    ;(fields[action] as (...a: unknown[]) => void)(...args)
  }

  const keyKind = (): number | undefined => {
    const decl = Object.hasOwn(store.storeMap, entityName) ? store.storeMap[entityName] : undefined
    return decl?.keyType
  }

  /** The key in the form the collection holds its keys. */
  const collectionKey = (key: RecordKey): RecordKey => (keyKind() === KeyKind.KEY_STRING ? String(key) : Number(key))

  // A store that forgot to declare its editor or flags still gets working ones.
  if (!fields[editorKey]) fields[editorKey] = newEditorState<R>()
  if (fields[names.savingFlag] === undefined) fields[names.savingFlag] = false
  if (fields[names.deletingFlag] === undefined) fields[names.deletingFlag] = false

  function save(record: R, updating: boolean): void {
    fields[names.savingFlag] = true
    const label = recordLabel(record, displayProperty)
    sendWithOutcome(store, notifier, MessageCode.MESSAGE_STORE_CRUD_REQUEST, crudMessage(store, StoreOp.STORE_UPSERT, entityName, record), {
      title: `${displayName} ${updating ? 'Updated' : 'Created'}`,
      success: `"${label}" has been ${updating ? 'updated' : 'created'}.`,
      failureTitle: updating ? 'Update Failed' : 'Create Failed',
      done: () => void (fields[names.savingFlag] = false),
      succeeded: () => call(names.closeAction),
    })
  }

  const actions: Record<string, (...args: never[]) => void> = {
    [names.createAction]: (record: R) => save(record, false),
    [names.updateAction]: (record: R) => save(record, true),

    [names.deleteAction]: (key: RecordKey) => {
      fields[names.deletingFlag] = true
      // The key goes in the collection's own form: a text-keyed collection
      // gets the text, a number-keyed one the number.
      const numeric = typeof key === 'number' ? key : key.trim() === '' ? NaN : Number(key)
      const body = crudMessage(store, StoreOp.STORE_REMOVE, entityName, null, Number.isSafeInteger(numeric) ? numeric : null, String(key))
      sendWithOutcome(store, notifier, MessageCode.MESSAGE_STORE_CRUD_REQUEST, body, {
        title: `${displayName} Deleted`,
        success: 'The item has been deleted successfully.',
        failureTitle: 'Delete Failed',
        done: () => void (fields[names.deletingFlag] = false),
      })
    },

    [names.saveAction]: () => {
      const item = editor().editingItem
      if (!item) return
      const id = Number((item as unknown as Fields).id ?? 0)
      call(id > 0 ? names.updateAction : names.createAction, item)
    },

    [names.confirmDeleteAction]: (key: RecordKey) => {
      notifier().postConfirmNotification(
        'warning',
        `Delete ${displayName}?`,
        'Are you sure you want to delete?',
        () => call(names.deleteAction, key),
        () => {},
      )
    },

    [names.openCreateAction]: () => {
      const e = editor()
      e.isVisible = true
      e.isEditing = false
      e.editingItem = newFunc()
    },

    [names.openEditAction]: (key: RecordKey) => {
      const collection = fields[stateKey]
      if (!(collection instanceof Map)) return
      const stored = collection.get(collectionKey(key)) as R | undefined
      if (!stored) return
      const e = editor()
      e.isVisible = true
      e.isEditing = true
      e.editingItem = copyRecord(stored, newFunc)
    },

    [names.closeAction]: () => {
      const e = editor()
      e.isVisible = false
      e.isEditing = false
      e.editingItem = null
    },
  }
  return actions as unknown as CrudActions<N, R>
}
