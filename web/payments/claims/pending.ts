// The pending panel: which form a payment method offers, the checks of each
// form before anything is sent, and what each pending request offers by its
// status.
import { PaymentMethodCategory } from '../records'
import { MpesaSubtype, PaymentStatus } from '../enums'
import type { TempTransaction } from '../records'

export type PendingForm = 'stk' | 'agent' | 'client' | null

/** The form of a method: STK pushes on a bank paybill, agent or client transactions; none without the right. */
export function pendingForm(category: number, rights: { stkPush: boolean; transact: boolean }): PendingForm {
  if (category === PaymentMethodCategory.METHOD_BANK_PAYBILL) return rights.stkPush ? 'stk' : null
  if (category === PaymentMethodCategory.METHOD_MPESA_AGENT) return rights.transact ? 'agent' : null
  if (category === PaymentMethodCategory.METHOD_MPESA_CLIENT) return 'client'
  return null
}

export const STK_INVALID = 'Please enter phone number and valid amount'
export const PIN_DIGITS = 'PIN must be 4 digits'
export const AMOUNT_POSITIVE = 'Amount must be more than 0'
export const PHONE_DIGITS = 'Phone number must be 10 digits'
export const ID_LENGTH = 'ID number must be at least 7 characters'

export interface FormCheck {
  /** Toast title. */
  title: string
  message: string
}

type Form = Pick<TempTransaction, 'amount' | 'phone' | 'kid'>

/**
 * The first reason not to send the form, or null. The PIN goes as a whole
 * number, so a blank or short one would reach the service as another PIN:
 * agent and client forms require exactly 4 digits, checked first so that a
 * failing form check still shows its own text. For the agent form the later
 * failing check's text wins, as the checks run in order.
 */
export function checkPendingForm(kind: Exclude<PendingForm, null>, form: Form, pin: string): FormCheck | null {
  const amountBad = !(Number(form.amount) > 0)
  if (kind === 'stk') return form.phone.trim() === '' || amountBad ? { title: 'Validation Error', message: STK_INVALID } : null
  let message: string | null = /^[0-9]{4}$/.test(pin) ? null : PIN_DIGITS
  if (kind === 'client') {
    if (amountBad) return { title: 'Validation Error', message: STK_INVALID }
    return message ? { title: 'Validation Error', message } : null
  }
  if (amountBad) message = AMOUNT_POSITIVE
  if (form.phone !== '' && form.phone.length !== 10) message = PHONE_DIGITS
  if (form.kid !== '' && form.kid.length < 7) message = ID_LENGTH
  return message ? { title: 'Create Transaction', message } : null
}

export type RowAction = 'retry' | 'cancel' | 'remove'

/** What a pending request offers in its status. */
export function rowActions(status: number): RowAction[] {
  switch (status) {
    case PaymentStatus.PAYMENT_FAILED:
      return ['retry', 'remove']
    case PaymentStatus.PAYMENT_CANCELLED:
      return ['remove']
    case PaymentStatus.PAYMENT_CONFIRMED:
      return ['cancel', 'remove']
    case PaymentStatus.PAYMENT_PROCESSING:
      return ['cancel']
    default:
      return []
  }
}

const STATUS_TEXT: Record<number, string> = {
  [PaymentStatus.PAYMENT_PENDING]: 'Pending',
  [PaymentStatus.PAYMENT_PROCESSING]: 'Processing',
  [PaymentStatus.PAYMENT_CONFIRMING]: 'Confirming',
  [PaymentStatus.PAYMENT_CONFIRMED]: 'Confirmed',
  [PaymentStatus.PAYMENT_FAILED]: 'Failed',
  [PaymentStatus.PAYMENT_CANCELLED]: 'Cancelled',
  [PaymentStatus.PAYMENT_COMPLETED]: 'Completed',
}
export const pendingStatusText = (status: number): string => STATUS_TEXT[status] ?? 'Unknown'

export type PendingTone = 'warning' | 'success' | 'danger' | 'info' | 'neutral'
export function pendingStatusTone(status: number): PendingTone {
  switch (status) {
    case PaymentStatus.PAYMENT_PROCESSING:
      return 'warning'
    case PaymentStatus.PAYMENT_COMPLETED:
    case PaymentStatus.PAYMENT_CONFIRMED:
      return 'success'
    case PaymentStatus.PAYMENT_FAILED:
    case PaymentStatus.PAYMENT_CANCELLED:
      return 'danger'
    case PaymentStatus.PAYMENT_PENDING:
      return 'info'
    default:
      return 'neutral'
  }
}

/** The label-value pairs a pending request shows. */
export function pendingDetails(t: TempTransaction, category: number, usersMap: ReadonlyMap<number, string>): [string, string][] {
  const out: [string, string][] = []
  if (t.phone) out.push(['Phone', t.phone])
  const named = [PaymentStatus.PAYMENT_CONFIRMED, PaymentStatus.PAYMENT_COMPLETED, PaymentStatus.PAYMENT_FAILED] as number[]
  if (t.name && named.includes(t.status)) out.push(['Name', t.name])
  if (category === PaymentMethodCategory.METHOD_MPESA_AGENT && t.kid) out.push(['ID Number', t.kid])
  if (category === PaymentMethodCategory.METHOD_MPESA_CLIENT) {
    if (t.subtype === MpesaSubtype.MPESA_PAYBILL) out.push(['Paybill', t.paybill], ['Account', t.account])
    if (t.subtype === MpesaSubtype.MPESA_TILL) out.push(['Till', t.till])
  }
  if (t.reference) out.push(['Reference', t.reference])
  const user = usersMap.get(t.uid)
  if (user !== undefined) out.push(['User', user])
  return out
}

/** The fields a form asks for, by form, mode and subtype. */
export function formFields(kind: Exclude<PendingForm, null>, mode: number, subtype: number): string[] {
  if (kind === 'stk') return []
  if (kind === 'agent') return mode === 0 ? ['phone', 'kid'] : ['name', 'kid', 'reference', 'completed']
  const target =
    subtype === MpesaSubtype.MPESA_PAYBILL ? ['paybill', 'account'] : subtype === MpesaSubtype.MPESA_TILL ? ['till'] : ['phone']
  return mode === 1 ? ['subtype', ...target] : ['subtype', 'name', 'reference', 'completed', ...target]
}
