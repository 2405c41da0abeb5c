// The utility's letterhead on bills, receipts and statements: the business's
// own name, and the tagline, address and phone that each deployment sets per
// business (letterheads.json, by business id). A line a deployment leaves
// out is left off the paper rather than printed empty.
import deployment from './letterheads.json'

export interface UtilityLetterhead {
  companyName: string
  tagline?: string
  companyAddress?: string
  companyPhone?: string
}

export interface LetterheadSettings {
  tagline?: string
  address?: string
  phone?: string
}

const DEPLOYMENT: Readonly<Record<string, LetterheadSettings>> = deployment

/** The deployment's letterhead settings of a business; none when it sets nothing. */
export function letterheadSettingsOf(businessId: number, table: Readonly<Record<string, LetterheadSettings>> = DEPLOYMENT): LetterheadSettings {
  const key = String(businessId)
  return Object.hasOwn(table, key) ? table[key] : {}
}

/** The letterhead of a business from its name and settings; blank lines are left out. */
export function utilityLetterhead(companyName: string, settings: LetterheadSettings): UtilityLetterhead {
  const head: UtilityLetterhead = { companyName }
  const tagline = settings.tagline?.trim()
  const address = settings.address?.trim()
  const phone = settings.phone?.trim()
  if (tagline) head.tagline = tagline
  if (address) head.companyAddress = address
  if (phone) head.companyPhone = phone
  return head
}
