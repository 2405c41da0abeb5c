// What the portal access page does: its filters and the line that sums
// them up, paging by 50, and the row actions with the messages they leave.
// The page itself only draws this state and calls these functions.
import { reactive } from 'vue'
import { pageCount } from '../foundation/format/paging'
import type { PortalBusiness } from '../foundation/auth/portalSignIn'
import { ADMIN_PAGE_SIZE, type PortalAccount, type PortalAdminOps, type PortalAdminState } from './portalAdmin'
import { adminKindLabel, statusLabel } from './portalLabels'

/** The slice as the page uses it. */
export interface ManagerPortal extends PortalAdminState, PortalAdminOps {
  businesses: PortalBusiness[]
  loadBusinesses(): Promise<void>
}

/** The browser's questions and the clipboard (tests answer them). */
export interface ManagerAsk {
  prompt(message: string, defaultValue: string): string | null
  confirm(message: string): boolean
  copy(text: string): Promise<void>
}

export const browserAsk: ManagerAsk = {
  prompt: (message, defaultValue) => globalThis.prompt(message, defaultValue),
  confirm: (message) => globalThis.confirm(message),
  copy: async (text) => {
    const clipboard = globalThis.navigator?.clipboard
    if (!clipboard) throw new Error('no clipboard')
    await clipboard.writeText(text)
  },
}

/** The businesses of the select: one entry per kind and business id, first seen kept. */
export function uniqueBusinesses(list: readonly PortalBusiness[]): PortalBusiness[] {
  const seen = new Set<string>()
  return list.filter((b) => {
    const key = `${b.kind}\u0000${b.businessId}`
    if (seen.has(key)) return false
    seen.add(key)
    return true
  })
}

export const businessLabel = (b: PortalBusiness): string => `${b.name} · ${adminKindLabel(b.kind)}`

/** The scope of the summary line. */
export function scopeText(businessId: number, businesses: readonly PortalBusiness[]): string {
  if (businessId === 0) return 'All businesses'
  const b = businesses.find((x) => x.businessId === businessId)
  return b ? businessLabel(b) : 'Selected business'
}

/** The range of the summary line: "0 accounts", or "51–100 of 120". */
export function rangeText(offset: number, shown: number, total: number): string {
  if (total === 0) return '0 accounts'
  return `${offset + 1}–${offset + shown} of ${total}`
}

/** The page and the page count of the pager (at least 1 of 1). */
export function pageOf(offset: number, total: number, size = ADMIN_PAGE_SIZE): { page: number; pages: number } {
  return { page: Math.floor(offset / size) + 1, pages: Math.max(1, pageCount(total, size)) }
}

/**
 * The contacts an answer gives: split at commas, trimmed, blanks dropped,
 * the login phone first when there is one, each number once.
 */
export function contactList(answer: string, loginPhone: string): string[] {
  const pieces = answer.split(',').map((p) => p.trim()).filter((p) => p !== '')
  const all = loginPhone.trim() !== '' ? [loginPhone.trim(), ...pieces] : pieces
  return [...new Set(all)]
}

export const accountName = (a: PortalAccount): string => (a.name !== '' ? a.name : a.loginPhone)

export const MESSAGES = {
  listFailed: 'Could not load portal accounts.',
  passwordSet: 'Password updated. Existing portal sessions were revoked.',
  passwordFailed: 'Could not set password.',
  tempIssued: 'Temporary password generated.',
  tempFailed: 'Could not generate a temporary password.',
  noLoginPhone: 'This account has no login phone yet. Edit the login phone first.',
  resetFailed: 'Could not reset password.',
  phoneUpdated: 'Login phone updated.',
  phoneFailed: 'Could not update login phone.',
  contactsUpdated: 'Notification contacts updated.',
  contactsFailed: 'Could not update contacts.',
  statusFailed: 'Could not update status.',
  synced: 'Portal accounts refreshed from tenant, shop and utility records.',
  syncFailed: 'Could not sync portal accounts.',
  copied: 'Temporary password copied.',
  copyFailed: 'Could not copy. Select the password manually.',
} as const

export const passwordQuestion = (a: PortalAccount): string => `Set a new password for ${accountName(a)}. Minimum 6 characters.`
export const LOGIN_PHONE_QUESTION = 'New login phone number'
export const CONTACTS_QUESTION = 'Additional contact numbers (comma separated). Login number is included automatically.'
export const resetQuestion = (a: PortalAccount): string =>
  `Reset the portal password of ${accountName(a)} by SMS? A new temporary password will be sent to ${a.loginPhone}, and the account's portal sessions will end.`
export const resetDone = (a: PortalAccount): string =>
  `A new temporary password was sent by SMS to ${a.loginPhone}. The account's portal sessions were ended.`
export const statusChanged = (status: string): string => `Status changed to ${statusLabel(status)}.`

const messageOf = (e: unknown, fallback: string): string => (e instanceof Error && e.message !== '' ? e.message : fallback)

export interface ManagerState {
  /** The filters being chosen. */
  businessId: number
  status: string
  search: string
  /** The filters of the list shown; paging and relisting keep them. */
  applied: { businessId: number; status: string; search: string }
  success: string
  error: string
  syncing: boolean
  /** The account whose action runs. */
  busyId: number
  /** The account the password dialog asks for; null while it is closed. */
  passwordFor: PortalAccount | null
}

export function createPortalManager(portal: ManagerPortal, ask: ManagerAsk = browserAsk) {
  const state: ManagerState = reactive({
    businessId: 0,
    status: '',
    search: '',
    applied: { businessId: 0, status: '', search: '' },
    success: '',
    error: '',
    syncing: false,
    busyId: 0,
    passwordFor: null,
  })

  async function list(offset = 0, filters = state.applied): Promise<boolean> {
    state.applied = { ...filters }
    try {
      await portal.adminList({ businessId: filters.businessId, status: filters.status, search: filters.search }, offset)
      return true
    } catch (e) {
      state.error = messageOf(e, MESSAGES.listFailed)
      return false
    }
  }

  /** Lists from the first page with the filters as chosen now. */
  function apply(): Promise<boolean> {
    state.error = ''
    return list(0, { businessId: state.businessId, status: state.status, search: state.search.trim() })
  }

  async function open(): Promise<void> {
    if (portal.businesses.length === 0) await portal.loadBusinesses()
    state.businessId = uniqueBusinesses(portal.businesses)[0]?.businessId ?? 0
    await apply()
  }

  function showAll(): Promise<boolean> {
    state.businessId = 0
    state.status = ''
    state.search = ''
    return apply()
  }

  const filtered = (): boolean => state.businessId !== 0 || state.status !== '' || state.search.trim() !== ''

  function summary(): string {
    const scope = scopeText(state.applied.businessId, uniqueBusinesses(portal.businesses))
    return `${scope} · ${rangeText(portal.adminOffset, portal.adminAccounts.length, portal.adminTotal)}`
  }

  const canGoBack = (): boolean => portal.adminOffset > 0 && !portal.adminLoading
  const canGoOn = (): boolean => portal.adminOffset + portal.adminAccounts.length < portal.adminTotal && !portal.adminLoading

  function previous(): Promise<boolean> {
    return canGoBack() ? list(Math.max(0, portal.adminOffset - ADMIN_PAGE_SIZE)) : Promise.resolve(false)
  }

  function next(): Promise<boolean> {
    return canGoOn() ? list(portal.adminOffset + ADMIN_PAGE_SIZE) : Promise.resolve(false)
  }

  /** Runs one row action: the red message cleared first, then green and a fresh list, or red. */
  async function act(account: PortalAccount, run: () => Promise<unknown>, done: string, failed: string): Promise<void> {
    state.busyId = account.id
    try {
      await run()
      state.success = done
      await list(0)
    } catch (e) {
      state.error = messageOf(e, failed)
    } finally {
      state.busyId = 0
    }
  }

  function askPassword(account: PortalAccount): void {
    state.error = ''
    state.passwordFor = account
  }

  function cancelPassword(): void {
    state.passwordFor = null
  }

  async function setPassword(password: string): Promise<void> {
    const account = state.passwordFor
    state.passwordFor = null
    // An empty answer does nothing; the service checks the length.
    if (!account || password === '') return
    await act(account, () => portal.adminSetPassword(account.id, password), MESSAGES.passwordSet, MESSAGES.passwordFailed)
  }

  async function temporary(account: PortalAccount): Promise<void> {
    state.error = ''
    state.success = ''
    await act(account, () => portal.adminTemp(account.id), MESSAGES.tempIssued, MESSAGES.tempFailed)
  }

  async function resetBySms(account: PortalAccount): Promise<void> {
    state.error = ''
    if (account.loginPhone.trim() === '') {
      state.error = MESSAGES.noLoginPhone
      return
    }
    if (!ask.confirm(resetQuestion(account))) return
    await act(account, () => portal.adminResetPhone(account.id), resetDone(account), MESSAGES.resetFailed)
  }

  async function editLogin(account: PortalAccount): Promise<void> {
    state.error = ''
    const answer = ask.prompt(LOGIN_PHONE_QUESTION, account.loginPhone)
    if (answer === null || answer.trim() === '') return
    await act(account, () => portal.adminUpdate(account.id, { loginPhone: answer.trim() }), MESSAGES.phoneUpdated, MESSAGES.phoneFailed)
  }

  async function editContacts(account: PortalAccount): Promise<void> {
    state.error = ''
    const answer = ask.prompt(CONTACTS_QUESTION, '')
    if (answer === null) return
    const contacts = contactList(answer, account.loginPhone)
    await act(account, () => portal.adminUpdate(account.id, { contacts }), MESSAGES.contactsUpdated, MESSAGES.contactsFailed)
  }

  async function setStatus(account: PortalAccount, status: string): Promise<void> {
    state.error = ''
    await act(account, () => portal.adminUpdate(account.id, { status }), statusChanged(status), MESSAGES.statusFailed)
  }

  async function sync(): Promise<void> {
    state.error = ''
    state.success = ''
    state.syncing = true
    try {
      await portal.adminSync()
      await portal.loadBusinesses()
      state.success = MESSAGES.synced
      await list(0)
    } catch (e) {
      state.error = messageOf(e, MESSAGES.syncFailed)
    } finally {
      state.syncing = false
    }
  }

  async function copyTemp(): Promise<void> {
    state.error = ''
    try {
      await ask.copy(portal.lastTempPassword)
      state.success = MESSAGES.copied
    } catch {
      state.error = MESSAGES.copyFailed
    }
  }

  /** Hides the temporary password; also when the page is left, so it never shows again. */
  function dismissTemp(): void {
    portal.lastTempPassword = ''
    portal.lastTempExpires = ''
  }

  return {
    state,
    open,
    apply,
    showAll,
    filtered,
    summary,
    canGoBack,
    canGoOn,
    previous,
    next,
    askPassword,
    cancelPassword,
    setPassword,
    temporary,
    resetBySms,
    editLogin,
    editContacts,
    setStatus,
    sync,
    copyTemp,
    dismissTemp,
  }
}

export type PortalManager = ReturnType<typeof createPortalManager>
