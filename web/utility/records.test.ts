import { describe, expect, it } from 'vitest'
import { SFSDataType, SFSObject } from '../foundation/sfs/index'
import { expectWireRoundTrip, type WireCase } from '../testing/wireCase'
import { UtilityCustomer, UtilityCustomerPayment, UtilityReading } from './records'

const { LONG, DOUBLE, BOOL, UTF_STRING } = SFSDataType

const cases: WireCase[] = [
  [
    'UtilityCustomer',
    () => new UtilityCustomer(),
    [
      ['id', LONG], ['name', UTF_STRING], ['account', UTF_STRING], ['address', UTF_STRING], ['phone', UTF_STRING], ['balance', DOUBLE],
      ['debt', DOUBLE], ['opening', DOUBLE], ['rate', DOUBLE], ['enabled', BOOL], ['created', UTF_STRING],
    ],
    { id: 5_000_000_001, name: 'Wanjiku Njoroge', account: 'MS-0007', address: 'Plot 9, Milimani Estate', phone: '+254712345678', balance: -1250.5, debt: 300, opening: 1520, rate: 135, enabled: true, created: '2026-01-05 08:30:00' },
  ],
  [
    'UtilityReading',
    () => new UtilityReading(),
    [
      ['id', LONG], ['cid', LONG], ['prev', LONG], ['reading', LONG], ['units', LONG], ['rate', DOUBLE], ['amount', DOUBLE], ['photo', UTF_STRING],
      ['notes', UTF_STRING], ['rdate', UTF_STRING], ['created', UTF_STRING],
    ],
    { id: 17, cid: 7, prev: 1520, reading: 1534, units: 14, rate: 135.5, amount: 1897, photo: '4/reading-1767600000000-0123456789abcdef0123456789abcdef.webp', notes: 'Gate locked', rdate: '2026-01-05 00:00:00', created: '2026-01-05 08:31:00' },
  ],
  [
    'UtilityCustomerPayment',
    () => new UtilityCustomerPayment(),
    [
      ['id', LONG], ['cid', LONG], ['amount', DOUBLE], ['method', LONG], ['notes', UTF_STRING], ['reference', UTF_STRING], ['deleted', BOOL],
      ['completed', UTF_STRING], ['created', UTF_STRING],
    ],
    { id: 3, cid: 7, amount: 1500.25, method: 3, notes: 'January bill', reference: 'SLK4H7Q2XB', deleted: true, completed: '2026-01-06 09:00:00', created: '2026-01-06 09:01:00' },
  ],
]

describe('utility records', () => {
  it.each(cases)('%s writes its fields in order with their wire types and reads back an equal record', (_name, make, fields, values) => expectWireRoundTrip(make, fields, values))

  it('sends long notes and addresses as TEXT, counted in UTF-8 bytes, and reads them back', () => {
    const c = Object.assign(new UtilityCustomer(), { address: 'é'.repeat(16_384), name: 'x'.repeat(32_767) })
    const o = c.encode()
    expect([o.getType('address'), o.getType('name')]).toEqual([SFSDataType.TEXT, UTF_STRING])
    expect(new UtilityCustomer().decode(SFSObject.newFromBinaryData(o.toBinary()))).toEqual(c)
  })
})
