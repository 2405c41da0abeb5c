// The item lines of a receipt (products and ticket updates) as the printer
// commands, the receipt page and the receipt template all lay them out.
//
// A line is three parts: the label ("✓ " and the name), the figures
// ("(quantity × unit price)", only with prices) and the value ("KES " and
// the amount, or "× " and the quantity without prices). When all of it fits
// on one line it is one line. Otherwise the label takes a line (or several,
// broken between words) of its own, and the figures and the value follow on
// the next line, each whole: a printer that wraps a long line where the
// paper ends would otherwise part a quantity from its price.
import { kesMoney } from '../../../foundation/format/money'
import { lineAmount, numberText, textOf, type ReceiptAdjustmentLine, type ReceiptLine } from './receiptData'

export interface ReceiptItemParts {
  /** The lead and the name; may break between words. */
  label: string
  /** "(quantity × unit price)" with prices, empty without; never split. */
  figures: string
  /** The amount with prices, the quantity without; never split. */
  value: string
}

/** The parts of one line: `lead` is "✓" for a product, or the ticket update's word. */
export function itemParts(lead: string, line: ReceiptLine, prices: boolean): ReceiptItemParts {
  const label = `${lead} ${textOf(line.name)}`
  return prices
    ? { label, figures: `(${numberText(line.quantity)} × ${numberText(line.unitPrice)})`, value: kesMoney(lineAmount(line), numberText) }
    : { label, figures: '', value: `× ${numberText(line.quantity)}` }
}

/**
 * The word a ticket update's line opens with: "ADDED" or "RETURNED", with
 * its sign ("+ ADDED", "- RETURNED") when `signed`.
 */
export function adjustmentLead(line: ReceiptAdjustmentLine, signed: boolean): string {
  const added = line.type === '+'
  if (signed) return added ? '+ ADDED' : '- RETURNED'
  return added ? 'ADDED' : 'RETURNED'
}

/** One printed line of a fixed-width printer, and where it sits. */
export interface PrintedLine {
  text: string
  align: 'left' | 'right'
}

const length = (s: string): number => [...s].length

/**
 * `text` broken into lines of at most `width` characters, between words; a
 * word longer than a line is cut where the line ends, as the paper would.
 */
export function wrapWords(text: string, width: number): string[] {
  const lines: string[] = []
  let line = ''
  for (const word of text.split(' ')) {
    if (line === '') line = word
    else if (length(line) + 1 + length(word) <= width) line += ' ' + word
    else {
      lines.push(line)
      line = word
    }
    while (length(line) > width) {
      const chars = [...line]
      lines.push(chars.slice(0, width).join(''))
      line = chars.slice(width).join('')
    }
  }
  if (line !== '' || lines.length === 0) lines.push(line)
  return lines
}

/**
 * A label and a value on one line of `width` characters, the space between
 * them filled; or, when they do not fit, the label (broken between words)
 * and then the value right-aligned on a line of its own.
 */
export function rowLines(left: string, right: string, width: number): PrintedLine[] {
  const used = length(left) + length(right)
  if (used <= width) return [{ text: left + ' '.repeat(width - used) + right, align: 'left' }]
  return [
    ...wrapWords(left, width).map((text) => ({ text, align: 'left' as const })),
    ...wrapWords(right, width).map((text) => ({ text, align: 'right' as const })),
  ]
}

/** One item line on a printer of `width` characters a line. */
export function itemLines(parts: ReceiptItemParts, width: number): PrintedLine[] {
  if (parts.figures === '') return rowLines(parts.label, parts.value, width)
  const whole = `${parts.label} ${parts.figures}`
  if (length(whole) + length(parts.value) <= width) return rowLines(whole, parts.value, width)
  return [...wrapWords(parts.label, width).map((text) => ({ text, align: 'left' as const })), ...rowLines(parts.figures, parts.value, width)]
}
