// Printing the receipts that a sale's reply carries when no desktop
// controller printed them. On a phone with a Bluetooth receipt printer
// chosen, every copy goes to it as printer commands; everywhere else the
// first copy is printed from the receipt page in a hidden frame. In the
// desktop shell the frame's print() reaches the shell, which reads the
// frame's markup and prints it on the receipt printer without a dialog.
import { DeviceType } from '../../../foundation/device/deviceType'
import { bytesToBase64 } from '../../../foundation/sfs/index'
import { ReceiptBuilder } from './receiptBuilder'
import { parseReceipt, type ReceiptData } from './receiptData'

/** The id of the frame the shell prints from; one such frame at a time. */
export const RECEIPT_FRAME_ID = 'velto-receipt-print'
export const RECEIPT_PAGE = '/receipt.html'
/** How long a printed frame stays, so that the shell can read it. */
export const RECEIPT_FRAME_LINGER_MS = 1500
/** Paper of the phones' Bluetooth printers. */
export const PHONE_PAPER_MM = 58

export interface ReceiptPrintHost {
  deviceType: DeviceType
  /** The phone's chosen Bluetooth printer; empty when none. */
  localPrinter: string
  /** The page the frame goes into; none outside a page. */
  document: Document | null | undefined
  /** Tells the idle sign-out that the user is busy ("velto:activity"). */
  announceActivity(): void
  /** The Android shell's plug-in call; may reject. */
  sendToPrinter(options: { printer: string; payload: string }): Promise<unknown>
  setTimeout(fn: () => void, ms: number): unknown
  now(): Date
}

interface ReceiptWindow {
  setReceiptData?: (data: ReceiptData) => unknown
  focus(): void
  print(): void
}

const isPhone = (t: DeviceType) => t === DeviceType.DEVICE_ANDROID || t === DeviceType.DEVICE_IOS

/**
 * Prints a reply's receipts (an array of JSON texts). Never throws and never
 * rejects: the caller's completion, which clears the till's cash tally, must
 * always run. A text that is not a JSON object stops the printing there.
 */
export async function processReceiptPrint(receipts: unknown, host: ReceiptPrintHost): Promise<void> {
  try {
    const texts = Array.isArray(receipts) ? receipts : []
    if (texts.length === 0) return
    host.announceActivity()
    if (isPhone(host.deviceType) && host.localPrinter !== '') await printOnPhone(texts, host)
    else printInFrame(texts[0], host)
  } catch {
    // The printed receipt is the only feedback; nothing is reported.
  }
}

async function printOnPhone(texts: readonly unknown[], host: ReceiptPrintHost): Promise<void> {
  const builder = new ReceiptBuilder(PHONE_PAPER_MM, host.now)
  for (const text of texts) {
    const data = parseReceipt(text)
    if (!data) return
    data.paperWidth = PHONE_PAPER_MM
    const payload = bytesToBase64(builder.build(data))
    // One copy after another: a Bluetooth printer takes one job at a time.
    try {
      await host.sendToPrinter({ printer: host.localPrinter, payload })
    } catch {
      // not reported; the next copy still goes
    }
    host.announceActivity()
  }
}

function printInFrame(text: unknown, host: ReceiptPrintHost): void {
  const data = parseReceipt(text)
  const doc = host.document
  if (!data || !doc?.body) return
  doc.getElementById(RECEIPT_FRAME_ID)?.remove()

  const frame = doc.createElement('iframe')
  frame.id = RECEIPT_FRAME_ID
  frame.setAttribute('aria-hidden', 'true')
  frame.tabIndex = -1
  Object.assign(frame.style, {
    position: 'fixed',
    left: '-10000px',
    top: '0',
    width: '80mm',
    height: '1000px',
    border: 'none',
  })
  frame.addEventListener(
    'load',
    () => {
      const win = frame.contentWindow as (Window & ReceiptWindow) | null
      // A page without the function (an error page, an old copy) prints nothing;
      // its frame stays until the next print replaces it.
      if (!win || typeof win.setReceiptData !== 'function') return
      try {
        win.setReceiptData(data)
        win.focus()
        host.announceActivity()
        win.print()
      } catch {
        // a refused print leaves nothing to report
      }
      host.announceActivity()
      // Removes this frame only: a later print has its own.
      host.setTimeout(() => frame.remove(), RECEIPT_FRAME_LINGER_MS)
    },
    { once: true },
  )
  frame.src = RECEIPT_PAGE
  doc.body.appendChild(frame)
}
