// @vitest-environment jsdom
// Item lines on all three receipts: the printer commands lay a line out in
// characters, the receipt page and the receipt template split it into the
// same three parts for the browser to lay out. A name that does not fit
// takes its own lines; the quantity × price and the amount stay whole.
import { describe, expect, it } from 'vitest'
import { readFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { mount } from '@vue/test-utils'
import PrintReceipt from '../print/PrintReceipt.vue'
import { ReceiptBuilder } from './receiptBuilder'
import type { ReceiptAdjustmentLine, ReceiptData, ReceiptLine } from './receiptData'
import { wrapWords, type PrintedLine } from './receiptLines'

const RECEIPT_PAGE = join(dirname(fileURLToPath(import.meta.url)), '../../../public/receipt.html')
const NOON = () => new Date(2026, 0, 15, 12, 0)
const L = (text: string): PrintedLine => ({ text, align: 'left' })
const R = (text: string): PrintedLine => ({ text, align: 'right' })
/** A line of `width` characters: `left`, spaces, `right`. */
const spread = (left: string, right: string, width: number): PrintedLine => L(left + ' '.repeat(width - [...left].length - [...right].length) + right)

/** The lines a printer prints from the bytes, each with the alignment it was printed at. */
function printedLines(buf: Uint8Array): PrintedLine[] {
  const lines: PrintedLine[] = []
  let align: PrintedLine['align'] = 'left'
  let text: number[] = []
  for (let i = 0; i < buf.length; i++) {
    const b = buf[i]
    if (b === 27 && buf[i + 1] === 64) i += 1
    else if (b === 27 && buf[i + 1] === 97) {
      align = buf[i + 2] === 2 ? 'right' : 'left'
      i += 2
    } else if (b === 27 || b === 29) i += 2
    else if (b === 10) {
      lines.push({ text: new TextDecoder().decode(Uint8Array.from(text)), align })
      text = []
    } else text.push(b)
  }
  return lines
}

/** The printed lines of the products, or of the ticket updates, in printer commands. */
function printerItems(data: ReceiptData, paper: number, section: 'PRODUCTS' | 'TICKET UPDATES'): PrintedLine[] {
  const lines = printedLines(new ReceiptBuilder(paper, NOON).build(data))
  const from = lines.findIndex((l) => l.text === section) + 1
  const to = lines.findIndex((l, i) => i >= from && l.text === '')
  return lines.slice(from, to)
}

type Parts = [label: string, figures: string, value: string]

/** The parts of each item line of the receipt page, filled by its own script in a frame of its own. */
function pageItems(data: ReceiptData, list: 'product-rows' | 'update-rows'): Parts[] {
  const frame = document.createElement('iframe')
  document.body.append(frame)
  try {
    const page = frame.contentWindow as (Window & { setReceiptData?(d: unknown): unknown }) | null
    if (!page) throw new Error('the frame has no window')
    page.document.open()
    page.document.write(readFileSync(RECEIPT_PAGE, 'utf8'))
    page.document.close()
    expect(page.setReceiptData?.(data)).toBe(true)
    const part = (row: Element, name: string) => row.querySelector(`.item-${name}`)?.textContent ?? ''
    return [...page.document.querySelectorAll(`#${list} .item`)].map((row) => [part(row, 'name'), part(row, 'qty'), part(row, 'price')])
  } finally {
    frame.remove()
  }
}

/** The parts of each item line of the receipt template. */
function templateItems(data: ReceiptData, testId: 'receipt-line' | 'receipt-update'): Parts[] {
  const w = mount(PrintReceipt, { props: { printData: data } })
  const part = (row: Element, name: string) => row.querySelector(`[data-part="${name}"]`)?.textContent ?? ''
  return w.findAll(`[data-testid="${testId}"]`).map((row) => [part(row.element, 'label'), part(row.element, 'figures'), part(row.element, 'value')])
}

const MILK: ReceiptLine = { name: 'Fresh Milk 500ml', quantity: 2, unitPrice: 65, totalPrice: 130 }
const CARTON: ReceiptLine = { name: 'Kenya Dairy Full Cream Long Life Milk 1 Litre Carton', quantity: 12, unitPrice: 1250.5 }
const SUGAR: ReceiptLine = { name: 'Sugar 1kg', quantity: 250000, unitPrice: 999999.99, totalPrice: 249999997500 }
const CHILLI: ReceiptLine = { name: 'Pilipili-hoho-ya-kijani-iliyokatwa-vizuri', quantity: 3, unitPrice: 20 }
const TILAPIA: ReceiptLine = { name: 'Grilled Tilapia with Ugali, Sukuma Wiki and Kachumbari', quantity: 24, unitPrice: 450 }

describe('receipt item lines', () => {
  it.each([
    {
      what: 'a short name that fits stays on one line',
      line: MILK,
      prices: true,
      parts: ['✓ Fresh Milk 500ml', '(2 × 65)', 'KES 130'] as Parts,
      at80: [spread('✓ Fresh Milk 500ml (2 × 65)', 'KES 130', 48)],
      at58: [L('✓ Fresh Milk 500ml'), spread('(2 × 65)', 'KES 130', 32)],
    },
    {
      what: 'a long name takes its own lines, broken between words',
      line: CARTON,
      prices: true,
      parts: ['✓ Kenya Dairy Full Cream Long Life Milk 1 Litre Carton', '(12 × 1250.5)', 'KES 15006'] as Parts,
      at80: [L('✓ Kenya Dairy Full Cream Long Life Milk 1 Litre'), L('Carton'), spread('(12 × 1250.5)', 'KES 15006', 48)],
      at58: [L('✓ Kenya Dairy Full Cream Long'), L('Life Milk 1 Litre Carton'), spread('(12 × 1250.5)', 'KES 15006', 32)],
    },
    {
      what: 'a large quantity and amount: the figures and the amount each whole, on lines of their own when both do not fit',
      line: SUGAR,
      prices: true,
      parts: ['✓ Sugar 1kg', '(250000 × 999999.99)', 'KES 249999997500'] as Parts,
      at80: [L('✓ Sugar 1kg (250000 × 999999.99)KES 249999997500')],
      at58: [L('✓ Sugar 1kg'), L('(250000 × 999999.99)'), R('KES 249999997500')],
    },
    {
      what: 'a word longer than the paper is cut where the paper ends',
      line: CHILLI,
      prices: true,
      parts: ['✓ Pilipili-hoho-ya-kijani-iliyokatwa-vizuri', '(3 × 20)', 'KES 60'] as Parts,
      at80: [L('✓ Pilipili-hoho-ya-kijani-iliyokatwa-vizuri'), spread('(3 × 20)', 'KES 60', 48)],
      at58: [L('✓'), L('Pilipili-hoho-ya-kijani-iliyokat'), L('wa-vizuri'), spread('(3 × 20)', 'KES 60', 32)],
    },
    {
      what: 'a kitchen copy: the long name on its lines, the quantity at the right under it',
      line: TILAPIA,
      prices: false,
      parts: ['✓ Grilled Tilapia with Ugali, Sukuma Wiki and Kachumbari', '', '× 24'] as Parts,
      at80: [L('✓ Grilled Tilapia with Ugali, Sukuma Wiki and'), L('Kachumbari'), R('× 24')],
      at58: [L('✓ Grilled Tilapia with Ugali,'), L('Sukuma Wiki and Kachumbari'), R('× 24')],
    },
  ])('$what', ({ line, prices, parts, at80, at58 }) => {
    const data: ReceiptData = { products: [line], showPrices: prices }
    expect(printerItems(data, 80, 'PRODUCTS')).toEqual(at80)
    expect(printerItems(data, 58, 'PRODUCTS')).toEqual(at58)
    // no printed line is wider than the paper, so the printer never breaks one itself
    for (const l of at80) expect([...l.text].length).toBeLessThanOrEqual(48)
    for (const l of at58) expect([...l.text].length).toBeLessThanOrEqual(32)
    expect(pageItems(data, 'product-rows')).toEqual([parts])
    expect(templateItems(data, 'receipt-line')).toEqual([parts])
  })

  it('ticket updates are laid out the same way, with their own words', () => {
    const adjustmentLines: ReceiptAdjustmentLine[] = [
      { ...CARTON, type: '+' },
      { ...MILK, type: '-' },
    ]
    const data: ReceiptData = { products: [], adjustmentLines }
    expect(printerItems(data, 80, 'TICKET UPDATES')).toEqual([
      L('ADDED Kenya Dairy Full Cream Long Life Milk 1'),
      L('Litre Carton'),
      spread('(12 × 1250.5)', 'KES 15006', 48),
      spread('RETURNED Fresh Milk 500ml (2 × 65)', 'KES 130', 48),
    ])
    expect(printerItems({ ...data, showPrices: false }, 58, 'TICKET UPDATES')).toEqual([
      L('+ ADDED Kenya Dairy Full Cream'),
      L('Long Life Milk 1 Litre Carton'),
      R('× 12'),
      spread('- RETURNED Fresh Milk 500ml', '× 2', 32),
    ])
    const shown: Parts[] = [
      ['+ ADDED Kenya Dairy Full Cream Long Life Milk 1 Litre Carton', '(12 × 1250.5)', 'KES 15006'],
      ['- RETURNED Fresh Milk 500ml', '(2 × 65)', 'KES 130'],
    ]
    expect(pageItems(data, 'update-rows')).toEqual(shown)
    expect(templateItems(data, 'receipt-update')).toEqual(shown)
  })

  it.each([
    ['an empty text is one empty line', '', 5, ['']],
    ['words fill each line', 'ab cd ef', 5, ['ab cd', 'ef']],
    ['a line may end exactly at the width', 'abcde fghij', 5, ['abcde', 'fghij']],
    ['characters are counted, not bytes', 'éé éé éé', 5, ['éé éé', 'éé']],
    ['a word longer than a line moves to a line of its own and is cut', 'a bcdefghijkl', 5, ['a', 'bcdef', 'ghijk', 'l']],
  ])('wrapWords: %s', (_what, text, width, lines) => {
    expect(wrapWords(text, width)).toEqual(lines)
  })
})
