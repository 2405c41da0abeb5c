// What the order sheet and the delivery note print: the lines with a
// quantity, the whole delivery's totals and the letterhead, and the file
// name the document is saved under.
import type { DeliveryPrintData } from '../core/print/documentModels'
import type { DeliveryRow, DeliveryTotals } from './deliveryRows'

/** "order": an order sheet without prices; "full": a delivery note with prices. */
export type DeliveryMode = 'order' | 'full'

export interface DeliveryJobData extends DeliveryPrintData {
  companyName: string
  companyTagline: string
}

export interface DeliveryPrintInput {
  mode: DeliveryMode
  letterhead: { companyName: string; tagline: string }
  supplier: { id: number; name: string }
  date: string
  deliveryId: number | null
  sessionId: number
  lines: readonly DeliveryRow[]
  totals: DeliveryTotals
}

export function deliveryPrintData(input: DeliveryPrintInput): DeliveryJobData {
  return {
    mode: input.mode,
    companyName: input.letterhead.companyName,
    companyTagline: input.letterhead.tagline,
    supplier: { ...input.supplier },
    date: input.date,
    deliveryId: input.deliveryId,
    sessionId: input.sessionId,
    items: input.lines.map((r) => ({ productId: r.id, productName: r.name, quantity: r.quantity, buyPrice: r.buy })),
    totalQuantity: input.totals.quantity,
    totalAmount: input.totals.amount,
  }
}

/**
 * "Order_" or "Delivery_", the supplier's name in ASCII letters and digits
 * ("_" for anything else) cut to 15 characters, "_", the date without
 * dashes, ".pdf".
 */
export function deliveryFileName(mode: DeliveryMode, supplierName: string, date: string): string {
  // Whole code points, so that a character outside the BMP becomes one "_".
  const name = Array.from(supplierName, (c) => (/^[A-Za-z0-9]$/.test(c) ? c : '_')).join('').slice(0, 15)
  return `${mode === 'order' ? 'Order_' : 'Delivery_'}${name}_${date.replace(/-/g, '')}.pdf`
}
