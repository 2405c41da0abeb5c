// The administrators' side of the portal slice: portal accounts listed,
// passwords set or issued, login phones, contacts and statuses changed.
// The service checks that a signed-in administrator asks; the page's own
// checks are only for the user's comfort.
import type { SFSObject } from '../foundation/sfs/index'
import { MessageCode } from '../foundation/messageCodes'
import { listOf, numberOf, textOf, type Plain } from './portalRows'

export interface PortalAccount {
  id: number
  name: string
  businessName: string
  /** "rental", "pos", "utility" or another kind. */
  kind: string
  /** The customer's id within its business. */
  localId: number
  /** "active", "conflict", "needs_phone", "locked", "disabled" or another. */
  status: string
  loginPhone: string
  /** A temporary password is in force. */
  tempActive: boolean
  /** Date-time text; a value beginning with "1970" means never. */
  lastLogin: string
}

export interface PortalAdminState {
  adminAccounts: PortalAccount[]
  adminTotal: number
  adminOffset: number
  adminLoading: boolean
  adminError: string
  lastTempPassword: string
  lastTempExpires: string
}

export interface AdminFilters {
  kind?: string
  /** 0: every business. */
  businessId?: number
  status?: string
  search?: string
}

export interface AccountChanges {
  loginPhone?: string
  status?: string
  contacts?: string[]
}

export interface PortalAdminOps {
  adminList(filters: AdminFilters, offset?: number): Promise<void>
  adminSetPassword(accountId: number, password: string): Promise<void>
  adminTemp(accountId: number): Promise<string>
  adminUpdate(accountId: number, changes: AccountChanges): Promise<void>
  adminResetPhone(accountId: number): Promise<void>
  adminSync(): Promise<void>
}

export const ADMIN_PAGE_SIZE = 50

export function accountOf(a: Plain): PortalAccount {
  return {
    id: numberOf(a.id),
    name: textOf(a.name),
    businessName: textOf(a.businessName),
    kind: textOf(a.kind),
    localId: numberOf(a.localId),
    status: textOf(a.status),
    loginPhone: textOf(a.loginPhone),
    tempActive: a.tempActive === true,
    lastLogin: textOf(a.lastLogin),
  }
}

interface AdminDeps {
  request(code: number, fill?: (m: SFSObject) => void): Promise<Plain>
  postNotificationSuccess(title: string, message: string): void
  /** The slice these operations belong to. */
  get(): PortalAdminState
}

export function createPortalAdmin(deps: AdminDeps): PortalAdminState & PortalAdminOps {
  const { request } = deps
  const withAccount = (accountId: number, more?: (m: SFSObject) => void) => (m: SFSObject) => {
    m.putLong('accountId', accountId)
    more?.(m)
  }

  return {
    adminAccounts: [],
    adminTotal: 0,
    adminOffset: 0,
    adminLoading: false,
    adminError: '',
    lastTempPassword: '',
    lastTempExpires: '',

    async adminList(filters: AdminFilters, offset = 0) {
      const s = deps.get()
      s.adminLoading = true
      try {
        const reply = await request(MessageCode.MESSAGE_PORTAL_ADMIN_LIST, (m) => {
          if (filters.kind) m.putUtfString('kind', filters.kind)
          if (filters.businessId) m.putLong('businessId', filters.businessId)
          if (filters.status) m.putUtfString('status', filters.status)
          if (filters.search) m.putUtfString('search', filters.search)
          m.putInt('limit', ADMIN_PAGE_SIZE)
          m.putInt('offset', offset)
        })
        const accounts = listOf(reply.accounts).map(accountOf)
        s.adminAccounts = accounts
        s.adminTotal = typeof reply.total === 'number' ? reply.total : accounts.length
        s.adminOffset = typeof reply.offset === 'number' ? reply.offset : 0
        s.adminError = ''
      } catch (e) {
        s.adminError = e instanceof Error ? e.message : ''
        throw e
      } finally {
        s.adminLoading = false
      }
    },

    async adminSetPassword(accountId: number, password: string) {
      await request(MessageCode.MESSAGE_PORTAL_ADMIN_SET_PASSWORD, withAccount(accountId, (m) => m.putUtfString('password', password)))
    },

    async adminTemp(accountId: number) {
      const reply = await request(MessageCode.MESSAGE_PORTAL_ADMIN_TEMP, withAccount(accountId))
      const s = deps.get()
      s.lastTempPassword = textOf(reply.temporary)
      s.lastTempExpires = textOf(reply.expires)
      return s.lastTempPassword
    },

    async adminUpdate(accountId: number, changes: AccountChanges) {
      await request(
        MessageCode.MESSAGE_PORTAL_ADMIN_UPDATE,
        withAccount(accountId, (m) => {
          if (changes.loginPhone !== undefined) m.putUtfString('loginPhone', changes.loginPhone)
          if (changes.status !== undefined) m.putUtfString('status', changes.status)
          if (changes.contacts !== undefined) m.putUtfStringArray('contacts', changes.contacts)
        }),
      )
    },

    async adminResetPhone(accountId: number) {
      await request(MessageCode.MESSAGE_PORTAL_ADMIN_RESET_PHONE, withAccount(accountId))
    },

    async adminSync() {
      await request(MessageCode.MESSAGE_PORTAL_ADMIN_SYNC)
      deps.postNotificationSuccess('Portal Sync', 'Portal accounts were refreshed from the business records.')
    },
  }
}
