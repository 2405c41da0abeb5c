/**
 * How a receipt's item lines came out in the browser, for the receipt page
 * and the receipt template alike: each line is a label (the name), the
 * figures (quantity × price; none without prices) and a value (the amount or
 * the quantity), and what matters is how many lines of text each part took
 * and where the parts sit against each other.
 */
import { expect } from 'vitest'
import type { Page } from 'playwright-core'

export interface ItemPartSelectors {
  label: string
  /** None on a line without prices, or a label and value row. */
  figures?: string
  value: string
}

/**
 * "one line": everything side by side. "name above": the name on its own
 * line(s), the figures and the value together under it. "name above, value
 * below": the name, then the figures, then the value, each on its own lines.
 */
export type ItemShape = 'one line' | 'name above' | 'name above, value below'

export interface ItemLayout {
  shape: ItemShape | 'overlapping'
  /** Lines of text each part takes (0 for a part that is absent). */
  lines: { label: number; figures: number; value: number }
  /** The value's right edge is the line's right edge. */
  valueAtRight: boolean
  /** No part reaches past the line's box. */
  inside: boolean
}

/** The layout of every item line matching `rows`, in document order. */
export function itemLayouts(page: Page, rows: string, parts: ItemPartSelectors): Promise<ItemLayout[]> {
  return page.evaluate(
    ({ rows, parts }) => {
      // One box per line of text: a range over an element's contents gives a
      // rectangle for each line fragment of its text.
      const boxes = (el: Element | null) => {
        if (!el) return null
        const range = document.createRange()
        range.selectNodeContents(el)
        const rects = [...range.getClientRects()].filter((r) => r.width > 0)
        if (rects.length === 0) return null
        const tops = new Set(rects.map((r) => Math.round(r.top)))
        return {
          lines: tops.size,
          top: Math.min(...rects.map((r) => r.top)),
          bottom: Math.max(...rects.map((r) => r.bottom)),
          left: Math.min(...rects.map((r) => r.left)),
          right: Math.max(...rects.map((r) => r.right)),
        }
      }
      const near = (a: number, b: number) => Math.abs(a - b) <= 1
      return [...document.querySelectorAll(rows)].map((row) => {
        const box = row.getBoundingClientRect()
        const label = boxes(row.querySelector(parts.label))
        const figures = parts.figures ? boxes(row.querySelector(parts.figures)) : null
        const value = boxes(row.querySelector(parts.value))
        if (!label || !value) throw new Error(`an item line without its name or value: ${row.textContent}`)
        // Without figures, the value stands where the figures would.
        const middle = figures ?? value
        let shape: string = 'overlapping'
        if (label.lines === 1 && near(label.top, middle.top) && near(middle.top, value.top)) shape = 'one line'
        else if (label.bottom <= middle.top + 1 && near(middle.top, value.top)) shape = 'name above'
        else if (label.bottom <= middle.top + 1 && middle.bottom <= value.top + 1) shape = 'name above, value below'
        const all = [label, value, ...(figures ? [figures] : [])]
        return {
          shape,
          lines: { label: label.lines, figures: figures?.lines ?? 0, value: value.lines },
          valueAtRight: near(value.right, box.right),
          inside: all.every((b) => b.left >= box.left - 1 && b.right <= box.right + 1),
        }
      })
    },
    { rows, parts },
  ) as Promise<ItemLayout[]>
}

/** How each product of the receipt line sample (web/dev), then its update, lays out on 80 mm paper. */
export const SAMPLE_LINE_SHAPES: ItemShape[] = ['one line', 'name above', 'name above', 'name above, value below', 'name above']

/** The receipt line sample laid out as it should be: every figure and amount whole, at the right, inside the paper. */
export function expectSampleLayout(layouts: ItemLayout[]): void {
  expect(layouts.map((l) => l.shape)).toEqual(SAMPLE_LINE_SHAPES)
  for (const l of layouts) expect(l).toMatchObject({ lines: { figures: 1, value: 1 }, valueAtRight: true, inside: true })
  // the longest name takes more than one line of its own
  expect(layouts[2].lines.label).toBeGreaterThan(1)
}

/** The sample's total, too large to sit beside "TOTAL:", goes under it whole, at the right. */
export function expectSampleTotal(layouts: ItemLayout[]): void {
  expect(layouts).toEqual([{ shape: 'name above', lines: { label: 1, figures: 0, value: 1 }, valueAtRight: true, inside: true }])
}
