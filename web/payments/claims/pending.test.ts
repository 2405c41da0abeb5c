import { describe, expect, it } from 'vitest'
import { PaymentStatus } from '../enums'
import { PaymentMethodCategory } from '../records'
import { AMOUNT_POSITIVE, ID_LENGTH, PHONE_DIGITS, PIN_DIGITS, STK_INVALID, checkPendingForm, pendingForm, rowActions } from './pending'

const form = (amount: number, phone = '', kid = '') => ({ amount, phone, kid })

describe('pending forms', () => {
  it.each([
    [PaymentMethodCategory.METHOD_BANK_PAYBILL, { stkPush: true, transact: false }, 'stk'],
    [PaymentMethodCategory.METHOD_BANK_PAYBILL, { stkPush: false, transact: true }, null],
    [PaymentMethodCategory.METHOD_MPESA_AGENT, { stkPush: true, transact: false }, null],
    [PaymentMethodCategory.METHOD_MPESA_AGENT, { stkPush: false, transact: true }, 'agent'],
    [PaymentMethodCategory.METHOD_MPESA_CLIENT, { stkPush: false, transact: false }, 'client'],
    [PaymentMethodCategory.METHOD_MPESA_TILL, { stkPush: true, transact: true }, null],
  ])('category %i with %o offers %s', (category, rights, want) => {
    expect(pendingForm(category, rights)).toBe(want)
  })

  it.each([
    ['stk without a phone', 'stk', form(100), '', { title: 'Validation Error', message: STK_INVALID }],
    ['stk with amount 0', 'stk', form(0, '0712345678'), '', { title: 'Validation Error', message: STK_INVALID }],
    ['stk complete', 'stk', form(100, '0712345678'), '', null],
    // The later failing check's text wins.
    ['agent: amount 0 and a 9-digit phone', 'agent', form(0, '071234567'), '1234', { title: 'Create Transaction', message: PHONE_DIGITS }],
    ['agent: amount 0', 'agent', form(0), '1234', { title: 'Create Transaction', message: AMOUNT_POSITIVE }],
    ['agent: short ID number', 'agent', form(10, '0712345678', '123456'), '1234', { title: 'Create Transaction', message: ID_LENGTH }],
    ['agent: blank PIN', 'agent', form(10, '0712345678', '1234567'), '', { title: 'Create Transaction', message: PIN_DIGITS }],
    ['agent: PIN with a leading zero is kept as typed', 'agent', form(10), '0123', null],
    ['agent: 3-digit PIN and a short ID show the ID check', 'agent', form(10, '', '12'), '123', { title: 'Create Transaction', message: ID_LENGTH }],
    ['client: amount 0', 'client', form(0), '1234', { title: 'Validation Error', message: STK_INVALID }],
    ['client: 5-digit PIN', 'client', form(10), '12345', { title: 'Validation Error', message: PIN_DIGITS }],
    ['client complete', 'client', form(10), '4321', null],
  ] as const)('%s', (_, kind, f, pin, want) => {
    expect(checkPendingForm(kind, f, pin)).toEqual(want)
  })
})

describe('row actions by status', () => {
  it.each([
    [PaymentStatus.PAYMENT_FAILED, ['retry', 'remove']],
    [PaymentStatus.PAYMENT_CANCELLED, ['remove']],
    [PaymentStatus.PAYMENT_CONFIRMED, ['cancel', 'remove']],
    [PaymentStatus.PAYMENT_PROCESSING, ['cancel']],
    [PaymentStatus.PAYMENT_PENDING, []],
    [PaymentStatus.PAYMENT_CONFIRMING, []],
    [PaymentStatus.PAYMENT_COMPLETED, []],
    [57, []],
  ])('status %i', (status, want) => {
    expect(rowActions(status)).toEqual(want)
  })
})
