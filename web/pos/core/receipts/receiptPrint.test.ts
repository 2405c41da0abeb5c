// @vitest-environment jsdom
// Printing a reply's receipts: on a phone with a printer chosen every copy
// goes to the plug-in; elsewhere the first copy prints from one hidden frame
// of the receipt page. Nothing here may throw.
import { afterEach, describe, expect, it } from 'vitest'
import { FakeClock } from '../../../testing/fakeClock'
import { DeviceType } from '../../../foundation/device/deviceType'
import { base64ToBytes } from '../../../foundation/sfs/index'
import { RECEIPT_FRAME_ID, processReceiptPrint, type ReceiptPrintHost } from './receiptPrint'

const receipt = (n: number, extra: Record<string, unknown> = {}) =>
  JSON.stringify({ businessName: 'Duka Kuu', receiptNumber: `T-${n}`, products: [{ name: 'Bread', quantity: 1, unitPrice: 55 }], total: 55, ...extra })

interface Fake {
  host: ReceiptPrintHost
  clock: FakeClock
  sent: { printer: string; payload: string }[]
  activity: number
}

function fakeHost(deviceType: DeviceType, localPrinter = '', failSends = false): Fake {
  const clock = new FakeClock()
  const fake: Fake = {
    clock,
    sent: [],
    activity: 0,
    host: {
      deviceType,
      localPrinter,
      document,
      announceActivity: () => void fake.activity++,
      sendToPrinter: async (o) => {
        fake.sent.push(o)
        if (failSends) throw new Error('printer offline')
      },
      setTimeout: clock.setTimeout,
      now: () => new Date(2026, 0, 15, 12, 0),
    },
  }
  return fake
}

const frames = () => [...document.querySelectorAll(`#${RECEIPT_FRAME_ID}`)] as HTMLIFrameElement[]

/** Stands in for the receipt page loading in the frame (jsdom loads no pages). */
function loadReceiptPage(frame: HTMLIFrameElement, withFunction = true) {
  const win = frame.contentWindow as unknown as Record<string, unknown>
  const calls: string[] = []
  const filled: unknown[] = []
  if (withFunction) win.setReceiptData = (d: unknown) => (filled.push(d), calls.push('set'), true)
  win.focus = () => calls.push('focus')
  win.print = () => calls.push('print')
  frame.dispatchEvent(new Event('load'))
  return { calls, filled }
}

afterEach(() => {
  for (const f of frames()) f.remove()
})

describe('processReceiptPrint', () => {
  it('on a phone with a printer chosen, prints every copy through the plug-in at 58 mm and uses no frame', async () => {
    const f = fakeHost(DeviceType.DEVICE_ANDROID, 'BT-Printer 01:02')
    await processReceiptPrint([receipt(1), receipt(2), receipt(3)], f.host)
    expect(f.sent.map((s) => s.printer)).toEqual(['BT-Printer 01:02', 'BT-Printer 01:02', 'BT-Printer 01:02'])
    for (const [i, s] of f.sent.entries()) {
      const text = new TextDecoder().decode(base64ToBytes(s.payload))
      expect(text).toContain(`T-${i + 1}`)
      expect(text).toContain('-'.repeat(32) + '\n')
      expect(text).not.toContain('-'.repeat(33))
    }
    expect(frames()).toHaveLength(0)
    // once at the start, once as each call settles
    expect(f.activity).toBe(4)
  })

  it('on a phone, a failing printer call is not reported and the next copy still goes', async () => {
    const f = fakeHost(DeviceType.DEVICE_IOS, 'BT', true)
    await expect(processReceiptPrint([receipt(1), receipt(2)], f.host)).resolves.toBeUndefined()
    expect(f.sent).toHaveLength(2)
  })

  it('on a phone, a copy that is not JSON stops the printing there', async () => {
    const f = fakeHost(DeviceType.DEVICE_ANDROID, 'BT')
    await processReceiptPrint([receipt(1), '{not json', receipt(3)], f.host)
    expect(f.sent).toHaveLength(1)
  })

  it.each([
    ['the desktop', DeviceType.DEVICE_WEB, ''],
    ['a phone without a printer chosen', DeviceType.DEVICE_ANDROID, ''],
  ])('on %s, prints only the first copy from one hidden frame, then removes it 1.5 s later', async (_n, type, printer) => {
    const f = fakeHost(type, printer)
    await processReceiptPrint([receipt(1), receipt(2), receipt(3)], f.host)
    expect(f.sent).toHaveLength(0)
    const [frame] = frames()
    expect(frames()).toHaveLength(1)
    expect(frame.getAttribute('src')).toBe('/receipt.html')
    expect(frame.style.position).toBe('fixed')
    expect(frame.style.left).toBe('-10000px')
    expect(frame.style.width).toBe('80mm')
    const { calls, filled } = loadReceiptPage(frame)
    expect(calls).toEqual(['set', 'focus', 'print'])
    expect(filled).toEqual([JSON.parse(receipt(1))])
    expect(f.activity).toBe(3)
    // The shell reads the frame after print(): it stays a moment.
    f.clock.advance(1499)
    expect(frames()).toHaveLength(1)
    f.clock.advance(1)
    expect(frames()).toHaveLength(0)
  })

  it('a second print while the first frame is still there replaces it, and the first frame\'s timer leaves the second alone', async () => {
    const f = fakeHost(DeviceType.DEVICE_WEB)
    await processReceiptPrint([receipt(1)], f.host)
    const first = frames()[0]
    loadReceiptPage(first)
    await processReceiptPrint([receipt(2)], f.host)
    expect(frames()).toHaveLength(1)
    const second = frames()[0]
    expect(second).not.toBe(first)
    f.clock.advance(1500)
    expect(frames()).toEqual([second])
    const { filled } = loadReceiptPage(second)
    expect(filled).toEqual([JSON.parse(receipt(2))])
  })

  it('a frame whose page lacks setReceiptData prints nothing and stays until the next print', async () => {
    const f = fakeHost(DeviceType.DEVICE_WEB)
    await processReceiptPrint([receipt(1)], f.host)
    const { calls } = loadReceiptPage(frames()[0], false)
    expect(calls).toEqual([])
    f.clock.advance(60_000)
    expect(frames()).toHaveLength(1)
  })

  it.each([
    ['nothing', undefined],
    ['an empty list', []],
    ['a first copy that is not JSON', ['{"businessName": ']],
    ['a first copy that is JSON but not an object', ['42']],
    ['something that is not a list', 'receipts'],
  ])('%s prints nothing and does not throw', async (_n, receipts) => {
    const f = fakeHost(DeviceType.DEVICE_WEB)
    await expect(processReceiptPrint(receipts, f.host)).resolves.toBeUndefined()
    expect(frames()).toHaveLength(0)
  })

  it('a host that throws does not make it throw', async () => {
    const f = fakeHost(DeviceType.DEVICE_ANDROID, 'BT')
    f.host.announceActivity = () => {
      throw new Error('listener failed')
    }
    await expect(processReceiptPrint([receipt(1)], f.host)).resolves.toBeUndefined()
  })
})
