// Moving this device to another company's business code from the sign-in
// page: inside the desktop shell through the first-run page, in a browser
// through a small form. Either way a stored staff session is first ended on
// the service, then its keys are dropped.
import { BUSINESS_CODE_KEY } from '../comm/businessCode'
import { BUSINESS_ID_KEY, TOKEN_KEY, USER_ID_KEY } from '../boot/authState'
import type { SafeStorage } from '../boot/storage'

export const CODE_INVALID = 'Enter a four-digit business code.'
export const CODE_NOT_SAVED = 'This browser could not save the business code.'
export const SHELL_SETUP_PAGE = '/native/setup.html?switch=1'

const FOUR_DIGITS = /^\d{4}$/

/** The page's company: the first path segment when it is four digits, else the stored code. */
export function currentBusinessCode(pathname: string, storage: SafeStorage): string {
  const first = pathname.split('/').find((s) => s !== '') ?? ''
  if (FOUR_DIGITS.test(first)) return first
  return (storage.get(BUSINESS_CODE_KEY) ?? '').trim()
}

/** "Business 4500", or "Business —" without a code. */
export function businessLabel(code: string): string {
  return `Business ${code === '' ? '—' : code}`
}

/** The digits of an entry, at most the first four. */
export function codeFromEntry(entry: string): string {
  return entry.replace(/\D+/g, '').slice(0, 4)
}

export interface SwitchDeps {
  storage: SafeStorage
  /** Ends the stored session on the service (resolves whatever the outcome). */
  endServiceSession(): Promise<void>
  /** Loads another page. */
  load(url: string): void
}

function dropSession(storage: SafeStorage): void {
  storage.remove(TOKEN_KEY)
  storage.remove(USER_ID_KEY)
  storage.remove(BUSINESS_ID_KEY)
}

/** Inside the desktop shell: the first-run page asks for the new code; the stored code stays. */
export async function switchInShell(deps: SwitchDeps): Promise<void> {
  await deps.endServiceSession()
  dropSession(deps.storage)
  deps.load(SHELL_SETUP_PAGE)
}

/** In a browser: stores the new code and reloads the sign-in page of that company; an error text when it cannot. */
export async function saveCodeAndReload(entry: string, deps: SwitchDeps): Promise<string | null> {
  const code = codeFromEntry(entry)
  if (!FOUR_DIGITS.test(code)) return CODE_INVALID
  deps.storage.set(BUSINESS_CODE_KEY, code)
  // The storage swallows its errors; reading back tells whether it kept the code.
  if (deps.storage.get(BUSINESS_CODE_KEY) !== code) return CODE_NOT_SAVED
  await deps.endServiceSession()
  dropSession(deps.storage)
  deps.load(`/${code}/auth`)
  return null
}
