import { describe, expect, it } from 'vitest'
import { SFSDataType, SFSObject, parseJsonToSfs, type SFSDataTypeId } from '../../../foundation/sfs/index'
import type { WireRecord } from '../../../foundation/records/index'
import {
  ActiveSession,
  CashierTotals,
  ClaimUser,
  CustomerDeposit,
  CustomerHold,
  Delivery,
  DeliveryDetails,
  DeliveryItem,
  HoldMovement,
  PosCategory,
  PosCustomer,
  PosProduct,
  PosSession,
  PosSettings,
  PosSupplier,
  PosTicket,
  SessionClaim,
  SessionDetails,
  StockSheet,
  StockSheetDetails,
  StockSheetItem,
  StockTransfer,
  SupplierPayment,
  SupplierPrice,
  SupplierPriceList,
  TicketDetails,
  TicketItem,
  transferKey,
} from './index'

const T = SFSDataType
const TYPE: Record<string, SFSDataTypeId> = {
  L: T.LONG,
  I: T.INT,
  D: T.DOUBLE,
  B: T.BOOL,
  S: T.UTF_STRING,
  X: T.BYTE_ARRAY,
  O: T.SFS_OBJECT,
  A: T.SFS_ARRAY,
  LA: T.LONG_ARRAY,
}

/** Sends a record over the binary wire and reads the typed object back. */
const overWire = (r: WireRecord): SFSObject => SFSObject.newFromBinaryData(r.encode().toBinary())

const item = (id: number, quantity: number, unit: number) => Object.assign(new TicketItem(), { id, quantity, unit, total: quantity * unit })
const amounts = (...pairs: [number, number][]) => new Map(pairs)

/** Gives every plain field a value of its own (so a swapped key shows), then the nested values of `extra`. */
function filled<R extends WireRecord>(make: () => R, layout: string, extra: Partial<R> = {}): R {
  const r = make() as unknown as Record<string, unknown>
  layout.split(' ').forEach((field, i) => {
    const [key, kind] = field.split(':')
    if (kind === 'L') r[key] = 1000 + i
    else if (kind === 'I') r[key] = i + 1
    else if (kind === 'D') r[key] = i + 0.25
    else if (kind === 'B') r[key] = !r[key]
    else if (kind === 'S') r[key] = `${key} ${i} ñ`
    else if (kind === 'X') r[key] = Uint8Array.of(18, 0, i, 255)
  })
  return Object.assign(r, extra) as unknown as R
}

const RECORDS: [string, () => WireRecord, string, object?][] = [
  ['PosCategory', () => new PosCategory(), 'id:L did:L attributes:I enabled:B name:S icon:S created:S'],
  [
    'PosProduct',
    () => new PosProduct(),
    'id:L did:L category:L attributes:I enabled:B name:S sku:S icon:S quantity:D buy:D sell:D stock:D baseunit:S unitsperpackage:D created:S',
  ],
  ['PosTicket', () => new PosTicket(), 'id:L cid:L uid:L session:L status:I attributes:I name:S address:S total:D discount:D tax:D created:S details:X'],
  [
    'TicketItem',
    () => new TicketItem(),
    'id:L quantity:D baseQuantity:D adjustments:A orig:D unit:D unittype:S total:D',
    { baseQuantity: 5, adjustments: [{ type: '+', quantity: 2, at: '2026-01-05T06:30:00.000Z', by: 3 }, { type: '-', quantity: 1.5 }] },
  ],
  ['TicketDetails', () => new TicketDetails(), 'items:O payments:O', { items: new Map([[12, item(12, 2, 50)]]), payments: amounts([5, 100], [1, 0]) }],
  ['PosSession', () => new PosSession(), 'id:L stocksheet:L status:I started:S stopped:S details:X'],
  [
    'SessionDetails',
    () => new SessionDetails(),
    'stocksheet:L total:D paid:D pending:D deliveries:LA cashiers:O claims:O',
    {
      deliveries: [4, 9],
      cashiers: new Map([[3, Object.assign(new CashierTotals(), { id: 3, total: 900, paid: 850, payments: amounts([1, 350], [7, 500]) })]]),
      claims: new Map([[21, Object.assign(new SessionClaim(), { provider: 7, transaction: 88, users: new Map([[3, Object.assign(new ClaimUser(), { uid: 3, total: 500 })]]) })]]),
    },
  ],
  ['CashierTotals', () => new CashierTotals(), 'id:L total:D paid:D pending:D confirmed:D payments:O', { payments: amounts([1, 20.5]) }],
  ['SessionClaim', () => new SessionClaim(), 'provider:L transaction:L total:D claimed:D users:O', { users: new Map([[4, Object.assign(new ClaimUser(), { uid: 4, timestamp: 1767594600000, total: 70 })]]) }],
  ['ClaimUser', () => new ClaimUser(), 'uid:L timestamp:L total:D'],
  ['StockSheet', () => new StockSheet(), 'id:L session:L details:X'],
  [
    'StockSheetDetails',
    () => new StockSheetDetails(),
    'items:O transfers:O',
    {
      items: new Map([[12, Object.assign(new StockSheetItem(), { id: 12, open: 10, add: 5, total: 15, sold: 4, close: 11, buy: 35 })]]),
      transfers: new Map([[transferKey(7, 12), Object.assign(new StockTransfer(), { id: 12, user: 7, add: 3, take: 1 })]]),
    },
  ],
  ['StockSheetItem', () => new StockSheetItem(), 'id:L open:D add:D total:D sold:D close:D buy:D'],
  ['StockTransfer', () => new StockTransfer(), 'id:L user:L add:D take:D open:D sold:D'],
  ['PosSupplier', () => new PosSupplier(), 'id:L name:S details:X'],
  ['SupplierPriceList', () => new SupplierPriceList(), 'items:O', { items: new Map([[12, Object.assign(new SupplierPrice(), { id: 12, buy: 32.5 })]]) }],
  ['SupplierPrice', () => new SupplierPrice(), 'id:L buy:D'],
  ['Delivery', () => new Delivery(), 'id:L supplier:L session:L created:S details:X'],
  ['DeliveryDetails', () => new DeliveryDetails(), 'items:O', { items: new Map([[12, Object.assign(new DeliveryItem(), { id: 12, buy: 30, quantity: 24 })]]) }],
  ['DeliveryItem', () => new DeliveryItem(), 'id:L buy:D quantity:D'],
  ['ActiveSession', () => new ActiveSession(), 'session:L stocksheet:L deliveries:S created:S'],
  [
    'PosCustomer',
    () => new PosCustomer(),
    'id:L did:L attributes:I deleted:B name:S address:S email:S phone:S smsDisabled:B payments:S balance:D debt:D credit:D created:S',
  ],
  ['CustomerDeposit', () => new CustomerDeposit(), 'id:L uid:L cid:L method:L amount:D deleted:B notes:S created:S'],
  ['SupplierPayment', () => new SupplierPayment(), 'id:L uid:L supplier:L method:L amount:D deleted:B notes:S created:S'],
  [
    'CustomerHold',
    () => new CustomerHold(),
    'id:L cid:L ticket:L session:L product:L quantity:D remaining:D unit:D unittype:S status:I note:S uid:L username:S created:S updated:S updatedBy:L',
  ],
  ['HoldMovement', () => new HoldMovement(), 'id:L hold:L action:S quantity:D session:L ticket:L uid:L username:S created:S note:S'],
  [
    'PosSettings',
    () => new PosSettings(),
    'numOfReceipts:L receiptMode:L stockTranferEnabled:B cashierKeyboard:B showProductCount:B enableKickDrawerButton:B kickDrawerOnSale:B copyStockOnClose:B staffIdleLogoutSeconds:L viewMode:S printerName:S printerAddress:S printerMode:S shiftEndtime:S autoRollSessionEnabled:B businessName:S businessAddress:S businessPhone:S paymentMethods:S invoiceColor:S paymentsColor:S logoUrl:S',
  ],
]

describe('point-of-sale records', () => {
  it.each(RECORDS)('%s writes its keys in order with their wire types and reads back equal', (_name, make, layout, extra) => {
    const record = filled(make, layout, extra)
    const wire = overWire(record)
    const fields = layout.split(' ').map((f) => f.split(':'))
    expect(wire.getKeysArray()).toEqual(fields.map(([k]) => k))
    expect(fields.map(([k]) => wire.getType(k))).toEqual(fields.map(([, kind]) => TYPE[kind]))
    // The record holds exactly the fields it writes.
    expect(Object.keys(record)).toEqual(fields.map(([k]) => k))
    expect(make().decode(wire)).toEqual(record)
  })

  it('starts every record at its defaults', () => {
    expect(new PosCategory()).toMatchObject({ enabled: true, name: '', created: '' })
    expect(new PosProduct()).toMatchObject({ enabled: true, baseunit: 'pcs', unitsperpackage: 1, quantity: 0 })
    expect(new TicketItem()).toMatchObject({ unittype: 'pcs', baseQuantity: undefined, adjustments: [] })
    expect(new PosTicket().details).toEqual(new Uint8Array(0))
    expect(new PosCustomer()).toMatchObject({ deleted: false, smsDisabled: false })
    expect(new PosSettings()).toMatchObject({
      cashierKeyboard: true,
      showProductCount: true,
      staffIdleLogoutSeconds: 60,
      viewMode: 'grid',
      printerName: 'counter',
      shiftEndtime: '23:59',
      invoiceColor: '#000000',
      paymentsColor: '#000000',
    })
  })

  it('keeps a ticket’s details byte for byte, including bytes it cannot read', () => {
    const details = new TicketDetails()
    details.items.set(12, item(12, 1.5, 80))
    details.payments.set(5, 120)
    for (const bytes of [details.toBytes(), Uint8Array.of(1, 2, 3, 250)]) {
      const ticket = Object.assign(new PosTicket(), { id: 9, details: bytes })
      const back = new PosTicket().decode(overWire(ticket))
      expect(back.details).toEqual(bytes)
      expect(back.details).not.toBe(bytes)
    }
  })

  it('switches text fields to long text by UTF-8 bytes, and keeps short fields short', () => {
    const cases: [string, SFSDataTypeId][] = [
      ['x'.repeat(32768), T.TEXT],
      ['x'.repeat(32767), T.UTF_STRING],
      ['é'.repeat(16384), T.TEXT], // 32,768 bytes
      ['é'.repeat(16383), T.UTF_STRING], // 32,766 bytes
    ]
    for (const [name, type] of cases) {
      const product = Object.assign(new PosProduct(), { name })
      expect(product.encode().getType('name')).toBe(type)
      const wire = overWire(product)
      expect(wire.getType('name')).toBe(type)
      expect(new PosProduct().decode(wire).name).toBe(name)
    }
    const hold = Object.assign(new CustomerHold(), { note: 'é'.repeat(16384), unittype: 'kg' })
    expect([hold.encode().getType('note'), hold.encode().getType('unittype')]).toEqual([T.UTF_STRING, T.UTF_STRING])
  })

  it('reads a whole number or a double under the same key', () => {
    const o = new SFSObject()
    o.putDouble('id', 12)
    o.putLong('quantity', 5)
    o.putDouble('total', 7.9)
    o.putLong('unit', 20)
    const fromBinary = new TicketItem().decode(SFSObject.newFromBinaryData(o.toBinary()))
    expect([fromBinary.id, fromBinary.quantity, fromBinary.unit, fromBinary.total]).toEqual([12, 5, 20, 7.9])
    // A long key that arrives with a fraction keeps its whole part, as the binary writer would.
    const ticket = new PosTicket().decode(parseJsonToSfs('{"id":41.0,"cid":7.6,"status":1.0,"total":150,"tax":"16"}'))
    expect([ticket.id, ticket.cid, ticket.status, ticket.total, ticket.tax]).toEqual([41, 7, 1, 150, 16])
  })
})

describe('ticket details', () => {
  it('reads items and payments keyed by decimal text into maps keyed by number', () => {
    const o = new SFSObject()
    const items = new SFSObject()
    items.putSFSObject('12', item(12, 2, 50).encode())
    const payments = new SFSObject()
    payments.putDouble('5', 100)
    payments.putLong('1', 20) // a whole amount may arrive as a whole number
    o.putSFSObject('items', items)
    o.putSFSObject('payments', payments)
    const d = TicketDetails.fromBytes(o.toBinary())
    expect([...d.items.keys()]).toEqual([12])
    expect(d.items.get(12)).toEqual(item(12, 2, 50))
    expect(d.payments).toEqual(new Map([[5, 100], [1, 20]]))
  })

  it('reads the details of a ticket that arrived as JSON', () => {
    const ticket = new PosTicket().decode(
      parseJsonToSfs(
        '{"id":7,"details":{"items":{"12":{"id":12,"quantity":5,"unit":20.5,"unittype":"kg","total":102.5},"x":{"quantity":1},"13":7},"payments":{"5":102.5,"cash":1}}}',
      ),
    )
    const d = TicketDetails.fromBytes(ticket.details)
    expect([...d.items.keys()]).toEqual([12])
    expect(d.items.get(12)).toMatchObject({ quantity: 5, unit: 20.5, unittype: 'kg', total: 102.5 })
    expect(d.payments).toEqual(new Map([[5, 102.5]]))
  })

  it('keys items by their own id, taking the key only for an item without one', () => {
    const d = new TicketDetails().decode(parseJsonToSfs('{"items":{"12":{"id":14,"quantity":1},"15":{"quantity":2}}}'))
    expect([...d.items].map(([k, v]) => [k, v.id])).toEqual([
      [14, 14],
      [15, 15],
    ])
  })

  it('gives no items and no payments for empty or unreadable bytes', () => {
    for (const bytes of [new Uint8Array(0), Uint8Array.of(18, 0, 1, 8), Uint8Array.of(7, 1, 2), null]) {
      const d = TicketDetails.fromBytes(bytes)
      expect([d.items.size, d.payments.size]).toEqual([0, 0])
    }
  })

  it('writes an item’s base quantity and adjustments only when it has them, and never the pending mark', () => {
    const plain = item(12, 3, 10)
    expect(plain.encode().getKeysArray()).toEqual(['id', 'quantity', 'orig', 'unit', 'unittype', 'total'])

    const adjusted = Object.assign(item(12, 4, 10), {
      baseQuantity: 5,
      adjustments: [
        { type: '+', quantity: 2, at: '2026-01-05T06:30:00.000Z', by: 3, _pending: true },
        { type: '-', quantity: 3, by: 0, _pending: false },
      ],
    })
    const wire = overWire(adjusted)
    const list = wire.getSFSArray('adjustments')!
    expect([list.getSFSObject(0)!.getKeysArray(), list.getSFSObject(1)!.getKeysArray()]).toEqual([
      ['type', 'quantity', 'at', 'by'],
      ['type', 'quantity'],
    ])
    expect(list.getSFSObject(0)!.getType('type')).toBe(T.UTF_STRING)
    // Read back, every adjustment is saved: no pending mark, no empty time, no user 0.
    expect(new TicketItem().decode(wire).adjustments).toEqual([
      { type: '+', quantity: 2, at: '2026-01-05T06:30:00.000Z', by: 3 },
      { type: '-', quantity: 3 },
    ])
  })

  it('drops adjustments of an unknown type and reads an absent unit as empty', () => {
    const it = new TicketItem().decode(
      parseJsonToSfs('{"id":3,"quantity":7,"adjustments":[{"type":"x","quantity":1},{"type":"+","quantity":2,"at":"","by":0},"junk"],"baseQuantity":null}'),
    )
    expect(it.adjustments).toEqual([{ type: '+', quantity: 2 }])
    expect([it.baseQuantity, it.unittype]).toEqual([undefined, ''])
  })
})

describe('other details and settings', () => {
  it('keys stock sheet transfers by worker and product, and other maps by number', () => {
    const sheet = StockSheetDetails.fromBytes(
      filled(() => new StockSheetDetails(), 'items:O transfers:O', {
        items: new Map([[12, Object.assign(new StockSheetItem(), { id: 12, close: 4 })]]),
        transfers: new Map([[transferKey(7, 12), Object.assign(new StockTransfer(), { id: 12, user: 7, add: 2 })]]),
      }).toBytes(),
    )
    expect([...sheet.transfers.keys()]).toEqual(['7_12'])
    expect(sheet.items.get(12)!.close).toBe(4)
    const session = SessionDetails.fromBytes(parseJsonToSfs('{"cashiers":{"3":{"id":3,"payments":{"7":250}}},"claims":{"9":{"users":{"4":{"uid":4}}}}}').toBinary())
    expect(session.cashiers.get(3)!.payments.get(7)).toBe(250)
    expect(session.claims.get(9)!.users.get(4)!.uid).toBe(4)
    expect(SessionDetails.fromBytes(parseJsonToSfs('{"total":5}').toBinary())).toMatchObject({ total: 5, cashiers: new Map(), claims: new Map() })
  })

  it('keys a supplier price list by each price’s own product id', () => {
    const list = new SupplierPriceList().decode(parseJsonToSfs('{"items":{"12":{"id":12,"buy":30},"99":{"id":13,"buy":31}}}'))
    expect([...list.items.keys()]).toEqual([12, 13])
  })

  it('reads a product without a base unit as having none', () => {
    expect(new PosProduct().decode(parseJsonToSfs('{"id":1,"name":"Maziwa"}')).baseunit).toBe('')
  })

  it('gives settings the object does not carry their defaults', () => {
    const s = new PosSettings().decode(parseJsonToSfs('{"receiptMode":2,"cashierKeyboard":false,"viewMode":"list"}'))
    expect(s).toEqual(Object.assign(new PosSettings(), { receiptMode: 2, cashierKeyboard: false, viewMode: 'list' }))
    expect(s.autoRollSessionEnabled).toBe(false)
    const idle = (v: string) => new PosSettings().decode(parseJsonToSfs(`{"staffIdleLogoutSeconds":${v}}`)).staffIdleLogoutSeconds
    expect([idle('0'), idle('"90"'), idle('"abc"'), idle('null'), idle('45.5')]).toEqual([0, 90, 60, 60, 45])
  })
})
