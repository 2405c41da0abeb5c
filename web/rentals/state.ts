// The rental store's page state: one in-flight flag per request kind, the
// forms, the tenants page filters and the views of the premises, units and
// maintenance pages. It lives in the store so that a page left and opened
// again finds it as it was.
import { newEditorState, type CrudEditorState } from '../foundation/editor/crudEditor'
import type { TimeFilter } from '../foundation/format/date'
import { RentPayment, RentalBuilding, RentalUnit, RepairRequest, TenantForm, TenantPenalty, UnitRent, UnitType, SmsTemplate } from './records'

export const RENTAL_FLAGS = [
  'submittingCreateTenant', 'submittingUpdateTenant', 'submittingVacateTenant', 'submittingUpdateBusiness', 'submittingUpdateUnit',
  'submittingUpdatePayment', 'submittingCreatePayment', 'submittingUpdateRepair', 'submittingSmsReminder', 'submittingSmsOverdue',
  'submittingTenantSms', 'submittingBulkTenantSms', 'submittingTenantKraExcelReport', 'submittingNotice', 'cancellingNotice',
] as const
export type RentalFlag = (typeof RENTAL_FLAGS)[number]

/** The record editors' own flags (named by the editor from each collection). */
export const EDITOR_FLAGS = [
  'isSavingSmsTemplate', 'isDeletingSmsTemplate', 'isSavingUnitType', 'isDeletingUnitType',
  'isSavingUnitRent', 'isDeletingUnitRent', 'isSavingPenalty', 'isDeletingPenalty',
] as const
export type EditorFlag = (typeof EDITOR_FLAGS)[number]

export type ListView = 'list' | 'create' | 'edit'

export interface RentalState extends Record<RentalFlag | EditorFlag, boolean> {
  formCreatePayment: RentPayment
  formUpdatePayment: RentPayment
  formCreateTenant: TenantForm
  formUpdateTenant: TenantForm
  formNoticeDate: string
  formNoticeReason: string
  tenantSearchTerm: string
  tenantSelectedBuilding: string
  tenantSelectedStatus: string
  customDateRange: { startDate: string; endDate: string; timeFilter: TimeFilter }
  premisesView: ListView
  editingBusinessId: number
  formCreateBusiness: RentalBuilding
  formUpdateBusiness: RentalBuilding
  unitsView: ListView
  editingUnitId: number
  formCreateUnit: RentalUnit
  formUpdateUnit: RentalUnit
  maintenanceView: ListView
  editingMaintenanceId: number
  formCreateMaintenance: RepairRequest
  formUpdateMaintenance: RepairRequest
  paymentsTab: 'assigned' | 'unassigned'
  smsTemplateEditor: CrudEditorState<SmsTemplate>
  unitTypeEditor: CrudEditorState<UnitType>
  unitRentEditor: CrudEditorState<UnitRent>
  penaltyEditor: CrudEditorState<TenantPenalty>
}

export function newRentalState(): RentalState {
  const flags = Object.fromEntries([...RENTAL_FLAGS, ...EDITOR_FLAGS].map((f) => [f, false])) as Record<RentalFlag | EditorFlag, boolean>
  return {
    ...flags,
    formCreatePayment: new RentPayment(),
    formUpdatePayment: new RentPayment(),
    formCreateTenant: new TenantForm(),
    formUpdateTenant: new TenantForm(),
    formNoticeDate: '',
    formNoticeReason: '',
    tenantSearchTerm: '',
    tenantSelectedBuilding: 'all',
    tenantSelectedStatus: 'active',
    customDateRange: { startDate: '', endDate: '', timeFilter: 'today' },
    premisesView: 'list',
    editingBusinessId: 0,
    formCreateBusiness: new RentalBuilding(),
    formUpdateBusiness: new RentalBuilding(),
    unitsView: 'list',
    editingUnitId: 0,
    formCreateUnit: new RentalUnit(),
    formUpdateUnit: new RentalUnit(),
    maintenanceView: 'list',
    editingMaintenanceId: 0,
    formCreateMaintenance: new RepairRequest(),
    formUpdateMaintenance: new RepairRequest(),
    paymentsTab: 'assigned',
    smsTemplateEditor: newEditorState<SmsTemplate>(),
    unitTypeEditor: newEditorState<UnitType>(),
    unitRentEditor: newEditorState<UnitRent>(),
    penaltyEditor: newEditorState<TenantPenalty>(),
  }
}

interface ViewStore extends RentalState {
  buildings: Map<number, RentalBuilding>
  units: Map<number, RentalUnit>
  repairs: Map<number, RepairRequest>
}

/** A copy of a held record through its encoding, or a new one when it is not held. */
function copyOf<R extends { encode(): import('../foundation/sfs/index').SFSObject; decode(o: import('../foundation/sfs/index').SFSObject): unknown }>(
  held: R | undefined,
  fresh: () => R,
): R {
  const copy = fresh()
  if (held) copy.decode(held.encode())
  return copy
}

/** The list, create and edit views of the premises, units and maintenance pages. */
export function createViewActions(store: ViewStore) {
  return {
    SHOW_PREMISES_LIST(): void {
      store.premisesView = 'list'
      store.editingBusinessId = 0
      store.formCreateBusiness = new RentalBuilding()
      store.formUpdateBusiness = new RentalBuilding()
    },
    SHOW_PREMISES_CREATE(): void {
      store.premisesView = 'create'
      store.formCreateBusiness = Object.assign(new RentalBuilding(), { enabled: true })
    },
    SHOW_PREMISES_EDIT(id: number): void {
      store.premisesView = 'edit'
      store.editingBusinessId = id
      const form = copyOf(store.buildings.get(id), () => new RentalBuilding())
      form.enabled = Boolean(form.enabled)
      store.formUpdateBusiness = form
    },
    SHOW_UNITS_LIST(): void {
      store.unitsView = 'list'
      store.editingUnitId = 0
      store.formCreateUnit = Object.assign(new RentalUnit(), { bid: store.editingBusinessId, enabled: true })
      store.formUpdateUnit = new RentalUnit()
    },
    SHOW_UNITS_CREATE(): void {
      store.unitsView = 'create'
      store.formCreateUnit = Object.assign(new RentalUnit(), { bid: store.editingBusinessId, enabled: true })
    },
    SHOW_UNITS_EDIT(id: number): void {
      store.unitsView = 'edit'
      store.editingUnitId = id
      const form = copyOf(store.units.get(id), () => new RentalUnit())
      form.enabled = Boolean(form.enabled)
      store.formUpdateUnit = form
    },
    SHOW_MAINTENANCE_LIST(): void {
      store.maintenanceView = 'list'
      store.editingMaintenanceId = 0
      store.formCreateMaintenance = new RepairRequest()
      store.formUpdateMaintenance = new RepairRequest()
    },
    SHOW_MAINTENANCE_CREATE(): void {
      store.maintenanceView = 'create'
      store.formCreateMaintenance = new RepairRequest()
    },
    SHOW_MAINTENANCE_EDIT(id: number): void {
      store.maintenanceView = 'edit'
      store.editingMaintenanceId = id
      store.formUpdateMaintenance = copyOf(store.repairs.get(id), () => new RepairRequest())
    },
  }
}
