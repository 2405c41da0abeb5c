// What the users and permissions pages do when pressed: open the forms,
// save, and ask before a toggle or a delete. The state is the system
// store's `uiState`; tests drive these with a store double.
import { Permission, type StaffUser } from '../foundation/records/foundation'
import type { AdminUiState, ConfirmDialogState } from './adminUiState'
import { hiddenDialog } from './adminUiState'
import { blankUserForm, deletePermissionConfirmation, deleteUserConfirmation, formFromUser, formPinError, holderCount, loginToggleConfirmation, type Confirmation } from './staffAdmin'
import type { PermissionGrants } from '../foundation/records/foundation'

/** The info toast after confirming an action the service has no request for. */
export const NOTHING_CHANGED = 'This action is not available yet; nothing was changed.'

export interface UsersPageStore {
  uiState: AdminUiState
  allUsersPermissions: Map<number, PermissionGrants>
  API_CREATE_USER(): number
  API_UPDATE_USER(): number
  API_TOGGLE_LOGIN(user: StaffUser): number
  API_CREATE_PERMISSION(fields?: unknown): void
  API_MODIFY_PERMISSION(id?: number, fields?: unknown): void
  API_DELETE_PERMISSION(id?: number): void
}

export interface PageToasts {
  postNotification(type: 'info', title: string, message: string): void
  postNotificationError(title: string, message: string): void
}

function open(dialog: ConfirmDialogState, c: Confirmation, onConfirm: () => void): void {
  Object.assign(dialog, { isVisible: true, title: c.title, message: c.message, type: c.type, variant: 'confirm', onConfirm })
}

export function createUsersPage(store: UsersPageStore, toasts: () => PageToasts) {
  const ui = store.uiState

  const unavailable = (title: string) => () => toasts().postNotification('info', title, NOTHING_CHANGED)

  return {
    addUser(): void {
      ui.selectedUserId = null
      ui.formData = blankUserForm()
      ui.selectedPermissions = new Set()
      ui.showPassword = false
      ui.currentView = 'edit'
    },

    editUser(user: StaffUser): void {
      ui.selectedUserId = user.id
      ui.formData = formFromUser(user)
      ui.selectedPermissions = new Set(store.allUsersPermissions.get(user.id)?.permissions.keys() ?? [])
      ui.showPassword = false
      ui.currentView = 'edit'
    },

    cancel(): void {
      ui.selectedUserId = null
      ui.currentView = 'list'
    },

    /** Saves the form; a typed PIN that breaks the sign-in rule is refused here, since it could never be typed at sign-in. */
    submit(): boolean {
      if (ui.submittingCreateUser || ui.submittingUpdateUser) return false
      const editing = (ui.selectedUserId ?? 0) !== 0
      const pinProblem = formPinError(ui.formData.pin)
      if (pinProblem !== null) {
        toasts().postNotificationError(editing ? 'Update User' : 'Create User', pinProblem)
        return false
      }
      if (editing) store.API_UPDATE_USER()
      else store.API_CREATE_USER()
      return true
    },

    askToggleLogin(user: StaffUser): void {
      open(ui.confirmDialog, loginToggleConfirmation(user), () => store.API_TOGGLE_LOGIN(user))
    },

    askDeleteUser(user: StaffUser): void {
      open(ui.confirmDialog, deleteUserConfirmation(user.username), unavailable('Delete User'))
    },

    askDeletePermission(p: Permission): void {
      open(ui.permissionConfirmDialog, deletePermissionConfirmation(p.name, holderCount(store.allUsersPermissions, p.id)), () => {
        store.API_DELETE_PERMISSION(p.id)
        unavailable('Delete Permission')()
      })
    },

    addPermission(): void {
      ui.selectedPermissionId = null
      ui.permissionFormData = new Permission()
      ui.permissionCurrentView = 'edit'
    },

    editPermission(p: Permission): void {
      ui.selectedPermissionId = p.id
      ui.permissionFormData = Object.assign(new Permission(), { id: p.id, idx: p.idx, business: p.business, name: p.name, description: p.description, created: p.created })
      ui.permissionCurrentView = 'edit'
    },

    cancelPermission(): void {
      ui.selectedPermissionId = null
      ui.permissionCurrentView = 'list'
    },

    submitPermission(): void {
      const f = ui.permissionFormData
      const fields = { name: f.name, description: f.description, business: f.business, idx: f.idx }
      const editing = (ui.selectedPermissionId ?? 0) !== 0
      if (editing) store.API_MODIFY_PERMISSION(ui.selectedPermissionId ?? 0, fields)
      else store.API_CREATE_PERMISSION(fields)
      unavailable(editing ? 'Edit Permission' : 'Add Permission')()
      ui.permissionCurrentView = 'list'
    },

    /** Answers a page confirmation: a confirmed one runs its action; either way it closes. */
    answer(dialog: ConfirmDialogState, confirmed: boolean): void {
      const action = dialog.onConfirm
      Object.assign(dialog, hiddenDialog())
      if (confirmed) action?.()
    },
  }
}

export type UsersPage = ReturnType<typeof createUsersPage>
