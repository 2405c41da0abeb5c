// The payment method editor: opening it for a new or an existing method,
// saving through the payments business's generic request, and reporting the
// outcome. The saved method comes back as a store sync; the editor never
// changes the store itself.
import { reactive } from 'vue'
import { MessageCode } from '../../foundation/messageCodes'
import type { BusinessStore } from '../../foundation/business/store'
import type { PaymentProvider } from '../records'
import { SAVE_FAILED, checkMethodForm, formFromMethod, methodSaveBody, newMethodForm, type MethodForm } from './methodForm'
import { NOT_CONNECTED, sendRequest, type OutcomeNotifier } from '../../foundation/business/requestOutcome'


export interface MethodEditorState {
  open: boolean
  editing: boolean
  saving: boolean
  error: string
  form: MethodForm
}

/** Sends the form as a save request; resolves on success, rejects with the service's text ("" when it gave none). */
export function sendMethod(store: Pick<BusinessStore, 'GLOBAL_REQUEST'>, form: MethodForm): Promise<void> {
  return new Promise((resolve, reject) => {
    sendRequest(store, MessageCode.MESSAGE_ADMIN_PAYMENT_PROVIDER_SAVE, methodSaveBody(form), () => resolve(), (error) => reject(new Error(error)))
  })
}

export function createMethodEditor(store: () => Pick<BusinessStore, 'GLOBAL_REQUEST'> | null, notifier: () => OutcomeNotifier) {
  const state = reactive<MethodEditorState>({ open: false, editing: false, saving: false, error: '', form: newMethodForm() })

  function openNew(): void {
    Object.assign(state, { open: true, editing: false, saving: false, error: '', form: newMethodForm() })
  }

  function openEdit(method: PaymentProvider): void {
    Object.assign(state, { open: true, editing: true, saving: false, error: '', form: formFromMethod(method) })
  }

  /** Closing is ignored while a save runs, so that its outcome still reaches the editor. */
  function close(): void {
    if (state.saving) return
    Object.assign(state, { open: false, error: '' })
  }

  async function save(): Promise<void> {
    if (state.saving) return
    state.error = ''
    const refused = checkMethodForm(state.form)
    if (refused) {
      state.error = refused
      return
    }
    const target = store()
    const editing = state.form.id !== 0
    const name = state.form.name.trim()
    state.saving = true
    try {
      if (!target) throw new Error(NOT_CONNECTED)
      await sendMethod(target, state.form)
      state.saving = false
      Object.assign(state, { open: false, error: '' })
      notifier().postNotificationSuccess(editing ? 'Payment method updated' : 'Payment method added', `\u201c${name}\u201d is ready to use.`)
    } catch (e) {
      state.saving = false
      state.error = (e as Error).message || SAVE_FAILED
      notifier().postNotificationError('Payment method failed', state.error)
    }
  }

  return { state, openNew, openEdit, close, save }
}

export type MethodEditor = ReturnType<typeof createMethodEditor>
