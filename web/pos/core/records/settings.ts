// The settings of a point-of-sale business (single object `posSettings`).
import { SFSDataType, SFSObject } from '../../../foundation/sfs/index'
import { putTextField, readBool, readText, type WireRecord } from '../../../foundation/records/index'
import { hasValue, readWhole } from './fields'

export class PosSettings implements WireRecord {
  /** Receipt copies. */
  numOfReceipts = 0
  /** 0 all copies, 1 customer copy only, 2 customer and sales (kitchen/bar) copies, 3 no receipts. */
  receiptMode = 0
  /** Stock transfers to workers in use (spelling as the service keys it). */
  stockTranferEnabled = false
  cashierKeyboard = true
  /** Stock counts shown on the cashier screens. */
  showProductCount = true
  enableKickDrawerButton = false
  kickDrawerOnSale = false
  /** Closing stock copied as the next opening stock. */
  copyStockOnClose = false
  /** Idle time before staff are signed out; 0 switches it off. */
  staffIdleLogoutSeconds = 60
  /** "grid" or "list". */
  viewMode = 'grid'
  /** Logical name of the receipt printer of the business's desktop controller. */
  printerName = 'counter'
  printerAddress = ''
  printerMode = ''
  /** Time of the automatic session roll, HH:MM. */
  shiftEndtime = '23:59'
  autoRollSessionEnabled = false
  businessName = ''
  businessAddress = ''
  businessPhone = ''
  /** Comma-separated ids of the payment providers shown on invoices and receipts. */
  paymentMethods = ''
  invoiceColor = '#000000'
  paymentsColor = '#000000'
  logoUrl = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('numOfReceipts', this.numOfReceipts)
    o.putLong('receiptMode', this.receiptMode)
    o.putBool('stockTranferEnabled', this.stockTranferEnabled)
    o.putBool('cashierKeyboard', this.cashierKeyboard)
    o.putBool('showProductCount', this.showProductCount)
    o.putBool('enableKickDrawerButton', this.enableKickDrawerButton)
    o.putBool('kickDrawerOnSale', this.kickDrawerOnSale)
    o.putBool('copyStockOnClose', this.copyStockOnClose)
    o.putLong('staffIdleLogoutSeconds', this.staffIdleLogoutSeconds)
    putTextField(o, 'viewMode', this.viewMode)
    putTextField(o, 'printerName', this.printerName)
    putTextField(o, 'printerAddress', this.printerAddress)
    putTextField(o, 'printerMode', this.printerMode)
    putTextField(o, 'shiftEndtime', this.shiftEndtime)
    o.putBool('autoRollSessionEnabled', this.autoRollSessionEnabled)
    putTextField(o, 'businessName', this.businessName)
    putTextField(o, 'businessAddress', this.businessAddress)
    putTextField(o, 'businessPhone', this.businessPhone)
    putTextField(o, 'paymentMethods', this.paymentMethods)
    putTextField(o, 'invoiceColor', this.invoiceColor)
    putTextField(o, 'paymentsColor', this.paymentsColor)
    putTextField(o, 'logoUrl', this.logoUrl)
    return o
  }

  /**
   * A setting the object does not carry takes its default, not the empty
   * value: a business whose settings predate a switch gets the switch's
   * default (an absent idle time means 60 seconds, not "never sign out").
   * A number that arrives as text which is not a number takes the default
   * too, rather than reading as 0.
   */
  decode(o: SFSObject): this {
    const d = new PosSettings()
    const whole = (k: keyof PosSettings & string, def: number) => {
      if (!hasValue(o, k)) return def
      const t = o.getType(k)
      if (t === SFSDataType.UTF_STRING || t === SFSDataType.TEXT) {
        const s = readText(o, k).trim()
        const n = Number(s)
        return s !== '' && Number.isFinite(n) ? Math.trunc(n) || 0 : def
      }
      return readWhole(o, k)
    }
    const flag = (k: keyof PosSettings & string, def: boolean) => (hasValue(o, k) ? readBool(o, k) : def)
    const text = (k: keyof PosSettings & string, def: string) => (hasValue(o, k) ? readText(o, k) : def)
    this.numOfReceipts = whole('numOfReceipts', d.numOfReceipts)
    this.receiptMode = whole('receiptMode', d.receiptMode)
    this.stockTranferEnabled = flag('stockTranferEnabled', d.stockTranferEnabled)
    this.cashierKeyboard = flag('cashierKeyboard', d.cashierKeyboard)
    this.showProductCount = flag('showProductCount', d.showProductCount)
    this.enableKickDrawerButton = flag('enableKickDrawerButton', d.enableKickDrawerButton)
    this.kickDrawerOnSale = flag('kickDrawerOnSale', d.kickDrawerOnSale)
    this.copyStockOnClose = flag('copyStockOnClose', d.copyStockOnClose)
    this.staffIdleLogoutSeconds = whole('staffIdleLogoutSeconds', d.staffIdleLogoutSeconds)
    this.viewMode = text('viewMode', d.viewMode)
    this.printerName = text('printerName', d.printerName)
    this.printerAddress = text('printerAddress', d.printerAddress)
    this.printerMode = text('printerMode', d.printerMode)
    this.shiftEndtime = text('shiftEndtime', d.shiftEndtime)
    this.autoRollSessionEnabled = flag('autoRollSessionEnabled', d.autoRollSessionEnabled)
    this.businessName = text('businessName', d.businessName)
    this.businessAddress = text('businessAddress', d.businessAddress)
    this.businessPhone = text('businessPhone', d.businessPhone)
    this.paymentMethods = text('paymentMethods', d.paymentMethods)
    this.invoiceColor = text('invoiceColor', d.invoiceColor)
    this.paymentsColor = text('paymentsColor', d.paymentsColor)
    this.logoUrl = text('logoUrl', d.logoUrl)
    return this
  }
}
