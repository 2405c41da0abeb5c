// The KRA returns page's rules: the years and months offered, the warning
// naming the first missing choice, the request it sends, the 10% payable,
// the file check of an edited workbook, and the page's own list of returns
// (kept in the page only: nothing is filed with the tax authority from here,
// so an entry says "Not sent").
import type { RentalBuilding } from '../records'
import { fromCents, toCents } from '../../foundation/format/money'

/** The share of rent collected that is payable as tax. */
export const KRA_RATE = 0.1
export const YEARS_BACK = 10
export const NO_BUILDING = 'all'

export const MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'].map((label, i) => ({
  value: String(i + 1).padStart(2, '0'),
  label,
}))

/** This year and the ten before it, newest first. */
export function kraYears(now: Date): number[] {
  const y = now.getFullYear()
  return Array.from({ length: YEARS_BACK + 1 }, (_, i) => y - i)
}

export interface KraForm {
  /** A building's name, or "all" for none. */
  building: string
  /** "" until chosen. */
  year: string
  /** "01" to "12", "" until chosen. */
  month: string
}

export function kraWarning(form: KraForm): string | null {
  if (form.building === '' || form.building === NO_BUILDING) return 'Please select a building'
  if (form.year === '') return 'Please select a year'
  if (form.month === '') return 'Please select a month'
  return null
}

/** What the report request carries: numbers, and the id of the building of that name (0 when none). */
export function kraRequest(form: KraForm, buildings: Iterable<Pick<RentalBuilding, 'id' | 'name'>>): { month: number; year: number; bid: number } {
  const bid = [...buildings].find((b) => b.name === form.building)?.id ?? 0
  return { month: Number(form.month), year: Number(form.year), bid }
}

/** The tax on an amount collected, to the cent. */
export function kraPayable(collected: number): number {
  if (!Number.isFinite(collected) || collected <= 0) return 0
  return fromCents(Math.round(toCents(collected) * KRA_RATE))
}

export const NOT_XLSX = 'Please select a valid Excel file (.xlsx)'
export const UPLOAD_NOT_AVAILABLE = 'Uploading edited reports is not available yet.'

export const isXlsxName = (name: string): boolean => name.toLowerCase().endsWith('.xlsx')
export const fileSizeText = (bytes: number): string => `${(bytes / 1024).toFixed(2)} KB`

export interface KraFiling {
  id: number
  building: string
  date: Date
  collected: number
  paid: number
  status: 'Not sent'
}

/** The list with a new entry on top. */
export function addFiling(list: readonly KraFiling[], building: string, collected: number, now: Date): KraFiling[] {
  return [{ id: list.length + 1, building, date: now, collected, paid: kraPayable(collected), status: 'Not sent' }, ...list]
}

export function filingsFor(list: readonly KraFiling[], building: string): KraFiling[] {
  return building === '' || building === NO_BUILDING ? [...list] : list.filter((f) => f.building === building)
}

const WHEN = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric', year: 'numeric', hour: 'numeric', minute: '2-digit' })
export const filingDate = (d: Date): string => WHEN.format(d)
