// The maintenance page's rules: repairs of held tenants in the range, kept
// by search and the status and priority filters; the figures over every held
// repair; a row's status change; the range request; and the form's choices.
import { DataRequest } from '../../foundation/business/dataRequest'
import { formatDateTime, resolveDateRange, type DateRangeFilter } from '../../foundation/format/date'
import { RepairStatusChange, type RepairRequest, type RentalTenant } from '../records'
import { isActiveTenant, parseRecordTime } from '../time'

export const STATUS_NAMES = ['pending', 'received', 'completed'] as const
export const PRIORITY_NAMES = ['low', 'medium', 'high', 'emergency'] as const
export const CATEGORY_NAMES = ['plumbing', 'electrical', 'appliances', 'structural', 'others'] as const
export const STATUS_LABELS = ['Pending', 'Received', 'Completed'] as const
export const PRIORITY_LABELS = ['Low', 'Medium', 'High', 'Emergency'] as const
export const CATEGORY_LABELS = ['Plumbing', 'Electrical', 'Appliances', 'Structural', 'Others'] as const
/** The filters' choices: "all" or a name. */
export const STATUS_FILTERS = [['all', 'All Status'], ['pending', 'Pending'], ['received', 'Received'], ['completed', 'Completed']] as const
export const PRIORITY_FILTERS = [['all', 'All Priority'], ['emergency', 'Emergency'], ['high', 'High'], ['medium', 'Medium'], ['low', 'Low']] as const

export const statusName = (r: RepairRequest): string => STATUS_NAMES[r.status] ?? 'pending'
export const priorityName = (r: RepairRequest): string => PRIORITY_NAMES[r.priority] ?? 'low'
export const categoryName = (r: RepairRequest): string => CATEGORY_NAMES[r.category] ?? 'others'

export interface RepairFilter {
  search: string
  status: string
  priority: string
}

export interface RepairRow {
  repair: RepairRequest
  tenant: RentalTenant
}

function inRange(r: RepairRequest, from: number, to: number): boolean {
  const at = parseRecordTime(r.created)?.getTime()
  return at !== undefined && at >= from && at <= to
}

/** Repairs of held tenants made in the range and kept by the filters, highest id first. */
export function filterRepairs(repairs: Iterable<RepairRequest>, tenants: ReadonlyMap<number, RentalTenant>, range: DateRangeFilter, filter: RepairFilter, now: Date): RepairRow[] {
  const { start, end } = resolveDateRange(range, now)
  const lowered = filter.search.toLowerCase()
  const out: RepairRow[] = []
  for (const repair of repairs) {
    const tenant = tenants.get(repair.uid)
    if (!tenant || !inRange(repair, start.getTime(), end.getTime())) continue
    if (filter.search !== '' && !tenant.name.toLowerCase().includes(lowered) && !repair.title.toLowerCase().includes(lowered) && !tenant.username.includes(filter.search)) continue
    if (filter.status !== 'all' && statusName(repair) !== filter.status) continue
    if (filter.priority !== 'all' && priorityName(repair) !== filter.priority) continue
    out.push({ repair, tenant })
  }
  return out.sort((a, b) => b.repair.id - a.repair.id)
}

export interface RepairFigures {
  pending: number
  received: number
  completed: number
  /** High or emergency, not completed. */
  highPriority: number
}

export function repairFigures(repairs: Iterable<RepairRequest>): RepairFigures {
  const f = { pending: 0, received: 0, completed: 0, highPriority: 0 }
  for (const r of repairs) {
    if (r.status === 0) f.pending++
    else if (r.status === 1) f.received++
    else if (r.status === 2) f.completed++
    if (r.priority >= 2 && r.status !== 2) f.highPriority++
  }
  return f
}

/** The change a row's status select sends. */
export function statusChangeFor(r: RepairRequest, label: string): RepairStatusChange | null {
  const status = (STATUS_LABELS as readonly string[]).indexOf(label)
  if (status < 0) return null
  return Object.assign(new RepairStatusChange(), { rid: r.id, uid: r.uid, repairStatus: status })
}

/** The repairs range request: the held ids made in the range as existing keys. */
export function repairsRangeRequest(repairs: Iterable<RepairRequest>, range: DateRangeFilter, now: Date): DataRequest {
  const { start, end } = resolveDateRange(range, now)
  const r = new DataRequest()
  r.keys = ['repairs']
  for (const x of repairs) if (inRange(x, start.getTime(), end.getTime())) r.existingKeys.push(x.id)
  r.startDate = formatDateTime(start)
  r.endDate = formatDateTime(end)
  return r
}

/** The create form's "Tenant" choices: active tenants by name. */
export function tenantChoices(tenants: Iterable<RentalTenant>): RentalTenant[] {
  return [...tenants].filter(isActiveTenant).sort((a, b) => a.name.localeCompare(b.name))
}

/** A form may be sent with a title and, for a new repair, a tenant. */
export function repairFormError(form: RepairRequest, creating: boolean): string {
  if (creating && !(form.uid > 0)) return 'Tenant is required'
  if (form.title.trim() === '') return 'Title is required'
  return ''
}
