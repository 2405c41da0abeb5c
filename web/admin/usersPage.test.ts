// The users and permissions pages' actions: the forms they open, the PIN
// checked before a save, and what each confirmation does once answered.
import { describe, expect, it } from 'vitest'
import { Permission, PermissionGrant, PermissionGrants, StaffUser } from '../foundation/records/foundation'
import { PIN_ERROR } from '../foundation/auth/pinRules'
import { newAdminUiState } from './adminUiState'
import { NOTHING_CHANGED, createUsersPage, type UsersPageStore } from './usersPage'

function setUp() {
  const calls: string[] = []
  const toasts: string[] = []
  const grants = new PermissionGrants()
  grants.permissions.set(21, Object.assign(new PermissionGrant(), { uid: 3, pid: 21 }))
  const store: UsersPageStore = {
    uiState: newAdminUiState(),
    allUsersPermissions: new Map([[3, grants]]),
    API_CREATE_USER: () => (calls.push('create'), 1),
    API_UPDATE_USER: () => (calls.push('update'), 1),
    API_TOGGLE_LOGIN: (u) => (calls.push(`toggle ${u.id}`), 1),
    API_CREATE_PERMISSION: () => void calls.push('create permission'),
    API_MODIFY_PERMISSION: (id) => void calls.push(`modify permission ${id}`),
    API_DELETE_PERMISSION: (id) => void calls.push(`delete permission ${id}`),
  }
  const page = createUsersPage(store, () => ({
    postNotification: (type, title, message) => void toasts.push(`${type} ${title}: ${message}`),
    postNotificationError: (title, message) => void toasts.push(`error ${title}: ${message}`),
  }))
  return { store, ui: store.uiState, page, calls, toasts }
}

const cashier = Object.assign(new StaffUser(), { id: 3, username: 'Akinyi Cashier', level: 3, pin: 0, isLogin: true, phone: '+254700000003' })

describe('users page actions', () => {
  it('edits a user with its grants ticked and no secret filled, and adds one from a blank form', () => {
    const { ui, page } = setUp()
    page.editUser(cashier)
    expect(ui).toMatchObject({ currentView: 'edit', selectedUserId: 3, formData: { username: 'Akinyi Cashier', pin: '', password: '', level: 3 } })
    expect([...ui.selectedPermissions]).toEqual([21])
    page.addUser()
    expect(ui).toMatchObject({ selectedUserId: null, formData: { username: '', level: 0, isLogin: true } })
    expect(ui.selectedPermissions.size).toBe(0)
  })

  it('refuses a typed PIN the sign-in could never take, and saves a good one as an update or a creation', () => {
    const { ui, page, calls, toasts } = setUp()
    page.editUser(cashier)
    ui.formData.pin = '0147'
    expect(page.submit()).toBe(false)
    expect(toasts).toEqual([`error Update User: ${PIN_ERROR}`])
    ui.formData.pin = '1470'
    expect(page.submit()).toBe(true)
    ui.submittingUpdateUser = true
    expect(page.submit()).toBe(false)
    ui.submittingUpdateUser = false
    page.addUser()
    page.submit()
    expect(calls).toEqual(['update', 'create'])
  })

  it('saves the login toggle once confirmed; a delete only says nothing changed; a cancel does nothing', () => {
    const { ui, page, calls, toasts } = setUp()
    page.askToggleLogin(cashier)
    expect(ui.confirmDialog).toMatchObject({ isVisible: true, title: 'Disable User Login', type: 'warning' })
    page.answer(ui.confirmDialog, false)
    expect(ui.confirmDialog.isVisible).toBe(false)
    expect(calls).toEqual([])
    page.askToggleLogin(cashier)
    page.answer(ui.confirmDialog, true)
    expect(calls).toEqual(['toggle 3'])
    page.askDeleteUser(cashier)
    expect(ui.confirmDialog).toMatchObject({ title: 'Delete User', type: 'error' })
    page.answer(ui.confirmDialog, true)
    expect(toasts).toEqual([`info Delete User: ${NOTHING_CHANGED}`])
    expect(calls).toEqual(['toggle 3'])
  })

  it('asks before deleting a permission with its holder count, and keeps the permission form apart', () => {
    const { ui, page, calls, toasts } = setUp()
    const sell = Object.assign(new Permission(), { id: 21, business: 2, name: 'pos.sell' })
    page.askDeletePermission(sell)
    expect(ui.permissionConfirmDialog.message).toContain('currently assigned to 1 user(s)')
    expect(ui.confirmDialog.isVisible).toBe(false)
    page.answer(ui.permissionConfirmDialog, true)
    expect(calls).toEqual(['delete permission 21'])
    page.editPermission(sell)
    ui.permissionFormData.description = 'changed'
    expect(sell.description).toBe('')
    page.submitPermission()
    expect(calls.at(-1)).toBe('modify permission 21')
    expect(ui.permissionCurrentView).toBe('list')
    expect(toasts.at(-1)).toBe(`info Edit Permission: ${NOTHING_CHANGED}`)
  })
})
