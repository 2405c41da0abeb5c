// The portal's pages are laid out by the service: cards and sections arrive
// ready to show. These helpers read them safely (every value comes from the
// service as plain JSON) and decide what a row does when clicked.

export type Plain = Record<string, unknown>

export interface PortalCard {
  label: string
  value: string
  hint: string
  tone: string
}

export interface PortalColumn {
  key: string
  label: string
  align: 'left' | 'right'
}

export interface PortalSection {
  title: string
  columns: PortalColumn[]
  rows: Plain[]
}

export const isPlain = (v: unknown): v is Plain => typeof v === 'object' && v !== null && !Array.isArray(v)

/** A value shown as text: texts as they are, numbers and booleans written out, anything else empty. */
export function textOf(v: unknown): string {
  if (typeof v === 'string') return v
  if (typeof v === 'number') return Number.isFinite(v) ? String(v) : ''
  if (typeof v === 'boolean') return v ? 'true' : 'false'
  return ''
}

/** A number from a number or a numeric text; 0 otherwise. */
export function numberOf(v: unknown): number {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN
  return Number.isFinite(n) ? n : 0
}

export function listOf(v: unknown): Plain[] {
  return Array.isArray(v) ? v.filter(isPlain) : []
}

export function cardsOf(v: unknown): PortalCard[] {
  return listOf(v).map((c) => ({ label: textOf(c.label), value: textOf(c.value), hint: textOf(c.hint), tone: textOf(c.tone) }))
}

export function sectionsOf(v: unknown): PortalSection[] {
  return listOf(v).map((s) => ({
    title: textOf(s.title),
    columns: listOf(s.columns).map((c) => ({ key: textOf(c.key), label: textOf(c.label), align: c.align === 'right' ? 'right' : 'left' })),
    rows: listOf(s.rows),
  }))
}

/** First match of the words, in order, in the lower-cased text; "sparkles" when none matches. */
function iconBy(text: string, table: readonly [readonly string[], string][]): string {
  const lower = text.toLowerCase()
  for (const [words, icon] of table) if (words.some((w) => lower.includes(w))) return icon
  return 'sparkles'
}

const CARD_ICONS: readonly [readonly string[], string][] = [
  [['opening'], 'landmark'],
  [['balance', 'paid'], 'wallet'],
  [['debt', 'deposit'], 'landmark'],
  [['credit'], 'circle-dollar-sign'],
  [['rent'], 'house'],
  [['status'], 'badge-check'],
  [['payment', 'purchase'], 'calendar-days'],
  [['number'], 'hash'],
  [['reading', 'rate'], 'gauge'],
]

const SECTION_ICONS: readonly [readonly string[], string][] = [
  [['maintenance', 'repair'], 'wrench'],
  [['payment'], 'wallet'],
  [['purchase'], 'shopping-bag'],
  [['invoice', 'rent'], 'receipt-text'],
  [['deposit'], 'landmark'],
  [['penalt'], 'triangle-alert'],
  [['reading'], 'gauge'],
  [['meter'], 'droplets'],
  [['item'], 'package'],
  [['receipt'], 'receipt-text'],
]

/** The icon of a card, by the words of its label. */
export const cardIcon = (label: string): string => iconBy(label, CARD_ICONS)

/** The icon of a section, by the words of its title. */
export const sectionIcon = (title: string): string => iconBy(title, SECTION_ICONS)

/** A card value's tone: red for "danger", green for "success", dark otherwise. */
export function valueTone(tone: string): 'danger' | 'success' | 'default' {
  return tone === 'danger' ? 'danger' : tone === 'success' ? 'success' : 'default'
}

export const recordCount = (n: number): string => `${n} ${n === 1 ? 'record' : 'records'}`

// Characters a browser drops from anywhere in an address, and those it trims
// from both ends, before it reads the scheme.
const DROPPED = /[\t\n\r]/g
const TRIMMED = /^[\u0000-\u0020]+|[\u0000-\u0020]+$/g
const SCHEME = /^([a-z][a-z0-9+.-]*):/i

/**
 * A photo address from the service, when it is one a page may load or link
 * to: a relative path or an http(s) address. Any other scheme (javascript:,
 * data:, file:, ...) gives "" and so no photo.
 */
export function acceptedPhotoAddress(v: unknown): string {
  if (typeof v !== 'string') return ''
  const address = v.replace(DROPPED, '').replace(TRIMMED, '')
  if (address === '') return ''
  const scheme = SCHEME.exec(address)
  if (scheme === null) return address
  const name = scheme[1].toLowerCase()
  return name === 'http' || name === 'https' ? address : ''
}

export const ticketIdOf = (row: Plain): number => numberOf(row.ticketId)

/** A row opens something: a shop sale, or a meter photo. */
export function rowClickable(row: Plain): boolean {
  return ticketIdOf(row) > 0 || acceptedPhotoAddress(row.photo) !== ''
}

/** What a clickable row offers: its own label, else by what it opens. */
export function rowAction(row: Plain): string {
  const own = textOf(row.actionLabel)
  if (own !== '') return own
  return ticketIdOf(row) <= 0 && acceptedPhotoAddress(row.photo) !== '' ? 'View meter photo' : 'View details'
}

const present = (v: unknown): boolean => textOf(v) !== ''

/** The row carries a meter reading: the card view shows Previous → Current and Units. */
export const hasMeterBlock = (row: Plain): boolean => present(row.prev) && present(row.reading)

const METER_KEYS = new Set(['prev', 'reading', 'units'])

/** The columns a row's card lists under its heading. */
export function cardColumns(section: PortalSection, row: Plain): PortalColumn[] {
  const rest = section.columns.slice(1)
  return hasMeterBlock(row) ? rest.filter((c) => !METER_KEYS.has(c.key)) : rest
}

/** A row's card heading: the first column's value. */
export function cardHeading(section: PortalSection, row: Plain): string {
  const first = section.columns[0]
  if (!first) return 'Record'
  const v = textOf(row[first.key])
  return v === '' ? '—' : v
}

/** A cell's text; "—" when the row has none. */
export function cellText(row: Plain, key: string): string {
  const v = textOf(row[key])
  return v === '' ? '—' : v
}

/** The photo's subtitle: the date, prev → reading, units, those that are set. */
export function photoSubtitle(row: Plain): string {
  const parts: string[] = []
  if (present(row.date)) parts.push(textOf(row.date))
  if (present(row.prev) && present(row.reading)) parts.push(`${textOf(row.prev)} → ${textOf(row.reading)}`)
  if (present(row.units)) parts.push(`${textOf(row.units)} units`)
  return parts.join(' · ')
}

/** An amount text read as a number: its digits, point and minus kept ("KES -0.50" → -0.5). */
export function amountOf(text: string): number {
  const kept = text.replace(/[^0-9.-]/g, '')
  const n = Number(kept)
  return kept === '' || !Number.isFinite(n) ? 0 : n
}

/** Discount and tax lines show only when their amount is further than 0.001 from 0. */
export const showsAmount = (text: string): boolean => Math.abs(amountOf(text)) > 0.001
