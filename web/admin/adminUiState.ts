// The users and permissions pages' state, kept in the system store so that
// it survives leaving and re-entering the pages.
import { Permission } from '../foundation/records/foundation'
import type { NoticeType } from '../foundation/notifications/notificationStyles'
import { blankUserForm, type UserForm } from './staffAdmin'

export interface ConfirmDialogState {
  isVisible: boolean
  title: string
  message: string
  type: NoticeType
  variant: 'confirm'
  onConfirm: (() => void) | null
}

export const hiddenDialog = (): ConfirmDialogState => ({ isVisible: false, title: '', message: '', type: 'question', variant: 'confirm', onConfirm: null })

export interface AdminUiState {
  searchTerm: string
  currentView: 'list' | 'edit'
  /** null or 0: a new user. */
  selectedUserId: number | null
  showPassword: boolean
  currentPage: number
  itemsPerPage: number
  submittingCreateUser: boolean
  submittingUpdateUser: boolean
  formData: UserForm
  selectedPermissions: Set<number>
  confirmDialog: ConfirmDialogState
  permissionSearchTerm: string
  permissionCurrentView: 'list' | 'edit'
  selectedPermissionId: number | null
  permissionCurrentPage: number
  permissionFormData: Permission
  permissionConfirmDialog: ConfirmDialogState
}

export function newAdminUiState(): AdminUiState {
  return {
    searchTerm: '',
    currentView: 'list',
    selectedUserId: null,
    showPassword: false,
    currentPage: 1,
    itemsPerPage: 20,
    submittingCreateUser: false,
    submittingUpdateUser: false,
    formData: blankUserForm(),
    selectedPermissions: new Set(),
    confirmDialog: hiddenDialog(),
    permissionSearchTerm: '',
    permissionCurrentView: 'list',
    selectedPermissionId: null,
    permissionCurrentPage: 1,
    permissionFormData: new Permission(),
    permissionConfirmDialog: hiddenDialog(),
  }
}
