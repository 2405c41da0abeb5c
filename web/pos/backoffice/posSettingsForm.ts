// The rules of the shop's settings form: the working copy made from the
// synced record, the checks a save makes before anything is sent, and the
// payment providers chosen as a comma-separated text of ids.
import { PosSettings } from '../core/records/index'

export const DEFAULT_SHIFT_END = '23:59'
export const DEFAULT_IDLE_SECONDS = 60
/** The invoice colours' default, shown as the placeholder of their text fields. */
export const DEFAULT_COLOUR = '#000000'
/** The placeholders of the shop's SMS templates: those the SMS centre fills. */
export const SMS_PLACEHOLDERS: readonly string[] = ['name', 'phone', 'date', 'balance']

export const INVALID_TIME_TITLE = 'Invalid auto-roll time'
export const INVALID_TIME_TEXT = 'Choose a valid time in HH:MM format.'

export const RECEIPT_MODES = [
  { value: 0, label: 'Normal - All copies', hint: 'Print all configured receipt copies' },
  { value: 1, label: 'Customer copy only', hint: 'Print only customer copy' },
  { value: 2, label: 'Customer + Sales (Kitchen/Bar)', hint: 'Print customer and sales/kitchen copies' },
  { value: 3, label: 'Disabled - No receipts', hint: 'Completely disable receipt printing' },
] as const

export const VIEW_MODES = [
  { value: 'grid', label: 'Grid View' },
  { value: 'list', label: 'List View' },
] as const

/** The on/off settings of the page, by section, with their label and line of help. */
export const SWITCHES = {
  'Cash Drawer': [
    { key: 'enableKickDrawerButton', label: 'Enable Kick Drawer Button', hint: 'Show manual cash drawer button on cashier screen' },
    { key: 'kickDrawerOnSale', label: 'Kick Drawer on Sale', hint: 'Automatically kick drawer when sale completes' },
  ],
  'Cashier Display': [
    { key: 'showProductCount', label: 'Show Product Count', hint: 'Display stock quantities on kiosk cashier page' },
    { key: 'cashierKeyboard', label: 'Cashier Keyboard', hint: 'Show virtual numeric keyboard on cashier screen' },
  ],
  'Stock Management': [
    { key: 'copyStockOnClose', label: 'Copy Stock on Close', hint: "Auto-copy closing stock as next day's opening stock" },
    { key: 'stockTranferEnabled', label: 'Enable Stock Cashier Transfer', hint: 'Enable mode that allows to tranfer stock to cashiers.' },
  ],
} as const satisfies Record<string, readonly { key: keyof PosSettings; label: string; hint: string }[]>

/**
 * A copy of the synced settings for the form to edit, made through the wire
 * form so that nothing is shared with the store's record; an empty roll
 * time reads as the default.
 */
export function workingCopy(settings: PosSettings): PosSettings {
  const copy = new PosSettings().decode(settings.encode())
  if (copy.shiftEndtime === '') copy.shiftEndtime = DEFAULT_SHIFT_END
  return copy
}

/**
 * The idle time to store: the whole seconds of a number that is 0 or more,
 * else the default. A blank field counts as no number, so clearing it never
 * turns the idle sign-out off by accident.
 */
export function idleSeconds(value: unknown): number {
  if (typeof value === 'string' && value.trim() === '') return DEFAULT_IDLE_SECONDS
  if (typeof value !== 'number' && typeof value !== 'string') return DEFAULT_IDLE_SECONDS
  const n = Number(value)
  return Number.isFinite(n) && n >= 0 ? Math.trunc(n) : DEFAULT_IDLE_SECONDS
}

const HH_MM = /^([01]\d|2[0-3]):[0-5]\d$/

/** The roll time to store (trimmed, the default when empty), or null when it is not HH:MM. */
export function shiftEnd(value: unknown): string | null {
  const t = String(value ?? '').trim() || DEFAULT_SHIFT_END
  return HH_MM.test(t) ? t : null
}

export type SaveCheck = { ok: true; settings: PosSettings } | { ok: false; title: string; text: string }

/** The settings a save sends, made from the working copy (which stays as edited). */
export function checkSave(copy: PosSettings): SaveCheck {
  const end = shiftEnd(copy.shiftEndtime)
  if (end === null) return { ok: false, title: INVALID_TIME_TITLE, text: INVALID_TIME_TEXT }
  // Every field is a plain value, so a shallow copy leaves the form's alone.
  const settings = Object.assign(new PosSettings(), copy, {
    staffIdleLogoutSeconds: idleSeconds(copy.staffIdleLogoutSeconds as unknown),
    shiftEndtime: end,
  })
  return { ok: true, settings }
}

const INTEGER = /^[+-]?\d+$/

/** The provider ids a `paymentMethods` text names, in its order, each once; parts that are not integers are dropped. */
export function chosenProviders(text: string): number[] {
  const ids: number[] = []
  for (const part of text.split(',')) {
    const t = part.trim()
    if (!INTEGER.test(t)) continue
    const id = Number(t)
    if (Number.isSafeInteger(id) && !ids.includes(id)) ids.push(id)
  }
  return ids
}

/** The `paymentMethods` text after checking (added last) or unchecking a provider. */
export function chooseProvider(text: string, id: number, checked: boolean): string {
  const ids = chosenProviders(text).filter((x) => x !== id)
  if (checked) ids.push(id)
  return ids.join(',')
}

/** A provider's label: its name and, when it has one, its description in brackets. */
export function providerLabel(p: { name: string; description: string }): string {
  return p.description ? `${p.name} (${p.description})` : p.name
}

export const selectedText = (n: number): string => `Selected: ${n} provider(s)`

/** The payments business's page of payment providers; null when the company has no payments business. */
export function paymentsMethodsPath(paymentBusinessId: number): string | null {
  return paymentBusinessId > 0 ? `/payments/${paymentBusinessId}/methods` : null
}
