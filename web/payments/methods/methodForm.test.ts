// The payment methods page's rules: what each category asks for, the save
// request's body (PIN fields included), the checks and outcomes of the
// editor, and what a card says.
import { describe, expect, it } from 'vitest'
import { sfsToJsonText } from '../../foundation/sfs/index'
import { MessageCode } from '../../foundation/messageCodes'
import { recordRequests, type RecordedRequest } from '../../testing/recordRequests'
import { PaymentCategory, PaymentProvider, SmsGatewayDevice } from '../records'
import {
  DIRECTION_NEEDED,
  KEEP_SECRET_PLACEHOLDER,
  NAME_NEEDED,
  SAVE_FAILED,
  accountFields,
  categoryLabel,
  categoryOptions,
  changeCategory,
  formFromMethod,
  methodCard,
  methodSaveBody,
  newMethodForm,
  phoneOptions,
  sortedMethods,
  type MethodForm,
} from './methodForm'
import { createMethodEditor } from './methodEditor'

const provider = (p: Partial<PaymentProvider>) => Object.assign(new PaymentProvider(), p)
const phone = (id: number, name: string) => Object.assign(new SmsGatewayDevice(), { id, name })

describe('account fields by category', () => {
  it.each([
    [2, ['Account name / filter', 'Bank code / paybill', 'Account number / filter', 'Extra value / PIN'], ['Optional name or SMS filter', 'Paybill, till or decoder key', 'Optional account or filter', 'PIN or extra value'], [false, false, false, true]],
    [4, ['Agent name / filter', 'Till / agent code', 'Second PIN', 'M-Pesa PIN'], ['e.g. Baraka Agencies', 'e.g. 123456', 'Optional second PIN', 'M-Pesa PIN'], [false, false, true, true]],
    [6, ['Paybill name / filter', 'Paybill number', 'Account number', 'M-Pesa PIN'], ['e.g. PAYBILL NAME', 'e.g. 400200', 'e.g. ACC-001', 'M-Pesa PIN'], [false, false, false, true]],
    [7, ['Till name / filter', 'tillaspaybill', 'Till number', 'M-Pesa PIN'], ['e.g. DUKA KUU', 'tillaspaybill', 'e.g. 5123456', 'M-Pesa PIN'], [false, false, false, true]],
    [8, ['Pochi name / filter', 'phoneaspaybill', 'Phone number / filter', 'M-Pesa PIN'], ['e.g. Pochi name', 'phoneaspaybill', 'e.g. 0712345678', 'M-Pesa PIN'], [false, false, false, true]],
    [42, ['Account 1', 'Account 2', 'Account 3', 'Account 4'], ['Optional name or SMS filter', 'Paybill, till or decoder key', 'Optional account or filter', 'PIN or extra value'], [false, false, false, true]],
  ])('category %i', (category, labels, placeholders, secret) => {
    const fields = accountFields(category, false)
    expect(fields.map((f) => f.label)).toEqual(labels)
    expect(fields.map((f) => f.placeholder)).toEqual(placeholders)
    expect(fields.map((f) => f.secret)).toEqual(secret)
    // Editing, the PIN fields say that blank keeps what is stored; the others keep their hints.
    const editing = accountFields(category, true)
    expect(editing.map((f) => f.placeholder)).toEqual(placeholders.map((p, i) => (secret[i] ? KEEP_SECRET_PLACEHOLDER : p)))
  })
})

describe('the category list', () => {
  it('offers the eleven built-in categories while the business has none, else its own by id', () => {
    const builtIn = categoryOptions(new Map())
    expect(builtIn.map((c) => c.label)).toEqual(['Cash', 'Bank', 'Bank Paybill', 'Mpesa Agent', 'Mpesa Client', 'Mpesa Paybill', 'Mpesa Till', 'Mpesa Pochi', 'Credit', 'Visa', 'Crypto'])
    const own = categoryOptions(new Map([[7, Object.assign(new PaymentCategory(), { id: 7, name: 'Till' })], [1, Object.assign(new PaymentCategory(), { id: 1, name: 'Money' })]]))
    expect(own).toEqual([{ value: 1, label: 'Money' }, { value: 7, label: 'Till' }])
    expect([categoryLabel(7, own), categoryLabel(2, own), categoryLabel(42, builtIn)]).toEqual(['Till', 'Category 2', 'Category 42'])
  })
})

const filled = (over: Partial<MethodForm>): MethodForm => ({
  ...newMethodForm(), name: ' Till A ', description: ' Front counter ', device: 2, sim: 1,
  account1: ' DUKA ', account2: 'tillaspaybill', account3: '5123456', account4: ' 9051 ', ...over,
})
const switched = (form: MethodForm, category: number) => {
  changeCategory(form, category)
  return form
}
const body = (form: MethodForm) => JSON.parse(sfsToJsonText(methodSaveBody(form)))

describe('the save request', () => {
  const accountsOf = (b: Record<string, unknown>) => [b.account1, b.account2, b.account3, b.account4]
  it.each([
    ['a till linked to a phone', filled({ category: 7 }), { device: 2, sim: 1, accounts: ['DUKA', 'tillaspaybill', '5123456', '9051'] }],
    ['an agent with both PINs typed', filled({ category: 4, account3: '7093' }), { device: 2, sim: 1, accounts: ['DUKA', 'tillaspaybill', '7093', '9051'] }],
    ['a bank keeping its PIN (blank)', filled({ category: 2, account4: '' }), { device: 2, sim: 1, accounts: ['DUKA', 'tillaspaybill', '5123456', ''] }],
    ['a new method typed as a till, then switched to Cash', switched(filled({ category: 7 }), 1), { device: 0, sim: 0, accounts: ['', '', '', ''] }],
    ['credit', filled({ category: 9, sim: '3' }), { device: 0, sim: 0, accounts: ['', '', '', ''] }],
    ['card', filled({ category: 10 }), { device: 0, sim: 0, accounts: ['', '', '', ''] }],
    ['crypto', filled({ category: 11 }), { device: 0, sim: 0, accounts: ['', '', '', ''] }],
    ['a SIM typed as text', filled({ category: 8, sim: '2' }), { device: 2, sim: 2, accounts: ['DUKA', 'tillaspaybill', '5123456', '9051'] }],
    ['a SIM that is not a number', filled({ category: 8, sim: 'x' }), { device: 2, sim: 0, accounts: ['DUKA', 'tillaspaybill', '5123456', '9051'] }],
  ])('%s', (_, form, want) => {
    const b = body(form)
    expect(Object.keys(b)).toEqual(['id', 'category', 'device', 'sim', 'debit', 'credit', 'name', 'description', 'account1', 'account2', 'account3', 'account4'])
    expect([b.id, b.category, b.debit, b.credit, b.name, b.description]).toEqual([0, form.category, true, true, 'Till A', 'Front counter'])
    expect({ device: b.device, sim: b.sim, accounts: accountsOf(b) }).toEqual(want)
  })

  it('empties a field that becomes a PIN on a change of category, and keeps what was typed elsewhere', () => {
    const form = filled({ category: 7 })
    changeCategory(form, 4)
    expect([form.category, form.account1, form.account3, form.account4]).toEqual([4, ' DUKA ', '', ' 9051 '])
    form.account3 = '7093'
    changeCategory(form, 6)
    expect([form.category, form.account3]).toEqual([6, '7093'])
  })

  it('edits a method with its PIN fields empty, whatever the record carries', () => {
    const agent = provider({ id: 5, category: 4, device: 1, sim: 2, debit: true, credit: false, name: 'Agent', account1: 'AG', account3: 'leak', account4: 'leak' })
    expect(formFromMethod(agent)).toEqual({ ...newMethodForm(), id: 5, category: 4, device: 1, sim: 2, debit: true, credit: false, name: 'Agent', account1: 'AG' })
    // A till's third account is its till number, not a PIN.
    expect(formFromMethod(provider({ id: 2, category: 7, account3: '5123456', account4: 'leak' }))).toMatchObject({ account3: '5123456', account4: '' })
  })
})

type Sent = RecordedRequest<Record<string, unknown>>

function editorWith() {
  const sent: Sent[] = []
  const toasts: string[] = []
  const store = { GLOBAL_REQUEST: recordRequests<Record<string, unknown>>(sent) }
  const editor = createMethodEditor(() => store, () => ({
    postNotificationSuccess: (t, m) => toasts.push(`ok ${t}: ${m}`),
    postNotificationError: (t, m) => toasts.push(`error ${t}: ${m}`),
  }))
  return { editor, sent, toasts }
}

describe('the editor', () => {
  it.each([
    ['a one-letter name', { name: ' A ' }, NAME_NEEDED],
    ['neither money in nor money out', { name: 'Till A', credit: false, debit: false }, DIRECTION_NEEDED],
  ])('refuses %s without sending', async (_, form, error) => {
    const { editor, sent, toasts } = editorWith()
    editor.openNew()
    Object.assign(editor.state.form, form)
    await editor.save()
    expect([editor.state.error, editor.state.open, sent.length, toasts]).toEqual([error, true, 0, []])
  })

  it('sends a new method once, closes on success and says it is ready in curly quotes', async () => {
    const { editor, sent, toasts } = editorWith()
    editor.openNew()
    Object.assign(editor.state.form, { name: ' Till A ', category: 7 })
    const saving = editor.save()
    await editor.save()
    editor.close()
    expect([sent.length, sent[0].code, editor.state.saving, editor.state.open]).toEqual([1, MessageCode.MESSAGE_ADMIN_PAYMENT_PROVIDER_SAVE, true, true])
    sent[0].onSuccess!(null as never)
    await saving
    expect([editor.state.open, editor.state.saving, toasts]).toEqual([false, false, ['ok Payment method added: \u201cTill A\u201d is ready to use.']])
  })

  it.each([
    ['the service text', 'Choose SIM 0 to 4.', 'Choose SIM 0 to 4.'],
    ['a fallback for an empty error', '', SAVE_FAILED],
  ])('keeps the editor open with %s when the save fails', async (_, error, shown) => {
    const { editor, sent, toasts } = editorWith()
    editor.openEdit(provider({ id: 2, category: 7, name: 'Duka Kuu Till', credit: true }))
    const saving = editor.save()
    sent[0].onFailed!(error)
    await saving
    expect([editor.state.open, editor.state.error, editor.state.form.name, toasts]).toEqual([true, shown, 'Duka Kuu Till', [`error Payment method failed: ${shown}`]])
    // The next try starts clean and, on success, says the method was updated.
    const again = editor.save()
    expect(editor.state.error).toBe('')
    sent[1].onSuccess!(null as never)
    await again
    expect(toasts[1]).toBe('ok Payment method updated: \u201cDuka Kuu Till\u201d is ready to use.')
  })
})

describe('method cards', () => {
  const devices = new Map([[1, phone(1, 'Till phone')], [2, phone(2, 'Office phone')]])
  const categories = categoryOptions(new Map())
  it.each([
    ['a till on a known phone', provider({ id: 2, category: 7, name: 'Duka Kuu Till', description: 'Front counter', credit: true, device: 1, sim: 1, account1: 'DUKA KUU', account3: '5123456', account4: 'never' }),
      { category: 'Mpesa Till', description: 'Front counter', tags: ['Money in'], phone: 'Till phone', sim: 'SIM 1', accounts: [{ label: 'Account 1', value: 'DUKA KUU' }, { label: 'Account 3', value: '5123456' }] }],
    ['an agent on a phone not listed, any SIM', provider({ id: 5, category: 4, name: 'Agent', credit: true, debit: true, device: 9, sim: 0, account2: '123456', account3: 'never' }),
      { category: 'Mpesa Agent', description: '', tags: ['Money in', 'Money out'], phone: 'Phone 9', sim: 'Any SIM', accounts: [{ label: 'Account 2', value: '123456' }] }],
    ['cash without a phone', provider({ id: 1, category: 1, name: 'Cash', debit: true }),
      { category: 'Cash', description: '', tags: ['Money out'], phone: 'Manual / no SMS phone', sim: 'Any SIM', accounts: [] }],
    ['a category the list does not know', provider({ id: 9, category: 42, name: 'Voucher', credit: true }),
      { category: 'Category 42', description: '', tags: ['Money in'], phone: 'Manual / no SMS phone', sim: 'Any SIM', accounts: [] }],
  ])('%s', (_, p, want) => {
    expect(methodCard(p, devices, categories)).toEqual({ id: p.id, name: p.name, ...want })
  })

  it('sorts methods by name in locale order and phones by name', () => {
    const list = [provider({ id: 1, name: 'till' }), provider({ id: 2, name: 'Équipe' }), provider({ id: 3, name: '' }), provider({ id: 4, name: 'Bank' })]
    expect(sortedMethods(list).map((p) => p.id)).toEqual([3, 4, 2, 1])
    expect(phoneOptions(devices).map((o) => o.label)).toEqual(['No phone / manual entry', 'Office phone (ID 2)', 'Till phone (ID 1)'])
  })
})
