// The record editor against the stand-in service: a real connection slice
// over a real socket, a point-of-sale business store with a categories
// editor, and the toasts and confirmation exactly as the user sees them.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { WebSocket } from 'ws'
import { startPeer, type Peer } from '../../../peer/server'
import { loadLocalTls } from '../../../peer/tls'
import { createCommState, type CommSlice, type SocketLike } from '../comm/commState'
import { createBusinessRegistry } from '../business/registry'
import { defineBusinessStore, recordCollection, recordCollectionByText } from '../business/store'
import { MessageCode } from '../messageCodes'
import { ModuleType } from '../business/types'
import { SFSObject } from '../sfs/index'
import { putTextField, readLong, readText, type WireRecord } from '../records/wire'
import { makeCrudEditor, newEditorState, recordLabel } from './crudEditor'
import { NOT_CONNECTED } from '../business/requestOutcome'

const POS = 2 // the demo company's point-of-sale business
const ADMIN = 1

class Category implements WireRecord {
  id = 0
  name = ''
  created = ''
  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    putTextField(o, 'name', this.name)
    o.putUtfString('created', this.created)
    return o
  }
  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.name = readText(o, 'name')
    this.created = readText(o, 'created')
    return this
  }
}

/** A record of a collection keyed by text (its `code`). */
class Till implements WireRecord {
  id = 0
  code = ''
  label = ''
  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putUtfString('code', this.code)
    o.putUtfString('label', this.label)
    return o
  }
  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.code = readText(o, 'code')
    this.label = readText(o, 'label')
    return this
  }
}

function createPosStore(comm: CommSlice) {
  const registry = createBusinessRegistry({
    sendMessageRequest: (code, message, ok, failed) => comm.sendMessageRequest(code, message, ok, failed),
    now: () => Date.now(),
  })
  comm.setHooks({ processMessage: registry.processMessage })
  const store = defineBusinessStore(
    { sendMessageRequest: (c, m, ok, failed) => comm.sendMessageRequest(c, m, ok, failed), now: () => Date.now() },
    {
      collections: {
        categories: recordCollection(() => new Category()),
        tills: recordCollectionByText(() => new Till()),
      },
      extend: (s) => ({
        categoryEditor: newEditorState<Category>(),
        isSavingCategory: false,
        isDeletingCategory: false,
        tillEditor: newEditorState<Till>(),
        isSavingTill: false,
        isDeletingTill: false,
        ...makeCrudEditor(
          s,
          { entityName: 'categories', stateKey: 'categories', editorKey: 'categoryEditor', displayName: 'Category', displayProperty: 'name', newFunc: () => new Category() },
          () => comm,
        ),
        ...makeCrudEditor(
          s,
          { entityName: 'tills', stateKey: 'tills', editorKey: 'tillEditor', displayName: 'Till', displayProperty: 'label', newFunc: () => new Till() },
          () => comm,
        ),
      }),
    },
  )
  store.model.id = POS
  registry.register(POS, store)
  return store
}

let peer: Peer
let comm: CommSlice
let stopped = false

beforeEach(async () => {
  peer = await startPeer({ record: true })
  peer.collectionRules.set(ModuleType.SUITE_USER_POS, 'tills', { crud: true, textKeys: true, keyField: 'code' })
  const { ca } = loadLocalTls()
  stopped = false
  comm = createCommState({
    now: () => Date.now(),
    // Nothing is scheduled once the test is over: no reconnection, no ping.
    setTimeout: (fn, ms) => (stopped ? null : setTimeout(fn, ms)),
    clearTimeout: (t) => clearTimeout(t as ReturnType<typeof setTimeout>),
    random: () => 0.5,
    socketUrl: () => peer.wsUrl('4500'),
    createSocket: (url) => new WebSocket(url, { ca }) as unknown as SocketLike,
  })
  comm.startConnect()
  await vi.waitFor(() => expect(comm.isConnected).toBe(true))
  const auth = new SFSObject()
  auth.putInt('b', 0)
  auth.putLong('uid', ADMIN)
  auth.putUtfString('tk', peer.sessions.issue(ADMIN, '4500'))
  let signedIn = false
  comm.sendMessageRequest(MessageCode.MESSAGE_AUTH, auth, () => (signedIn = true))
  await vi.waitFor(() => expect(signedIn).toBe(true))
})

afterEach(async () => {
  stopped = true
  comm.socket?.close()
  await peer.close()
})

/** The record requests as sent (the frames' text: the stand-in's handlers may change the parsed objects). */
type Sent = { item?: { id: number }; idLong?: number; idString?: string }
const crudRequests = (): Sent[] =>
  peer.messages.received.filter((f) => f.code === MessageCode.MESSAGE_STORE_CRUD_REQUEST).map((f) => JSON.parse(f.text) as Sent)

/** Waits for the next toast and takes it off the queue, as the manager would. */
async function nextToast() {
  await vi.waitFor(() => expect(comm.notifications.length).toBeGreaterThan(0))
  return { ...comm.notifications.shift()! }
}

describe('record editor against the stand-in', () => {
  it('creates, updates, fails an update, cancels a delete and deletes, with the exact toasts', async () => {
    const store = createPosStore(comm)

    // create
    store.OPEN_CATEGORY_EDITOR_CREATE()
    expect(store.categoryEditor).toMatchObject({ isVisible: true, isEditing: false })
    store.categoryEditor.editingItem!.name = 'Vinywaji'
    store.API_SAVE_CATEGORY()
    expect(store.isSavingCategory).toBe(true)
    expect(await nextToast()).toEqual({ type: 'success', title: 'Category Created', message: '"Vinywaji" has been created.' })
    expect(store.isSavingCategory).toBe(false)
    expect(store.categoryEditor).toEqual({ isVisible: false, isEditing: false, editingItem: null })
    const [id] = [...store.categories.keys()]
    expect(id).toBeGreaterThan(0)
    expect(store.categories.get(id)!.name).toBe('Vinywaji')
    expect(crudRequests().at(-1)!.item!.id).toBe(0)

    // update: the editor works on a copy until the service pushes the change
    store.OPEN_CATEGORY_EDITOR_EDIT(id)
    store.categoryEditor.editingItem!.name = 'Vinywaji baridi'
    expect(store.categories.get(id)!.name).toBe('Vinywaji')
    store.API_SAVE_CATEGORY()
    expect(await nextToast()).toEqual({ type: 'success', title: 'Category Updated', message: '"Vinywaji baridi" has been updated.' })
    expect(store.categories.get(id)!.name).toBe('Vinywaji baridi')
    expect(crudRequests().at(-1)!.item!.id).toBe(id)

    // failed update: the service's text in the toast; the editor keeps the input
    peer.messages.script(MessageCode.MESSAGE_STORE_CRUD_REQUEST, { fail: true, error: 'A category with this name already exists.' })
    store.OPEN_CATEGORY_EDITOR_EDIT(String(id)) // a key from a route
    store.categoryEditor.editingItem!.name = 'Mikate'
    store.API_SAVE_CATEGORY()
    expect(await nextToast()).toEqual({ type: 'error', title: 'Update Failed', message: 'A category with this name already exists.' })
    expect(store.isSavingCategory).toBe(false)
    expect(store.categoryEditor.isVisible).toBe(true)
    expect(store.categoryEditor.editingItem!.name).toBe('Mikate')
    expect(store.categories.get(id)!.name).toBe('Vinywaji baridi')

    // cancel: closing the editor and refusing the confirmation change nothing
    store.CLOSE_CATEGORY_EDITOR()
    expect(store.categories.get(id)!.name).toBe('Vinywaji baridi')
    const sentBefore = crudRequests().length
    store.API_DELETE_CATEGORY(id)
    expect(comm.confirmNotifications).toHaveLength(1)
    const refused = comm.confirmNotifications.shift()!
    expect({ type: refused.type, variant: refused.variant, title: refused.title, message: refused.message }).toEqual({
      type: 'warning',
      variant: 'confirm',
      title: 'Delete Category?',
      message: 'Are you sure you want to delete?',
    })
    // Nothing the refusal might set off waits on the real clock: it stands
    // still while the refusal is given, then runs past every timer that set;
    // a request it sent is told where it leaves, not where it might arrive.
    const sending = vi.spyOn(comm, 'sendMessageRequest')
    const sent: number[] = []
    vi.useFakeTimers({ now: new Date(2026, 2, 18, 10, 0, 0), toFake: ['setTimeout', 'clearTimeout', 'Date'] })
    try {
      refused.onCancel()
      await vi.runOnlyPendingTimersAsync()
    } finally {
      vi.useRealTimers()
      sent.push(...sending.mock.calls.map(([code]) => code))
      sending.mockRestore()
    }
    expect(sent.filter((code) => code === MessageCode.MESSAGE_STORE_CRUD_REQUEST)).toEqual([])
    expect(crudRequests()).toHaveLength(sentBefore)
    expect(store.categories.has(id)).toBe(true)
    expect(comm.notifications).toEqual([])

    // delete
    store.API_DELETE_CATEGORY(id)
    comm.confirmNotifications.shift()!.onConfirm()
    expect(store.isDeletingCategory).toBe(true)
    expect(await nextToast()).toEqual({ type: 'success', title: 'Category Deleted', message: 'The item has been deleted successfully.' })
    expect(store.isDeletingCategory).toBe(false)
    expect(store.categories.has(id)).toBe(false)
    const removal = crudRequests().at(-1)!
    expect(removal).toMatchObject({ idLong: id })
    expect(removal).not.toHaveProperty('idString')
    expect(removal).not.toHaveProperty('item')
  })

  it('reports a failed create and a failed delete with the service text', async () => {
    const store = createPosStore(comm)
    peer.messages.script(MessageCode.MESSAGE_STORE_CRUD_REQUEST, { fail: true, error: 'Category names cannot be empty.' })
    store.OPEN_CATEGORY_EDITOR_CREATE()
    store.API_SAVE_CATEGORY()
    expect(await nextToast()).toEqual({ type: 'error', title: 'Create Failed', message: 'Category names cannot be empty.' })
    expect(store.categoryEditor.isVisible).toBe(true)

    // a record the service does not hold: its own refusal text
    store.message_deleteCategory(404)
    expect(await nextToast()).toEqual({ type: 'error', title: 'Delete Failed', message: 'That record no longer exists.' })
    expect(store.isDeletingCategory).toBe(false)
  })

  it('deletes a record of a text-keyed collection by its text key', async () => {
    const store = createPosStore(comm)
    store.OPEN_TILL_EDITOR_CREATE()
    Object.assign(store.tillEditor.editingItem!, { code: 'NBO-1', label: 'Front till' })
    store.API_SAVE_TILL()
    expect(await nextToast()).toEqual({ type: 'success', title: 'Till Created', message: '"Front till" has been created.' })
    expect([...store.tills.keys()]).toEqual(['NBO-1'])

    store.API_DELETE_TILL('NBO-1')
    comm.confirmNotifications.shift()!.onConfirm()
    expect(await nextToast()).toEqual({ type: 'success', title: 'Till Deleted', message: 'The item has been deleted successfully.' })
    expect(store.tills.size).toBe(0)
    const removal = crudRequests().at(-1)!
    expect(removal).toMatchObject({ idString: 'NBO-1' })
    expect(removal).not.toHaveProperty('idLong')
  })

  it('ignores a save without an item and an edit of a key the collection does not hold', () => {
    const store = createPosStore(comm)
    store.API_SAVE_CATEGORY()
    store.OPEN_CATEGORY_EDITOR_EDIT(99)
    expect(store.categoryEditor).toEqual({ isVisible: false, isEditing: false, editingItem: null })
    expect(store.isSavingCategory).toBe(false)
  })
})

describe('record editor without a connection', () => {
  it.each([
    { action: 'create', flag: 'isSavingCategory' as const, toast: `error:Create Failed:${NOT_CONNECTED}` },
    { action: 'update', flag: 'isSavingCategory' as const, toast: `error:Update Failed:${NOT_CONNECTED}` },
    { action: 'delete', flag: 'isDeletingCategory' as const, toast: `error:Delete Failed:${NOT_CONNECTED}` },
  ])('a $action that cannot leave lets its busy flag fall and says so, an open editor kept open', ({ action, flag, toast }) => {
    const toasts: string[] = []
    const store = defineBusinessStore(
      { sendMessageRequest: () => 0, now: () => 0 },
      {
        collections: { categories: recordCollection(() => new Category()) },
        extend: (s) => ({
          categoryEditor: newEditorState<Category>(),
          isSavingCategory: false,
          isDeletingCategory: false,
          ...makeCrudEditor(
            s,
            { entityName: 'categories', stateKey: 'categories', editorKey: 'categoryEditor', displayName: 'Category', displayProperty: 'name', newFunc: () => new Category() },
            () => ({
              postNotificationSuccess: (title, message) => void toasts.push(`success:${title}:${message}`),
              postNotificationError: (title, message) => void toasts.push(`error:${title}:${message}`),
              postConfirmNotification: (_type, _title, _message, onConfirm) => onConfirm(),
            }),
          ),
        }),
      },
    )
    store.categories.set(4, Object.assign(new Category(), { id: 4, name: 'Dairy' }))
    if (action === 'delete') store.API_DELETE_CATEGORY(4)
    else {
      if (action === 'create') store.OPEN_CATEGORY_EDITOR_CREATE()
      else store.OPEN_CATEGORY_EDITOR_EDIT(4)
      store.categoryEditor.editingItem!.name = 'Bakery'
      store.API_SAVE_CATEGORY()
    }
    expect([store[flag], store.categoryEditor.isVisible, toasts]).toEqual([false, action !== 'delete', [toast]])
  })
})

describe('record labels in messages', () => {
  it.each([
    [{ id: 4, name: 'Sugar', supplier: 17 }, 'supplier', '17'],
    [{ id: 4, name: 'Sugar', supplier: 0 }, 'supplier', 'Sugar'],
    [{ id: 0, name: '', label: '' }, 'label', '#0'],
    [{ id: 9, name: '', rdate: '2026-03-01' }, 'readingDate', '#9'],
    [{ id: 9, name: 'Jane', label: '<b>x</b>' }, 'label', '<b>x</b>'],
  ])('%j labelled by %s is %j', (fields, property, label) => {
    expect(recordLabel(fields as unknown as WireRecord, property)).toBe(label)
  })
})
