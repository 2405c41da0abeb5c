// The users and permissions pages' rules, and the save of a user through the
// system store with its toasts and page state.
import { describe, expect, it } from 'vitest'
import { Permission, PermissionGrant, PermissionGrants, StaffUser } from '../foundation/records/foundation'
import { PIN_ERROR } from '../foundation/auth/pinRules'
import { SFSDataType, SFSObject, sfsToJsonText } from '../foundation/sfs/index'
import type { OnFailed, OnSuccess } from '../foundation/business/types'
import { recordRequests } from '../testing/recordRequests'
import { createAdminSystemBusiness } from './systemStore'
import {
  businessLabel,
  createdText,
  deletePermissionConfirmation,
  formFromUser,
  formPinError,
  groupPermissions,
  levelLabel,
  loginToggleBody,
  loginToggleConfirmation,
  permissionFigures,
  searchUsers,
  selectAllLabel,
  toggleAll,
  userFigures,
  userSaveBody,
  type UserForm,
} from './staffAdmin'
import { pageButtonsKeepingFive } from '../foundation/format/paging'

const permission = (id: number, business: number, name: string, idx = id) => Object.assign(new Permission(), { id, business, name, idx, description: `${name} right` })
const staff = (id: number, fields: Partial<StaffUser> = {}) => Object.assign(new StaffUser(), { id, username: `user${id}`, phone: '', level: 3, isLogin: true, ...fields })
function grantsOf(entries: Record<number, number[]>): Map<number, PermissionGrants> {
  const m = new Map<number, PermissionGrants>()
  for (const [uid, pids] of Object.entries(entries)) {
    const g = new PermissionGrants()
    for (const pid of pids) g.permissions.set(pid, Object.assign(new PermissionGrant(), { uid: Number(uid), pid }))
    m.set(Number(uid), g)
  }
  return m
}

describe('permission grouping and labels', () => {
  it('groups by business, then by the module before the first dot ("General" without one)', () => {
    const groups = groupPermissions([
      permission(5, 2, 'pos.sell', 2),
      permission(4, 0, 'reports'),
      permission(3, 2, 'drawer.manage.all'),
      permission(6, 2, 'pos.refund', 1),
      permission(1, 0, 'users.manage'),
    ])
    expect(groups.map((g) => [g.business, g.modules.map((m) => [m.module, m.permissions.map((p) => p.name)])])).toEqual([
      [0, [['General', ['reports']], ['users', ['users.manage']]]],
      [2, [['drawer', ['drawer.manage.all']], ['pos', ['pos.refund', 'pos.sell']]]],
    ])
  })

  it.each([
    [0, 'System Admin'],
    [2, 'Duka Kuu'],
    [42, 'Business 42'],
  ])('labels business %i "%s"', (id, label) => {
    expect(businessLabel(id, (b) => (b === 2 ? 'Duka Kuu' : undefined))).toBe(label)
  })

  it.each([
    [1, 'Super User'],
    [2, 'Manager'],
    [3, 'Regular'],
    [0, 'Unknown'],
    [7, 'Unknown'],
  ])('labels level %i "%s"', (level, label) => expect(levelLabel(level)).toBe(label))

  it.each([
    ['2026-01-05 08:30:00', 'Jan 5, 2026'],
    ['', '-'],
    ['soon', '-'],
  ])('shows created %j as %j', (raw, text) => expect(createdText(raw)).toBe(text))
})

describe('page numbers', () => {
  it.each([
    [7, 1, [1, 2, 3, 4, 5, 6, 7]],
    [7, 7, [1, 2, 3, 4, 5, 6, 7]],
    [9, 1, [1, 2, 3, 4, 5, '...', 9]],
    [9, 4, [1, 2, 3, 4, 5, '...', 9]],
    [9, 5, [1, '...', 4, 5, 6, '...', 9]],
    [9, 6, [1, '...', 5, 6, 7, 8, 9]],
    [9, 9, [1, '...', 5, 6, 7, 8, 9]],
    [20, 4, [1, 2, 3, 4, 5, '...', 20]],
    [20, 5, [1, '...', 4, 5, 6, '...', 20]],
    [20, 16, [1, '...', 15, 16, 17, '...', 20]],
    [20, 17, [1, '...', 16, 17, 18, 19, 20]],
    [0, 1, []],
  ])('%i pages on page %i', (pages, current, expected) => expect(pageButtonsKeepingFive(pages, current)).toEqual(expected))
})

describe('figures and search', () => {
  const users = [staff(1, { username: 'Wanjiku Admin', phone: '+254700000001' }), staff(2, { isLogin: false, phone: '+254722' }), staff(3)]

  it('counts users without a grants record as holding none', () => {
    expect(userFigures(users, grantsOf({ 1: [1, 2], 2: [] }))).toEqual({ total: 3, active: 2, disabled: 1, withPermissions: 1 })
  })

  it('finds users by name or phone, whatever the case', () => {
    expect(searchUsers(users, 'WANJIKU').map((u) => u.id)).toEqual([1])
    expect(searchUsers(users, '0722').map((u) => u.id)).toEqual([])
    expect(searchUsers(users, '+2547').map((u) => u.id)).toEqual([1, 2])
  })

  it('counts businesses, modules and the permissions someone holds', () => {
    const perms = [permission(1, 0, 'users.manage'), permission(2, 2, 'pos.sell'), permission(3, 2, 'reports')]
    expect(permissionFigures(perms, grantsOf({ 1: [1, 2], 2: [2] }))).toEqual({ total: 3, businesses: 2, modules: 3, inUse: 2 })
  })
})

describe('select all', () => {
  it('reads "Deselect All" only while every id of the set is ticked', () => {
    const ticked = new Set<number>()
    const shop = [21, 22, 23]
    toggleAll(shop, ticked)
    expect([...ticked]).toEqual(shop)
    expect(selectAllLabel(shop, ticked)).toBe('Deselect All')
    ticked.delete(22)
    expect(selectAllLabel(shop, ticked)).toBe('Select All')
    toggleAll(shop, ticked)
    expect(selectAllLabel(shop, ticked)).toBe('Deselect All')
    toggleAll(shop, ticked)
    expect(ticked.size).toBe(0)
    expect(selectAllLabel([], ticked)).toBe('Select All')
  })
})

describe('confirmations', () => {
  it.each([
    [0, 'error', 'Are you sure you want to delete permission "pos.sell"? This action cannot be undone.'],
    [1, 'warning', 'Are you sure you want to delete permission "pos.sell"? This permission is currently assigned to 1 user(s). This action cannot be undone.'],
    [3, 'warning', 'Are you sure you want to delete permission "pos.sell"? This permission is currently assigned to 3 user(s). This action cannot be undone.'],
  ])('deleting a permission held by %i', (holders, type, message) => {
    expect(deletePermissionConfirmation('pos.sell', holders)).toEqual({ title: 'Delete Permission', message, type })
  })

  it('asks before a login toggle in the direction it goes', () => {
    expect(loginToggleConfirmation({ username: 'Akinyi', isLogin: true })).toEqual({
      title: 'Disable User Login',
      message: 'Are you sure you want to disable login for user "Akinyi"?',
      type: 'warning',
    })
    expect(loginToggleConfirmation({ username: 'Akinyi', isLogin: false }).title).toBe('Enable User Login')
  })
})

describe('the saved user', () => {
  const form = (fields: Partial<UserForm>): UserForm => ({ username: 'Njeri', password: 'pw', phone: '+254711', pin: '', level: 3, isLogin: true, ...fields })
  const body = (o: SFSObject) => JSON.parse(sfsToJsonText(o)) as { user: Record<string, unknown>; permissions: number[] }

  it.each([
    ['a new user, blank PIN', 0, form({}), [22, 3], { id: 0, pin: 0, password: 'pw' }, [3, 22]],
    ['an edited user, typed PIN', 5, form({ pin: '4321', password: '' }), [], { id: 5, pin: 4321, password: '' }, []],
  ])('%s', (_what, id, f, ticked, user, permissions) => {
    const b = body(userSaveBody(id, f, ticked))
    expect(b.user).toMatchObject({ ...user, level: 3, isLogin: true, username: 'Njeri', phone: '+254711', created: '' })
    expect(b.permissions).toEqual(permissions)
  })

  it('sends permissions as a long array', () => {
    expect(userSaveBody(0, form({}), [1]).getType('permissions')).toBe(SFSDataType.LONG_ARRAY)
  })

  it.each([
    ['', null],
    ['1234', null],
    ['987654', null],
    ['0123', PIN_ERROR],
    ['123', PIN_ERROR],
    ['12a4', PIN_ERROR],
  ])('PIN %j', (pin, error) => expect(formPinError(pin)).toBe(error))

  it('never fills the password, and the PIN only when one was sent', () => {
    expect(formFromUser(staff(4, { pin: 0, password: 'secret' }))).toMatchObject({ pin: '', password: '' })
    expect(formFromUser(staff(4, { pin: 2580 })).pin).toBe('2580')
  })

  it('toggles the login with current grants, empty password and PIN 0', () => {
    const b = body(loginToggleBody(staff(3, { pin: 1470, isLogin: true }), grantsOf({ 3: [21, 3] })))
    expect(b.user).toMatchObject({ id: 3, isLogin: false, pin: 0, password: '' })
    expect(b.permissions).toEqual([3, 21])
  })
})

describe('saving through the system store', () => {
  function environment() {
    const sent: { code: number; json: Record<string, unknown>; onSuccess?: OnSuccess; onFailed?: OnFailed }[] = []
    const toasts: string[] = []
    const store = createAdminSystemBusiness({ now: () => 0, sendMessageRequest: recordRequests(sent, () => true) }, () => ({
      postNotificationSuccess: (t, m) => void toasts.push(`ok ${t}: ${m}`),
      postNotificationError: (t, m) => void toasts.push(`error ${t}: ${m}`),
      dispatchWindowEvent: () => {},
    }))
    return { store, sent, toasts }
  }

  it('creates: the flag clears, the form resets and the list comes back with the toast', () => {
    const { store, sent, toasts } = environment()
    const ui = store.uiState
    ui.currentView = 'edit'
    ui.formData = { username: 'Njeri', password: 'pw', phone: '', pin: '', level: 3, isLogin: true }
    ui.selectedPermissions = new Set([3])
    store.API_CREATE_USER()
    expect(ui.submittingCreateUser).toBe(true)
    expect(sent[0].json).toMatchObject({ b: 0, user: { id: 0, pin: 0, username: 'Njeri' }, permissions: [3] })
    sent[0].onSuccess!(new SFSObject())
    expect(ui).toMatchObject({ submittingCreateUser: false, currentView: 'list', formData: { username: '', level: 0, isLogin: true } })
    expect(ui.selectedPermissions.size).toBe(0)
    expect(toasts).toEqual(['ok Create User: User created succesfully!'])
  })

  it('updates: a failure keeps the form open with the service text', () => {
    const { store, sent, toasts } = environment()
    const ui = store.uiState
    ui.currentView = 'edit'
    ui.selectedUserId = 3
    ui.formData = { username: 'Akinyi', password: '', phone: '', pin: '1470', level: 3, isLogin: true }
    store.API_UPDATE_USER()
    expect(sent[0].json).toMatchObject({ user: { id: 3, pin: 1470 } })
    sent[0].onFailed!('Another user already has that PIN.')
    expect(ui).toMatchObject({ submittingUpdateUser: false, currentView: 'edit', selectedUserId: 3, formData: { username: 'Akinyi' } })
    expect(toasts).toEqual(['error Update User: Another user already has that PIN.'])

    store.API_UPDATE_USER()
    sent[1].onSuccess!(new SFSObject())
    expect(ui).toMatchObject({ selectedUserId: 0, currentView: 'list' })
    expect(toasts.at(-1)).toBe('ok Update User: User updated succesfully!')
  })
})
