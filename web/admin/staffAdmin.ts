// The staff users and permissions pages' rules: how permissions group by
// business and module, the labels, the figures, the pager's page numbers,
// the confirmation texts and the body of a saved user.
import { SFSObject } from '../foundation/sfs/index'
import { Permission, PermissionGrants, StaffUser } from '../foundation/records/foundation'
import { pinError } from '../foundation/auth/pinRules'
import { formatDateShort } from '../foundation/format/date'

export const GENERAL_MODULE = 'General'

/** The part of a permission's name before the first ".", or "General" without one. */
export function moduleOf(name: string): string {
  const dot = name.indexOf('.')
  return dot < 0 ? GENERAL_MODULE : name.slice(0, dot)
}

/** The part after the first ".", or the whole name without one. */
export function displayNameOf(name: string): string {
  const dot = name.indexOf('.')
  return dot < 0 ? name : name.slice(dot + 1)
}

export function businessLabel(id: number, nameOf: (id: number) => string | undefined): string {
  if (id === 0) return 'System Admin'
  return nameOf(id) ?? `Business ${id}`
}

const LEVELS: Record<number, string> = { 1: 'Super User', 2: 'Manager', 3: 'Regular' }

export function levelLabel(level: number): string {
  return LEVELS[level] ?? 'Unknown'
}

export const LEVEL_CHOICES = [1, 2, 3].map((value) => ({ value, label: levelLabel(value) }))

export interface ModuleGroup {
  module: string
  permissions: Permission[]
}

export interface BusinessGroup {
  business: number
  modules: ModuleGroup[]
}

const byText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0)

/** Business, then module; businesses by id, modules by name, permissions by index then name. */
export function groupPermissions(permissions: Iterable<Permission>): BusinessGroup[] {
  const byBusiness = new Map<number, Map<string, Permission[]>>()
  for (const p of permissions) {
    let modules = byBusiness.get(p.business)
    if (!modules) byBusiness.set(p.business, (modules = new Map()))
    const module = moduleOf(p.name)
    const list = modules.get(module)
    if (list) list.push(p)
    else modules.set(module, [p])
  }
  return [...byBusiness.entries()]
    .sort(([a], [b]) => a - b)
    .map(([business, modules]) => ({
      business,
      modules: [...modules.entries()]
        .sort(([a], [b]) => byText(a, b))
        .map(([module, list]) => ({ module, permissions: list.sort((a, b) => a.idx - b.idx || byText(a.name, b.name)) })),
    }))
}

export const PAGE_SIZES = [10, 20, 50, 100]

/** The number of grants a user holds; none when the user has no grants record. */
export function grantCount(grants: Map<number, PermissionGrants>, uid: number): number {
  return grants.get(uid)?.permissions.size ?? 0
}

export interface UserFigures {
  total: number
  active: number
  disabled: number
  withPermissions: number
}

export function userFigures(users: Iterable<StaffUser>, grants: Map<number, PermissionGrants>): UserFigures {
  const f: UserFigures = { total: 0, active: 0, disabled: 0, withPermissions: 0 }
  for (const u of users) {
    f.total++
    if (u.isLogin) f.active++
    else f.disabled++
    if (grantCount(grants, u.id) > 0) f.withPermissions++
  }
  return f
}

const contains = (text: string, term: string) => text.toLowerCase().includes(term)

export function searchUsers(users: Iterable<StaffUser>, term: string): StaffUser[] {
  const t = term.trim().toLowerCase()
  const list = [...users].sort((a, b) => a.id - b.id)
  return t === '' ? list : list.filter((u) => contains(u.username, t) || contains(u.phone, t))
}

export function searchPermissions(permissions: Iterable<Permission>, term: string): Permission[] {
  const t = term.trim().toLowerCase()
  const list = [...permissions]
  return t === '' ? list : list.filter((p) => contains(p.name, t) || contains(p.description, t))
}

export interface PermissionFigures {
  total: number
  businesses: number
  modules: number
  inUse: number
}

export function permissionFigures(permissions: Iterable<Permission>, grants: Map<number, PermissionGrants>): PermissionFigures {
  const list = [...permissions]
  const held = new Set<number>()
  for (const g of grants.values()) for (const pid of g.permissions.keys()) held.add(pid)
  return {
    total: list.length,
    businesses: new Set(list.map((p) => p.business)).size,
    modules: new Set(list.map((p) => moduleOf(p.name))).size,
    inUse: list.filter((p) => held.has(p.id)).length,
  }
}

/** How many users hold a permission. */
export function holderCount(grants: Map<number, PermissionGrants>, pid: number): number {
  let n = 0
  for (const g of grants.values()) if (g.permissions.has(pid)) n++
  return n
}

export interface Confirmation {
  title: string
  message: string
  type: 'error' | 'warning'
}

export function deleteUserConfirmation(username: string): Confirmation {
  return { title: 'Delete User', message: `Are you sure you want to delete user "${username}"? This action cannot be undone.`, type: 'error' }
}

export function loginToggleConfirmation(user: Pick<StaffUser, 'username' | 'isLogin'>): Confirmation {
  const act = user.isLogin ? 'disable' : 'enable'
  return {
    title: `${user.isLogin ? 'Disable' : 'Enable'} User Login`,
    message: `Are you sure you want to ${act} login for user "${user.username}"?`,
    type: 'warning',
  }
}

export function deletePermissionConfirmation(name: string, holders: number): Confirmation {
  const start = `Are you sure you want to delete permission "${name}"?`
  return holders > 0
    ? { title: 'Delete Permission', message: `${start} This permission is currently assigned to ${holders} user(s). This action cannot be undone.`, type: 'warning' }
    : { title: 'Delete Permission', message: `${start} This action cannot be undone.`, type: 'error' }
}

export interface UserForm {
  username: string
  password: string
  phone: string
  pin: string
  level: number
  isLogin: boolean
}

export const blankUserForm = (): UserForm => ({ username: '', password: '', phone: '', pin: '', level: 0, isLogin: true })

/** The form from a stored user: never its password, and its PIN only when one was sent. */
export function formFromUser(u: StaffUser): UserForm {
  return { username: u.username, password: '', phone: u.phone, pin: u.pin > 0 ? String(u.pin) : '', level: u.level, isLogin: u.isLogin }
}

/** The PIN field's error, or null: blank keeps the current PIN, anything typed must pass the sign-in rule. */
export function formPinError(pin: string): string | null {
  return pin.trim() === '' ? null : pinError(pin)
}

/** The save's body: the user (id 0 for a new one, PIN 0 when blank, no creation time) and the ticked permission ids. */
export function userSaveBody(id: number, form: UserForm, permissions: Iterable<number>): SFSObject {
  const user = new StaffUser()
  user.id = id
  user.level = form.level
  user.pin = form.pin.trim() === '' ? 0 : Number.parseInt(form.pin.trim(), 10)
  user.isLogin = form.isLogin
  user.username = form.username
  user.password = form.password
  user.phone = form.phone
  user.created = ''
  const body = new SFSObject()
  body.putSFSObject('user', user.encode())
  body.putLongArray('permissions', [...permissions].sort((a, b) => a - b))
  return body
}

/** The login toggle's save: the same user with the flag flipped, current grants, no new password or PIN. */
export function loginToggleBody(user: StaffUser, grants: Map<number, PermissionGrants>): SFSObject {
  const form: UserForm = { ...formFromUser(user), pin: '', isLogin: !user.isLogin }
  return userSaveBody(user.id, form, grants.get(user.id)?.permissions.keys() ?? [])
}

/** "Select All" or "Deselect All" for a set of ids: the latter only when every one is ticked (and there is one). */
export function selectAllLabel(ids: readonly number[], ticked: ReadonlySet<number>): 'Select All' | 'Deselect All' {
  return ids.length > 0 && ids.every((id) => ticked.has(id)) ? 'Deselect All' : 'Select All'
}

/** Ticks every id, or unticks them all when every one is ticked already. */
export function toggleAll(ids: readonly number[], ticked: Set<number>): void {
  if (selectAllLabel(ids, ticked) === 'Deselect All') for (const id of ids) ticked.delete(id)
  else for (const id of ids) ticked.add(id)
}

/** en-US date with a short month ("Jan 5, 2026"), or "-" when missing or unreadable. */
export function createdText(created: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(created.trim())
  if (!m) return '-'
  const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]))
  return formatDateShort(d) || '-'
}
