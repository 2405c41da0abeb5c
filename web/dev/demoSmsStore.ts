// A business store with an SMS template editor for the kit page. Its
// "service" lives in the page: it answers every record request at once and
// pushes the change back through the real sync path, so the panel behaves
// as it does against the service (toasts, confirmation, flags).
import { SFSObject } from '@/foundation/sfs/index'
import { MessageCode } from '@/foundation/messageCodes'
import { defineBusinessStore, recordCollection } from '@/foundation/business/store'
import { applyStoreUpdate } from '@/foundation/business/sync'
import { StoreOp } from '@/foundation/business/types'
import { SmsTemplate } from '@/foundation/records/foundation'
import { makeCrudEditor, newEditorState } from '@/foundation/editor/crudEditor'

const SEED: [number, string, string][] = [
  [1, 'Rent reminder', 'Hello {name}, your rent for {unit} at {building} is due on {date}. Balance: KES {balance}.'],
  [2, 'Balance follow-up', 'Dear {name},\nyour balance is KES {balance}. Pay via paybill, account {account}.'],
  [3, 'Water interruption', 'Water supply to {building} will be interrupted tomorrow from 9am. We apologise.'],
]

export function createDemoSmsStore(options: { failNextSave: () => boolean }) {
  let nextId = SEED.length + 1
  // eslint-disable-next-line prefer-const
  let store: ReturnType<typeof build>

  function answer(message: SFSObject, onSuccess?: (reply: SFSObject) => void, onFailed?: (error: string | null) => void) {
    const command = message.getInt('command')
    const key = message.getUtfString('key') ?? ''
    setTimeout(() => {
      if (command === StoreOp.STORE_UPSERT && options.failNextSave()) {
        onFailed?.('A template with this name already exists.')
        return
      }
      const update = new SFSObject()
      update.putUtfString('k', key)
      update.putInt('o', command ?? 0)
      const payload = new SFSObject()
      if (command === StoreOp.STORE_UPSERT) {
        const item = message.getSFSObject('item') ?? new SFSObject()
        const id = item.getLong('id') || nextId++
        item.putLong('id', id)
        payload.putSFSObject(String(id), item)
      } else {
        payload.putSFSObject(String(message.getLong('idLong') ?? 0), new SFSObject())
      }
      update.putSFSObject('p', payload)
      applyStoreUpdate(store, update, Date.now())
      const reply = new SFSObject()
      reply.putBool('status', true)
      onSuccess?.(reply)
    }, 400)
    return 1
  }

  function build() {
    return defineBusinessStore(
      {
        sendMessageRequest: (code, message, onSuccess, onFailed) =>
          code === MessageCode.MESSAGE_STORE_CRUD_REQUEST ? answer(message, onSuccess, onFailed) : 0,
        now: () => Date.now(),
      },
      {
        collections: { smsTemplates: recordCollection(() => new SmsTemplate()) },
        extend: (s) => ({
          smsTemplateEditor: newEditorState<SmsTemplate>(),
          isSavingSmsTemplate: false,
          isDeletingSmsTemplate: false,
          ...makeCrudEditor(s, {
            entityName: 'smsTemplates',
            stateKey: 'smsTemplates',
            editorKey: 'smsTemplateEditor',
            displayName: 'SMS Template',
            displayProperty: 'name',
            newFunc: () => new SmsTemplate(),
          }),
        }),
      },
    )
  }

  store = build()
  for (const [id, name, message] of SEED) {
    const t = new SmsTemplate()
    Object.assign(t, { id, name, message })
    store.smsTemplates.set(id, t)
  }
  return store
}
