import { describe, expect, it } from 'vitest'
import { SFSDataType, SFSObject, parseJsonToSfs, type SFSDataTypeId } from '../foundation/sfs/index'
import { expectWireRoundTrip, type WireCase } from '../testing/wireCase'
import {
  PaymentClaim,
  PaymentClaims,
  PaymentProvider,
  PaymentTransaction,
  ProviderConfig,
  SmsGatewayDevice,
  SmsMessage,
  TempTransaction,
  paymentClaimsOf,
} from './records'
import {
  BANKS,
  BANK_SUBTYPES,
  Bank,
  MPESA_SUBTYPES,
  PAYMENT_STATUS_OPTIONS,
  bankByValue,
  paymentStatusClass,
  paymentStatusName,
  subtypeTargetLabel,
} from './enums'

const { LONG, INT, DOUBLE, BOOL, UTF_STRING, BYTE_ARRAY } = SFSDataType

const TRANSACTION_FIELDS: [string, SFSDataTypeId][] = [
  ['id', LONG],
  ['status', INT],
  ['mode', INT],
  ['subtype', INT],
  ['bank', INT],
  ['flags', INT],
  ['provider', LONG],
  ['uid', LONG],
  ['bid', LONG],
  ['aid', LONG],
  ['amount', DOUBLE],
  ['created', UTF_STRING],
  ['processed', UTF_STRING],
  ['completed', UTF_STRING],
  ['cancelled', UTF_STRING],
  ['name', UTF_STRING],
  ['reference', UTF_STRING],
  ['phone', UTF_STRING],
  ['kid', UTF_STRING],
  ['paybill', UTF_STRING],
  ['till', UTF_STRING],
  ['account', UTF_STRING],
  ['remarks', UTF_STRING],
  ['details', BYTE_ARRAY],
]

const claimBytes = () => {
  const c = new PaymentClaims()
  c.claims.set(3, Object.assign(new PaymentClaim(), { uid: 3, timestamp: 1_767_600_000_000, total: 1200.5 }))
  return c.toBytes()
}

const transaction = {
  id: 9_000_000_001, status: 100, mode: 1, subtype: 2, bank: 7, flags: 5, provider: 3, uid: 2, bid: 1, aid: 8, amount: 2450.75,
  created: '2026-01-05 08:30:00', processed: '2026-01-05 08:30:02', completed: '2026-01-05 08:31:00', cancelled: '',
  name: 'Wanjiru Kamau', reference: 'SLK4H7Q2XB', phone: '0712345678', kid: '23456789', paybill: '400200', till: '5123456',
  account: 'A1', remarks: 'ok',
}

const cases: WireCase[] = [
  ['TempTransaction', () => new TempTransaction(), TRANSACTION_FIELDS, { ...transaction, details: claimBytes() }],
  [
    'PaymentTransaction',
    () => new PaymentTransaction(),
    [...TRANSACTION_FIELDS, ['cumulativeBalance', DOUBLE]],
    { ...transaction, details: claimBytes(), cumulativeBalance: -310.25 },
  ],
  [
    'ProviderConfig',
    () => new ProviderConfig(),
    [
      ['id', LONG], ['pending', LONG], ['status', INT], ['sim', INT], ['hasBalance', BOOL], ['hasWorkingBalance', BOOL],
      ['disableCredit', BOOL], ['disableDebit', BOOL], ['balance', DOUBLE], ['workingBalance', DOUBLE], ['pin', UTF_STRING],
      ['pin2', UTF_STRING], ['lastSeen', UTF_STRING], ['lastBalanceUpdate', UTF_STRING], ['lastWorkingBalanceUpdate', UTF_STRING],
    ],
    {
      id: 3, pending: 2, status: 1, sim: 2, hasBalance: true, hasWorkingBalance: true, disableCredit: false, disableDebit: true,
      balance: 10500.5, workingBalance: 300, pin: '1234', pin2: '5678', lastSeen: '2026-01-05 08:30:00',
      lastBalanceUpdate: '2026-01-05 08:00:00', lastWorkingBalanceUpdate: '2026-01-04 18:00:00',
    },
  ],
  ['PaymentClaim', () => new PaymentClaim(), [['uid', LONG], ['timestamp', LONG], ['total', DOUBLE]], { uid: 4, timestamp: 1_767_600_000_000, total: 99.5 }],
  [
    'SmsGatewayDevice',
    () => new SmsGatewayDevice(),
    [['id', LONG], ['sim', INT], ['uptime', LONG], ['status', INT], ['simCount', INT], ['batteryLevel', INT], ['name', UTF_STRING], ['lastSeen', UTF_STRING]],
    { id: 2, sim: 1, uptime: 86_400, status: 1, simCount: 2, batteryLevel: 76, name: 'Till phone', lastSeen: '2026-01-05 08:30:00' },
  ],
  [
    'SmsMessage',
    () => new SmsMessage(),
    [['id', LONG], ['deviceId', LONG], ['timestamp', LONG], ['isRead', INT], ['status', INT], ['subtype', INT], ['subId', INT], ['sender', UTF_STRING], ['body', UTF_STRING]],
    { id: 7, deviceId: 2, timestamp: 1_767_600_000_000, isRead: 1, status: 0, subtype: 2, subId: 1, sender: 'MPESA', body: 'SLK4H7Q2XB Confirmed.' },
  ],
]

describe('payment records', () => {
  it.each(cases)('%s writes its fields in order with their wire types and reads back an equal record', (_name, make, fields, values) => expectWireRoundTrip(make, fields, values))

  it('switches text fields to TEXT by UTF-8 length, while date-times stay short strings', () => {
    const t = Object.assign(new PaymentTransaction(), { name: 'é'.repeat(16_384), remarks: 'x'.repeat(32_767), reference: 'y'.repeat(32_768), created: '2026-01-05 08:30:00' })
    const o = t.encode()
    expect(['name', 'remarks', 'reference', 'created'].map((k) => o.getType(k))).toEqual([SFSDataType.TEXT, UTF_STRING, SFSDataType.TEXT, UTF_STRING])
    expect(new PaymentTransaction().decode(SFSObject.newFromBinaryData(o.toBinary()))).toEqual(t)
  })

  it('copies the details bytes on decode and on encode, so record and message never share them', () => {
    const bytes = claimBytes()
    const o = new SFSObject()
    o.putByteArray('details', bytes)
    const t = new PaymentTransaction().decode(o)
    bytes[0] ^= 0xff
    expect(t.details[0]).not.toBe(bytes[0])
    const out = t.encode().getByteArray('details')!
    out[0] ^= 0xff
    expect(t.details[0]).not.toBe(out[0])
  })

  it('reads claims keyed by user ids in decimal and skips keys that are not whole numbers', () => {
    const claims = paymentClaimsOf(
      new PaymentTransaction().decode(
        parseJsonToSfs('{"details":{"claims":{"12":{"uid":12,"timestamp":5,"total":300},"007":{"uid":7,"total":1.5},"x1":{"uid":1},"2.5":{"uid":2},"9":4}}}'),
      ).details,
    )
    expect([...claims.claims].map(([k, c]) => [k, c.uid, c.total])).toEqual([
      [12, 12, 300],
      [7, 7, 1.5],
    ])
  })

  it.each([
    ['empty details', new Uint8Array(0)],
    ['bytes that are not a typed object', Uint8Array.from([1, 2, 3, 4])],
  ])('counts %s as unclaimed', (_n, bytes) => {
    expect(paymentClaimsOf(bytes).claims.size).toBe(0)
  })

  it('re-exports the foundation payment method records', () => {
    expect(new PaymentProvider().decode(parseJsonToSfs('{"id":4,"category":6}'))).toMatchObject({ id: 4, category: 6 })
  })
})

describe('payment enums and lookups', () => {
  it.each([
    [0, 'pending', 'bg-yellow-100 text-yellow-800'],
    [2, 'processing', 'bg-gray-100 text-gray-800'],
    [3, 'confirming', 'bg-pink-100 text-pink-800'],
    [4, 'confirmed', 'bg-blue-100 text-blue-800'],
    [98, 'failed', 'bg-red-100 text-red-800'],
    [99, 'cancelled', 'bg-purple-100 text-purple-800'],
    [100, 'completed', 'bg-green-100 text-green-800'],
    // a value outside the enum reads as pending, in names and badges
    [1, 'pending', 'bg-yellow-100 text-yellow-800'],
    [-5, 'pending', 'bg-yellow-100 text-yellow-800'],
  ])('status %i is "%s" with badge %s', (status, name, badge) => {
    expect(paymentStatusName(status)).toBe(name)
    expect(paymentStatusClass(paymentStatusName(status))).toBe(badge)
  })

  it('grey badge for names it does not know, inherited ones included', () => {
    expect([paymentStatusClass('toString'), paymentStatusClass('')]).toEqual(['bg-gray-100 text-gray-800', 'bg-gray-100 text-gray-800'])
  })

  it('offers "All Status" then the capitalised names', () => {
    expect(PAYMENT_STATUS_OPTIONS.map((o) => `${o.value}:${o.label}`)).toEqual([
      'all:All Status', 'pending:Pending', 'processing:Processing', 'confirming:Confirming', 'confirmed:Confirmed',
      'failed:Failed', 'cancelled:Cancelled', 'completed:Completed',
    ])
  })

  it('lists subtypes in value order with their target fields', () => {
    expect(MPESA_SUBTYPES.map((s, i) => [i, s.value, s.name, s.fields.join(',')])).toEqual([
      [0, 0, 'Send Money', 'phone'],
      [1, 1, 'Paybill', 'paybill,account'],
      [2, 2, 'Till Number', 'till'],
      [3, 3, 'Pochi La Biashara', 'phone'],
    ])
    expect(BANK_SUBTYPES.map((s, i) => [i, s.value, s.name, s.fields.join(',')])).toEqual([
      [0, 0, 'Account Transfer', 'phone'],
      [1, 1, 'Cheque', 'account'],
    ])
  })

  it('finds banks by value, never by position: there is no 6, and 7 is Family', () => {
    expect([1, 2, 3, 4, 5, 6, 7, 0].map((v) => bankByValue(v)?.name)).toEqual(['Co-operative', 'Equity', 'Baroda', 'NCBA', 'KCB', undefined, 'Family', undefined])
    expect(BANKS[5].value).toBe(Bank.BANK_FAMILY)
    expect(BANKS.every((b) => b.fields.join(',') === 'bank,account')).toBe(true)
  })

  it.each([
    [0, 'Phone'],
    [1, 'Paybill'],
    [2, 'Till'],
    [3, 'Phone'],
    [4, ''],
    [-1, ''],
  ])('subtype %i targets "%s"', (subtype, label) => {
    expect(subtypeTargetLabel(subtype)).toBe(label)
  })
})
