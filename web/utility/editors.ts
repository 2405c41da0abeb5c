// The record editors of the utility: customers, readings, customer payments
// and SMS templates, with their busy flags, and the rules of their saves: a
// new reading starts today, one without a meter photo is never sent, a
// payment needs its method and gets a reference and a time when left blank,
// and a payment is marked deleted or restored rather than removed.
import { MessageCode } from '../foundation/messageCodes'
import { crudMessage, type BusinessStore } from '../foundation/business/store'
import { StoreOp } from '../foundation/business/types'
import { makeCrudEditor, newEditorState, type CrudEditorState, type CrudNotifier } from '../foundation/editor/index'
import { formatDateTime, formatLocalDate } from '../foundation/format/date'
import { copyRecord } from '../foundation/records/wire'
import { sendWithOutcome } from '../foundation/business/requestOutcome'
import { SmsTemplate, UtilityCustomer, UtilityCustomerPayment, UtilityReading } from './records'
import { recompute } from './readings'
import { generatedReference } from './paymentList'

export const PHOTO_MISSING = 'Take or select a photo of the meter, and upload it, before saving.'
export const METHOD_MISSING = 'Select a payment method.'

export interface EditorFields {
  utilityCustomerEditor: CrudEditorState<UtilityCustomer>
  utilityReadingEditor: CrudEditorState<UtilityReading>
  utilityCustomerPaymentEditor: CrudEditorState<UtilityCustomerPayment>
  smsTemplateEditor: CrudEditorState<SmsTemplate>
  isSavingUtilityCustomer: boolean
  isDeletingUtilityCustomer: boolean
  isSavingUtilityReading: boolean
  isDeletingUtilityReading: boolean
  isSavingUtilityCustomerPayment: boolean
  isDeletingUtilityCustomerPayment: boolean
  isSavingSmsTemplate: boolean
  isDeletingSmsTemplate: boolean
}

export function newEditorFields(): EditorFields {
  return {
    utilityCustomerEditor: newEditorState(),
    utilityReadingEditor: newEditorState(),
    utilityCustomerPaymentEditor: newEditorState(),
    smsTemplateEditor: newEditorState(),
    isSavingUtilityCustomer: false,
    isDeletingUtilityCustomer: false,
    isSavingUtilityReading: false,
    isDeletingUtilityReading: false,
    isSavingUtilityCustomerPayment: false,
    isDeletingUtilityCustomerPayment: false,
    isSavingSmsTemplate: false,
    isDeletingSmsTemplate: false,
  }
}

export interface UtilityEditorStore extends BusinessStore, EditorFields {
  utilityCustomerPayments: Map<number, UtilityCustomerPayment>
}

/** The editors look their states up on the store: they must be on it before these are made. */
export function createUtilityEditors(store: UtilityEditorStore, notifier: () => CrudNotifier, now: () => Date) {
  const editors = {
    ...makeCrudEditor(store, {
      entityName: 'utilityCustomers',
      stateKey: 'utilityCustomers',
      editorKey: 'utilityCustomerEditor',
      displayName: 'Utility Customer',
      displayProperty: 'name',
      newFunc: () => new UtilityCustomer(),
    }, notifier),
    ...makeCrudEditor(store, {
      entityName: 'utilityReadings',
      stateKey: 'utilityReadings',
      editorKey: 'utilityReadingEditor',
      displayName: 'Utility Reading',
      displayProperty: 'rdate',
      newFunc: () => new UtilityReading(),
    }, notifier),
    ...makeCrudEditor(store, {
      entityName: 'utilityCustomerPayments',
      stateKey: 'utilityCustomerPayments',
      editorKey: 'utilityCustomerPaymentEditor',
      displayName: 'Utility Customer Payment',
      displayProperty: 'amount',
      newFunc: () => new UtilityCustomerPayment(),
    }, notifier),
    ...makeCrudEditor(store, {
      entityName: 'smsTemplates',
      stateKey: 'smsTemplates',
      editorKey: 'smsTemplateEditor',
      displayName: 'SMS Template',
      displayProperty: 'name',
      newFunc: () => new SmsTemplate(),
    }, notifier),
  }

  return {
    ...editors,

    /** A new reading: today's local date at midnight, no customer. */
    OPEN_UTILITY_READING_EDITOR_CREATE(): void {
      const reading = new UtilityReading()
      reading.rdate = `${formatLocalDate(now())} 00:00:00`
      store.utilityReadingEditor.isVisible = true
      store.utilityReadingEditor.isEditing = false
      store.utilityReadingEditor.editingItem = reading
    },

    /** Saves the reading in the editor; one without a photo is never sent. */
    SAVE_UTILITY_READING(): void {
      const item = store.utilityReadingEditor.editingItem
      if (!item) return
      if (item.photo.trim() === '') {
        notifier().postNotificationError('Meter Photo', PHOTO_MISSING)
        return
      }
      recompute(item)
      if (item.id === 0 && item.created === '') item.created = formatDateTime(now())
      editors.API_SAVE_UTILITY_READING()
    },

    /** Saves the payment in the editor: a blank reference is generated, a blank time is now. */
    SAVE_UTILITY_CUSTOMER_PAYMENT(): void {
      const item = store.utilityCustomerPaymentEditor.editingItem
      if (!item) return
      if (item.method === 0) {
        notifier().postNotificationError('Payment Method', METHOD_MISSING)
        return
      }
      const at = now()
      if (item.reference.trim() === '') item.reference = generatedReference(at.getTime())
      if (item.completed.trim() === '') item.completed = formatDateTime(at)
      if (item.id === 0 && item.created === '') item.created = item.completed
      editors.API_SAVE_UTILITY_CUSTOMER_PAYMENT()
    },

    /** Marks a payment deleted (after a confirmation) or restores it; the record stays either way. */
    SET_PAYMENT_DELETED(paymentId: number, deleted: boolean): void {
      const send = () => {
        const held = store.utilityCustomerPayments.get(paymentId)
        if (!held) return notifier().postNotificationError('Error', 'Payment not found')
        const copy = copyRecord(held, () => new UtilityCustomerPayment())
        copy.deleted = deleted
        sendWithOutcome(store, notifier, MessageCode.MESSAGE_STORE_CRUD_REQUEST, crudMessage(store, StoreOp.STORE_UPSERT, 'utilityCustomerPayments', copy), {
          title: deleted ? 'Payment Deleted' : 'Payment Restored',
          success: deleted ? 'Payment has been marked as deleted.' : 'Payment has been restored.',
          failureTitle: deleted ? 'Delete Error' : 'Restore Error',
        })
      }
      if (!store.utilityCustomerPayments.has(paymentId)) return notifier().postNotificationError('Error', 'Payment not found')
      if (!deleted) return send()
      notifier().postConfirmNotification(
        'warning',
        'Delete Payment?',
        'This will mark the payment as deleted. You can restore it later if needed.',
        send,
        () => {},
      )
    },
  }
}
