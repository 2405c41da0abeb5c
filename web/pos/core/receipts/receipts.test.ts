// Receipts in printer commands: the command bytes, the layout of a till-paid
// and a kitchen copy byte for byte, and the row rule that decides between
// one line and two.
import { describe, expect, it } from 'vitest'
import { EscPosBuilder } from './escPos'
import { ReceiptBuilder } from './receiptBuilder'
import type { ReceiptData } from './receiptData'

const enc = new TextEncoder()
/** Commands and texts flattened into the bytes a printer receives. */
const bytes = (...parts: (number[] | string)[]): number[] => parts.flatMap((p) => (typeof p === 'string' ? [...enc.encode(p)] : p))

const RESET = [27, 64]
const LEFT = [27, 97, 0]
const CENTRE = [27, 97, 1]
const RIGHT = [27, 97, 2]
const SIZE_1 = [29, 33, 0]
const SIZE_2 = [29, 33, 17]
const BOLD = [27, 69, 1]
const PLAIN = [27, 69, 0]
const CUT = [29, 86, 0]
const LF = [10]

const NOON = () => new Date(2026, 0, 15, 12, 0)

/** What the paper shows: the text with the printer commands taken out. */
function printedText(buf: Uint8Array): string {
  const out: number[] = []
  for (let i = 0; i < buf.length; i++) {
    if (buf[i] === 27 && buf[i + 1] === 64) i += 1
    else if (buf[i] === 27 || buf[i] === 29) i += 2
    else out.push(buf[i])
  }
  return new TextDecoder().decode(Uint8Array.from(out))
}

describe('EscPosBuilder', () => {
  it.each([
    ['a new builder holds the reset', (b: EscPosBuilder) => b, RESET],
    ['clear starts again from the reset', (b: EscPosBuilder) => b.text('xyz').clear(), RESET],
    ['text is UTF-8', (b: EscPosBuilder) => b.text('✓ a'), [...RESET, 0xe2, 0x9c, 0x93, 32, 97]],
    ['feed() is one line feed, feed(3) three', (b: EscPosBuilder) => b.feed().feed(3), [...RESET, 10, 10, 10, 10]],
    ['align left, centre, right', (b: EscPosBuilder) => b.align(0).align(1).align(2), [...RESET, ...LEFT, ...CENTRE, ...RIGHT]],
    ['size(1,1), size(2,2), size(8,1)', (b: EscPosBuilder) => b.size(1, 1).size(2, 2).size(8, 1), [...RESET, 29, 33, 0, 29, 33, 17, 29, 33, 112]],
    ['a size factor outside 1..8 is brought inside', (b: EscPosBuilder) => b.size(0, 9), [...RESET, 29, 33, 7]],
    ['bold on by default, then off', (b: EscPosBuilder) => b.bold().bold(false), [...RESET, ...BOLD, ...PLAIN]],
    ['cut is the full cut', (b: EscPosBuilder) => b.cut(), [...RESET, ...CUT]],
    ['drawLine defaults to 48 "-" and a feed', (b: EscPosBuilder) => b.drawLine(), [...RESET, ...Array(48).fill(45), 10]],
    ['drawLine("=", 3)', (b: EscPosBuilder) => b.drawLine('=', 3), [...RESET, 61, 61, 61, 10]],
  ])('%s', (_name, run, expected) => {
    expect([...run(new EscPosBuilder()).getBuffer()]).toEqual(expected)
  })
})

describe('ReceiptBuilder', () => {
  const dashLines = (buf: Uint8Array) =>
    printedText(buf)
      .split('\n')
      .filter((l) => /^-+$/.test(l))
      .map((l) => l.length)

  it.each([
    [80, 48],
    [58, 32],
    [76, 32],
  ])('on %i mm paper the rules are %i characters', (paper, width) => {
    const b = new ReceiptBuilder(paper, NOON)
    expect(b.lineWidth).toBe(width)
    const lines = dashLines(b.build({ businessName: 'X', products: [] }))
    expect(lines.length).toBeGreaterThanOrEqual(4)
    expect(new Set(lines)).toEqual(new Set([width]))
  })

  it('a till-paid copy, byte for byte', () => {
    const data: ReceiptData = {
      businessName: 'Duka Kuu',
      businessAddress: 'Moi Ave',
      businessPhone: '0700111222',
      receiptNumber: 'T-42',
      date: '17/12/2025',
      time: '09:05 AM',
      name: 'Walk-in',
      address: '',
      products: [
        { name: 'Milk 500ml', quantity: 2, unitPrice: 60, totalPrice: 120 },
        { name: 'Bread', quantity: 1, unitPrice: 55, totalPrice: 0 },
      ],
      total: 175,
      paymentMode: 2,
      mpesaAccount: '555123',
      cashier: 'Amina',
    }
    const rule = '-'.repeat(32)
    expect([...new ReceiptBuilder(58, NOON).build(data)]).toEqual(
      bytes(
        RESET,
        CENTRE, SIZE_1, BOLD, 'Duka Kuu', LF,
        SIZE_1, PLAIN, 'Moi Ave', LF,
        'Tel: 0700111222', LF,
        rule, LF,
        LEFT,
        LF,
        'Receipt:' + ' '.repeat(20) + 'T-42', LF,
        'Date:' + ' '.repeat(17) + '17/12/2025', LF,
        'Time:' + ' '.repeat(19) + '09:05 AM', LF,
        LF, rule, LF,
        'Name:' + ' '.repeat(20) + 'Walk-in', LF,
        rule, LF,
        LF, CENTRE, BOLD, 'PRODUCTS', LF, LEFT, PLAIN,
        '✓ Milk 500ml (2 × 60)' + ' '.repeat(4) + 'KES 120', LF,
        '✓ Bread (1 × 55)' + ' '.repeat(10) + 'KES 55', LF,
        LF, '='.repeat(32), LF,
        LF, SIZE_1, BOLD, 'TOTAL:' + ' '.repeat(19) + 'KES 175', LF, SIZE_1, PLAIN, LF,
        LF, CENTRE, 'Till No Payment:', LF, SIZE_2, BOLD, '555123', LF, SIZE_1, PLAIN,
        LEFT,
        LF, CENTRE, 'Served by: Amina', LF, LEFT,
        rule, LF, CENTRE, 'Thank You!', LF, 'Visit us again', LF, SIZE_1, LEFT,
        LF, LF, LF, CUT,
      ),
    )
  })

  it('a kitchen reprint with a returned item, byte for byte: no prices, no total, "REPRINTED" footer', () => {
    const longName = 'Grilled Tilapia with Ugali and Sukuma Wiki'
    const data: ReceiptData = {
      businessName: 'Duka Kuu',
      businessAddress: 'Moi Ave',
      businessPhone: '0700111222',
      receiptNumber: 'T-43',
      date: '17/12/2025',
      time: '09:10 AM',
      name: '',
      address: 'Table 4',
      products: [{ name: longName, quantity: 3, unitPrice: 450, totalPrice: 1350 }],
      adjustmentLines: [{ type: '-', name: 'Soda', quantity: 1, unitPrice: 80, totalPrice: 80 }],
      total: 1350,
      showPrices: false,
      isReprint: true,
      paymentMode: 0,
      mpesaAccount: '0712000000',
      cashier: '',
    }
    const rule = '-'.repeat(48)
    expect([...new ReceiptBuilder(80, NOON).build(data)]).toEqual(
      bytes(
        RESET,
        CENTRE, SIZE_1, BOLD, 'Duka Kuu', LF,
        SIZE_1, PLAIN, 'Moi Ave', LF,
        'Tel: 0700111222', LF,
        rule, LF,
        LEFT,
        LF,
        'Receipt:' + ' '.repeat(36) + 'T-43', LF,
        'Date:' + ' '.repeat(33) + '17/12/2025', LF,
        'Time:' + ' '.repeat(35) + '09:10 AM', LF,
        LF, rule, LF,
        'Addr:' + ' '.repeat(36) + 'Table 4', LF,
        rule, LF,
        LF, CENTRE, BOLD, 'PRODUCTS', LF, LEFT, PLAIN,
        // 44 + 3 characters fit on one line of 48
        `✓ ${longName}` + ' '.repeat(1) + '× 3', LF,
        LF, '='.repeat(48), LF,
        LF, CENTRE, BOLD, 'TICKET UPDATES', LF, LEFT, PLAIN,
        '- RETURNED Soda' + ' '.repeat(30) + '× 1', LF,
        LF, rule, LF,
        rule, LF, CENTRE, SIZE_2, BOLD, 'REPRINTED', LF, SIZE_1, PLAIN, LEFT,
        LF, LF, LF, CUT,
      ),
    )
  })

  /** The bytes from the first product row up to the "=" rule. */
  function productRows(paper: number, name: string, quantity: number): number[] {
    const out = [...new ReceiptBuilder(paper, NOON).build({ products: [{ name, quantity }], showPrices: false })]
    const from = out.indexOf(0xe2) // the check mark opens the row
    const to = out.indexOf(61) // the first "="
    return out.slice(from, to - 1) // without the feed before the rule
  }

  it.each([
    ['20 + 12 characters fill one 32-character line with no space between', 'a'.repeat(18), bytes('✓ ' + 'a'.repeat(18) + '× 1234567890', LF)],
    ['21 + 12 characters take two lines, the value right-aligned', 'a'.repeat(19), bytes('✓ ' + 'a'.repeat(19), LF, RIGHT, '× 1234567890', LF, LEFT)],
    ['characters are counted, not bytes', 'é'.repeat(18), bytes('✓ ' + 'é'.repeat(18) + '× 1234567890', LF)],
  ])('row: %s', (_name, name, expected) => {
    expect(productRows(58, name, 1234567890)).toEqual(expected)
  })

  it('with prices and a total of 0 or none, the total is the sum of the line amounts in cents', () => {
    const text = (data: ReceiptData) => printedText(new ReceiptBuilder(80, NOON).build(data))
    const products = [
      { name: 'A', quantity: 3, unitPrice: 19.99, totalPrice: 0 },
      { name: 'B', quantity: 1, unitPrice: 0.1, totalPrice: 0.1 },
      { name: 'C', quantity: 1, unitPrice: 0.2, totalPrice: 0.2 },
    ]
    expect(text({ products, total: 0 })).toMatch(/TOTAL: +KES 60.27\n/)
    expect(text({ products })).toMatch(/TOTAL: +KES 60.27\n/)
    expect(text({ products })).toContain('✓ A (3 × 19.99)')
    expect(text({ products })).toMatch(/KES 59.97\n/)
  })

  it.each([
    { what: 'a discount', discount: 20, tax: 0, rows: ['Discount:' + ' '.repeat(16) + 'KES -20'] },
    { what: 'a tax', discount: 0, tax: 16, rows: ['Tax:' + ' '.repeat(22) + 'KES 16'] },
    { what: 'both', discount: 20.5, tax: 16, rows: ['Discount:' + ' '.repeat(14) + 'KES -20.5', 'Tax:' + ' '.repeat(22) + 'KES 16'] },
    { what: 'neither', discount: 0, tax: undefined, rows: [] },
  ])('with $what, the rows between the lines and the total say how the lines make the total', ({ discount, tax, rows }) => {
    const data: ReceiptData = { products: [{ name: 'Milk', quantity: 2, unitPrice: 65, totalPrice: 130 }, { name: 'Sugar', quantity: 1, unitPrice: 180 }], discount, tax, total: 310 - discount + (tax ?? 0) }
    const text = printedText(new ReceiptBuilder(58, NOON).build(data)).split('\n')
    const totalAt = text.findIndex((l) => l.startsWith('TOTAL:'))
    const between = text.slice(text.findIndex((l) => /^=+$/.test(l)) + 1, totalAt).filter((l) => l !== '')
    expect(between).toEqual(rows)
    // a kitchen copy prints no amounts at all
    expect(printedText(new ReceiptBuilder(58, NOON).build({ ...data, showPrices: false }))).not.toMatch(/Discount|Tax/)
  })

  it('defaults the date to today (en-GB) and the time to now (12-hour) when missing', () => {
    const out = printedText(new ReceiptBuilder(80, () => new Date(2026, 0, 15, 14, 7)).build({ products: [] }))
    expect(out).toMatch(/Date: +15\/01\/2026\n/)
    expect(out).toMatch(/Time: +02:07 PM\n/)
  })

  it('a copy without prices and not a reprint has no footer', () => {
    const out = printedText(new ReceiptBuilder(80, NOON).build({ products: [], showPrices: false }))
    expect(out).not.toContain('REPRINTED')
    expect(out).not.toContain('Thank You!')
    expect(out).not.toContain('TOTAL')
  })

  it.each([
    [0, ['Send Money Payment:', '0712']],
    [1, ['Paybill Payment:', '  Paybill:', '247247', '  Account:', '0712']],
    [2, ['Till No Payment:', '0712']],
    [3, ['Pochi La Biashara Payment:', '0712']],
  ])('payment mode %i prints its instruction', (mode, texts) => {
    const out = printedText(
      new ReceiptBuilder(80, NOON).build({ products: [], paymentMode: mode, mpesaAccount: '0712', mpesaPaybill: '247247' }),
    )
    for (const t of texts) expect(out).toContain(t)
  })

  it('an unknown payment mode prints no instruction', () => {
    const out = printedText(new ReceiptBuilder(80, NOON).build({ products: [], paymentMode: 7, mpesaAccount: '0712' }))
    expect(out).not.toMatch(/Payment:/)
    expect(out).not.toContain('0712')
  })
})
