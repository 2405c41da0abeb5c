// The expenses business's records: its categories, the expenses paid out
// through the company's payment methods, and the favourite payees an expense
// can be sent from with only an amount.
import { SFSObject } from '../../foundation/sfs/index'
import { putTextField, readDouble, readInt, readLong, readText, type WireRecord } from '../../foundation/records/wire'

export class ExpenseCategory implements WireRecord {
  id = 0
  name = ''
  created = ''
  description = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    putTextField(o, 'name', this.name)
    o.putUtfString('created', this.created)
    putTextField(o, 'description', this.description)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.name = readText(o, 'name')
    this.created = readText(o, 'created')
    this.description = readText(o, 'description')
    return this
  }
}

/** The recipient and target fields an expense and a favourite share. */
export interface PayeeFields {
  category: number
  payment: number
  subtype: number
  bank: number
  name: string
  kid: string
  till: string
  paybill: string
  account: string
  phone: string
}

export class Expense implements WireRecord, PayeeFields {
  id = 0
  /** The payment transaction the service made for it. */
  tid = 0
  uid = 0
  bid = 0
  /** The favourite it was sent from, else 0. */
  favorite = 0
  category = 0
  /** `PaymentProvider` id of the paying method. */
  payment = 0
  /** `MpesaSubtype` for client methods, `BankSubtype` for bank methods. */
  subtype = 0
  bank = 0
  /** KES. */
  amount = 0
  name = ''
  kid = ''
  till = ''
  paybill = ''
  account = ''
  phone = ''
  /** YYYY-MM-DD HH:MM:SS. */
  created = ''
  description = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putLong('tid', this.tid)
    o.putLong('uid', this.uid)
    o.putLong('bid', this.bid)
    o.putLong('favorite', this.favorite)
    o.putLong('category', this.category)
    o.putLong('payment', this.payment)
    o.putInt('subtype', this.subtype)
    o.putInt('bank', this.bank)
    o.putDouble('amount', this.amount)
    putTextField(o, 'name', this.name)
    putTextField(o, 'kid', this.kid)
    putTextField(o, 'till', this.till)
    putTextField(o, 'paybill', this.paybill)
    putTextField(o, 'account', this.account)
    putTextField(o, 'phone', this.phone)
    o.putUtfString('created', this.created)
    putTextField(o, 'description', this.description)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.tid = readLong(o, 'tid')
    this.uid = readLong(o, 'uid')
    this.bid = readLong(o, 'bid')
    this.favorite = readLong(o, 'favorite')
    this.category = readLong(o, 'category')
    this.payment = readLong(o, 'payment')
    this.subtype = readInt(o, 'subtype')
    this.bank = readInt(o, 'bank')
    this.amount = readDouble(o, 'amount')
    this.name = readText(o, 'name')
    this.kid = readText(o, 'kid')
    this.till = readText(o, 'till')
    this.paybill = readText(o, 'paybill')
    this.account = readText(o, 'account')
    this.phone = readText(o, 'phone')
    this.created = readText(o, 'created')
    this.description = readText(o, 'description')
    return this
  }
}

export const FavoriteStatus = { ACTIVE: 0, ARCHIVED: 1 } as const

export class FavoriteExpense implements WireRecord, PayeeFields {
  id = 0
  /** 0 active, 1 archived. */
  status = 0
  category = 0
  bid = 0
  payment = 0
  subtype = 0
  bank = 0
  amount = 0
  /** The card's title. */
  nickname = ''
  name = ''
  kid = ''
  till = ''
  paybill = ''
  account = ''
  phone = ''
  /** The service's; carried as received. */
  qamounts = ''
  created = ''
  description = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putInt('status', this.status)
    o.putLong('category', this.category)
    o.putLong('bid', this.bid)
    o.putLong('payment', this.payment)
    o.putInt('subtype', this.subtype)
    o.putInt('bank', this.bank)
    o.putDouble('amount', this.amount)
    putTextField(o, 'nickname', this.nickname)
    putTextField(o, 'name', this.name)
    putTextField(o, 'kid', this.kid)
    putTextField(o, 'till', this.till)
    putTextField(o, 'paybill', this.paybill)
    putTextField(o, 'account', this.account)
    putTextField(o, 'phone', this.phone)
    putTextField(o, 'qamounts', this.qamounts)
    o.putUtfString('created', this.created)
    putTextField(o, 'description', this.description)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.status = readInt(o, 'status')
    this.category = readLong(o, 'category')
    this.bid = readLong(o, 'bid')
    this.payment = readLong(o, 'payment')
    this.subtype = readInt(o, 'subtype')
    this.bank = readInt(o, 'bank')
    this.amount = readDouble(o, 'amount')
    this.nickname = readText(o, 'nickname')
    this.name = readText(o, 'name')
    this.kid = readText(o, 'kid')
    this.till = readText(o, 'till')
    this.paybill = readText(o, 'paybill')
    this.account = readText(o, 'account')
    this.phone = readText(o, 'phone')
    this.qamounts = readText(o, 'qamounts')
    this.created = readText(o, 'created')
    this.description = readText(o, 'description')
    return this
  }
}
