// A receipt laid out in printer commands, for the phone's receipt printer.
import { kesMoney } from '../../../foundation/format/money'
import { EscPosBuilder } from './escPos'
import {
  ReceiptPaymentMode,
  chargeRows,
  defaultReceiptDate,
  defaultReceiptTime,
  isReprintCopy,
  linesOf,
  numberText,
  showsPrices,
  sumOfLines,
  textOf,
  type ReceiptAdjustmentLine,
  type ReceiptData,
  type ReceiptLine,
} from './receiptData'
import { adjustmentLead, itemLines, itemParts, rowLines, type PrintedLine } from './receiptLines'

/** Characters on a line: 48 on 80 mm paper, 32 on any other. */
export const lineWidthFor = (paperWidth: number): number => (paperWidth === 80 ? 48 : 32)

export class ReceiptBuilder {
  readonly lineWidth: number
  private readonly p = new EscPosBuilder()

  constructor(
    paperWidth = 80,
    private readonly now: () => Date = () => new Date(),
  ) {
    this.lineWidth = lineWidthFor(paperWidth)
  }

  /** The command bytes of one receipt copy. */
  build(data: ReceiptData): Uint8Array {
    const p = this.p
    const W = this.lineWidth
    const prices = showsPrices(data)
    const products = linesOf<ReceiptLine>(data.products)
    const adjustments = linesOf<ReceiptAdjustmentLine>(data.adjustmentLines)

    p.clear()
    // Header
    p.align(1).size(1, 1).bold(true).text(textOf(data.businessName)).feed()
    p.size(1, 1).bold(false).text(textOf(data.businessAddress)).feed()
    p.text('Tel: ' + textOf(data.businessPhone)).feed()
    p.drawLine('-', W).align(0)

    // Receipt
    p.feed()
    const now = this.now()
    this.row('Receipt:', textOf(data.receiptNumber))
    this.row('Date:', textOf(data.date) || defaultReceiptDate(now))
    this.row('Time:', textOf(data.time) || defaultReceiptTime(now))

    // Customer
    p.feed().drawLine('-', W)
    if (textOf(data.name) !== '') this.row('Name:', textOf(data.name))
    if (textOf(data.address) !== '') this.row('Addr:', textOf(data.address))
    p.drawLine('-', W)

    // Products
    p.feed().align(1).bold(true).text('PRODUCTS').feed().align(0).bold(false)
    for (const line of products) this.lines(itemLines(itemParts('✓', line, prices), W))
    p.feed().drawLine('=', W)

    // Ticket updates
    if (adjustments.length > 0) {
      p.feed().align(1).bold(true).text('TICKET UPDATES').feed().align(0).bold(false)
      for (const line of adjustments) this.lines(itemLines(itemParts(adjustmentLead(line, !prices), line, prices), W))
      p.feed().drawLine('-', W)
    }

    if (prices) {
      // Total: the lines' sum stands in for a total of 0 or none.
      const given = typeof data.total === 'number' && Number.isFinite(data.total) ? data.total : 0
      const total = given !== 0 ? given : sumOfLines(products)
      p.feed()
      for (const charge of chargeRows(data)) this.row(charge.label, charge.amount)
      p.size(1, 1).bold(true)
      this.row('TOTAL:', kesMoney(total, numberText))
      p.size(1, 1).bold(false).feed()

      // Payment instruction
      p.feed().align(1)
      const account = textOf(data.mpesaAccount)
      switch (data.paymentMode) {
        case ReceiptPaymentMode.SEND_MONEY:
          this.large('Send Money Payment:', account)
          break
        case ReceiptPaymentMode.PAYBILL:
          p.align(0).text('Paybill Payment:').feed()
          this.row('  Paybill:', textOf(data.mpesaPaybill))
          this.row('  Account:', account)
          break
        case ReceiptPaymentMode.TILL:
          this.large('Till No Payment:', account)
          break
        case ReceiptPaymentMode.POCHI:
          this.large('Pochi La Biashara Payment:', account)
          break
      }
      p.align(0)
    }

    const cashier = textOf(data.cashier)
    if (cashier !== '') p.feed().align(1).text('Served by: ' + cashier).feed().align(0)

    // Footer
    if (prices) {
      p.drawLine('-', W).align(1).text('Thank You!').feed().text('Visit us again').feed().size(1, 1).align(0)
    } else if (isReprintCopy(data)) {
      p.drawLine('-', W).align(1).size(2, 2).bold(true).text('REPRINTED').feed().size(1, 1).bold(false).align(0)
    }

    p.feed(3).cut()
    return p.getBuffer()
  }

  /** A label and value on one line, or, when they do not fit, the value right-aligned under the label. */
  private row(left: string, right: string): void {
    this.lines(rowLines(left, right, this.lineWidth))
  }

  private lines(lines: readonly PrintedLine[]): void {
    for (const line of lines) {
      if (line.align === 'right') this.p.align(2).text(line.text).feed().align(0)
      else this.p.text(line.text).feed()
    }
  }

  /** A caption, then the number at double size. */
  private large(caption: string, value: string): void {
    this.p.text(caption).feed().size(2, 2).bold(true).text(value).feed().size(1, 1).bold(false)
  }
}
