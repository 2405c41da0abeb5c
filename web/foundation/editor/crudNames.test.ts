import { describe, expect, expectTypeOf, it } from 'vitest'
import { constantFormOf, crudNamesOf, pascalFormOf, singularOf, type ConstantForm, type PascalForm } from './crudNames'

describe('names derived from a collection name', () => {
  it.each([
    // entity, singular, E, P
    ['categories', 'category', 'CATEGORY', 'Category'],
    ['utilityCustomers', 'utilityCustomer', 'UTILITY_CUSTOMER', 'UtilityCustomer'],
    ['penalties', 'penalty', 'PENALTY', 'Penalty'],
    ['branches', 'branch', 'BRANCH', 'Branch'],
    ['smsTemplates', 'smsTemplate', 'SMS_TEMPLATE', 'SmsTemplate'],
    ['supplierPayments', 'supplierPayment', 'SUPPLIER_PAYMENT', 'SupplierPayment'],
    ['ticketStatuses', 'ticketStatus', 'TICKET_STATUS', 'TicketStatus'],
    ['mixes', 'mix', 'MIX', 'Mix'],
    ['movies', 'movie', 'MOVIE', 'Movie'],
    ['washers', 'washer', 'WASHER', 'Washer'],
    ['staff', 'staff', 'STAFF', 'Staff'],
    ['unit-types', 'unit-type', 'UNIT_TYPE', 'UnitType'],
    ['meter2readings', 'meter2reading', 'METER2READING', 'Meter2Reading'],
  ])('%s: singular %s, %s, %s', (entity, singular, E, P) => {
    expect(singularOf(entity)).toBe(singular)
    expect(constantFormOf(entity)).toBe(E)
    expect(pascalFormOf(entity)).toBe(P)
  })

  it('names every action and flag of the categories editor', () => {
    expect(crudNamesOf('categories')).toEqual({
      createAction: 'message_createCategory',
      updateAction: 'message_updateCategory',
      deleteAction: 'message_deleteCategory',
      saveAction: 'API_SAVE_CATEGORY',
      confirmDeleteAction: 'API_DELETE_CATEGORY',
      openCreateAction: 'OPEN_CATEGORY_EDITOR_CREATE',
      openEditAction: 'OPEN_CATEGORY_EDITOR_EDIT',
      closeAction: 'CLOSE_CATEGORY_EDITOR',
      savingFlag: 'isSavingCategory',
      deletingFlag: 'isDeletingCategory',
    })
  })

  it('gives stores the same names as types', () => {
    expectTypeOf<ConstantForm<'utilityCustomers'>>().toEqualTypeOf<'UTILITY_CUSTOMER'>()
    expectTypeOf<PascalForm<'utilityCustomers'>>().toEqualTypeOf<'UtilityCustomer'>()
    expectTypeOf<ConstantForm<'categories'>>().toEqualTypeOf<'CATEGORY'>()
    expectTypeOf<ConstantForm<'penalties'>>().toEqualTypeOf<'PENALTY'>()
    expectTypeOf<ConstantForm<'branches'>>().toEqualTypeOf<'BRANCH'>()
    expectTypeOf<PascalForm<'branches'>>().toEqualTypeOf<'Branch'>()
    expectTypeOf<ConstantForm<'smsTemplates'>>().toEqualTypeOf<'SMS_TEMPLATE'>()
  })
})
