import { describe, expect, it } from 'vitest'
import { SFSDataType, parseJsonToSfs, sfsToJsonText } from '../sfs/index'
import {
  BusinessDescriptor,
  PaymentCategory,
  PaymentProvider,
  Permission,
  PermissionGrant,
  PermissionGrants,
  SmsTemplate,
  StaffUser,
  copyRecord,
  findCashProvider,
  paymentCategoryName,
} from './index'

describe('wire records', () => {
  it.each([
    ['StaffUser', () => new StaffUser(), '{"id":0,"level":0,"pin":0,"isLogin":false,"username":"","password":"","phone":"","created":""}'],
    ['Permission', () => new Permission(), '{"id":0,"idx":0,"business":0,"name":"","description":"","created":""}'],
    ['PermissionGrant', () => new PermissionGrant(), '{"uid":0,"pid":0,"granted_by":0,"created":""}'],
    ['SmsTemplate', () => new SmsTemplate(), '{"id":0,"name":"","message":""}'],
    ['PaymentCategory', () => new PaymentCategory(), '{"id":0,"name":"","created":"","description":""}'],
    [
      'PaymentProvider',
      () => new PaymentProvider(),
      '{"id":0,"category":0,"device":0,"sim":0,"debit":false,"credit":false,"name":"","created":"","description":"","account1":"","account2":"","account3":"","account4":""}',
    ],
    [
      'BusinessDescriptor',
      () => new BusinessDescriptor(),
      '{"id":0,"index":0,"type":0,"accessLevel":1,"name":"","schema":"","icon":"","description":"","color":"","paybillProviders":""}',
    ],
  ])('%s starts empty and encodes every field in order', (_n, make, json) => {
    expect(sfsToJsonText(make().encode())).toBe(json)
    // Decoding an object that lacks every field gives the defaults back.
    expect(make().decode(parseJsonToSfs('{}'))).toEqual(make())
  })

  it('writes wire types by kind: ids LONG, codes INT, long texts TEXT, date-times always UTF_STRING', () => {
    const u = Object.assign(new StaffUser(), { id: 5, level: 2, username: 'x'.repeat(32768), phone: 'é'.repeat(16384), created: '2026-01-05 08:30:00' })
    const o = u.encode()
    expect([o.getType('id'), o.getType('level'), o.getType('isLogin'), o.getType('username'), o.getType('phone'), o.getType('password'), o.getType('created')]).toEqual([
      SFSDataType.LONG,
      SFSDataType.INT,
      SFSDataType.BOOL,
      SFSDataType.TEXT,
      SFSDataType.TEXT, // 16,384 characters but 32,768 UTF-8 bytes
      SFSDataType.UTF_STRING,
      SFSDataType.UTF_STRING,
    ])
    const t = Object.assign(new SmsTemplate(), { message: 'y'.repeat(40000) })
    expect(t.encode().getType('message')).toBe(SFSDataType.UTF_STRING)
  })

  it('reads what the JSON form loses back into the declared types', () => {
    const p = new PaymentProvider().decode(
      parseJsonToSfs('{"id":"12","category":7,"sim":2.9,"debit":1,"credit":"true","name":42,"account2":"tillaspaybill"}'),
    )
    expect([p.id, p.category, p.sim, p.debit, p.credit, p.name, p.account2, p.account1]).toEqual([12, 7, 2, true, true, '42', 'tillaspaybill', ''])
  })

  it('copies a record through its encoding, sharing nothing', () => {
    const a = Object.assign(new StaffUser(), { id: 3, username: 'Akinyi', level: 3 })
    const b = copyRecord(a, () => new StaffUser())
    expect(b).toEqual(a)
    expect(b).not.toBe(a)
    expect(b.isAdministrator).toBe(false)
    expect(Object.assign(new StaffUser(), { level: 2 }).isAdministrator).toBe(true)
  })

  it('keys permission grants by their own pid and replaces them on decode', () => {
    const g = new PermissionGrants()
    g.permissions.set(99, new PermissionGrant())
    g.decode(parseJsonToSfs('{"4":{"uid":3,"pid":4,"granted_by":1,"created":"2026-01-05 08:30:00"},"x":{"uid":3,"pid":7},"bad":5}'))
    expect([...g.permissions.keys()]).toEqual([4, 7])
    expect(g.permissions.get(4)!.granted_by).toBe(1)
    expect(sfsToJsonText(g.encode())).toBe(
      '{"4":{"uid":3,"pid":4,"granted_by":1,"created":"2026-01-05 08:30:00"},"7":{"uid":3,"pid":7,"granted_by":0,"created":""}}',
    )
  })

  it('names categories from the business when it has any, else from the built-in list', () => {
    const own = new Map([[7, Object.assign(new PaymentCategory(), { id: 7, name: 'Lipa na M-Pesa' })]])
    expect([paymentCategoryName(7), paymentCategoryName(7, new Map()), paymentCategoryName(7, own), paymentCategoryName(6, own), paymentCategoryName(12)]).toEqual([
      'Mpesa Till',
      'Mpesa Till',
      'Lipa na M-Pesa',
      'Mpesa Paybill',
      '',
    ])
  })

  it('finds the cash method by category, else by id 1', () => {
    const p = (id: number, category: number) => Object.assign(new PaymentProvider(), { id, category })
    expect(findCashProvider([p(1, 7), p(4, 1)])?.id).toBe(4)
    expect(findCashProvider([p(2, 7), p(1, 6)])?.id).toBe(1)
    expect(findCashProvider([p(2, 7)])).toBeUndefined()
  })
})
