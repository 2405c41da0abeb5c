// What the unit page asks of the rental store beyond its named actions: the
// reference a vacation sends, the unit settings it saves, switching a rent
// entry on or off, and the rent editor's unit following the page's.
import { copyRecord } from '../../foundation/records/wire'
import { UnitRent, UnitSettings, UnitTenantRef, type RentalUnit } from '../records'
import type { CrudEditorState } from '../../foundation/editor/crudEditor'

/** The vacation of the unit's current tenant; null when there is nobody to vacate. */
export function vacateRef(buildingId: number, unit: RentalUnit | undefined): UnitTenantRef | null {
  if (buildingId <= 0 || !unit || unit.tenant <= 0) return null
  return Object.assign(new UnitTenantRef(), { bid: buildingId, hid: unit.id, uid: unit.tenant })
}

/** The settings a save sends: the form's name and type, the unit's own rent (the rent history sets it). */
export function unitSettingsOf(unit: RentalUnit, form: { name: string; category: number }): UnitSettings {
  return Object.assign(new UnitSettings(), { id: unit.id, bid: unit.bid, name: form.name, category: Number(form.category) || 0, cost: unit.cost })
}

interface RentStore {
  unitRents: ReadonlyMap<number, UnitRent>
  message_updateUnitRent(record: UnitRent): void
}

/**
 * Sends a copy of the held entry with `enabled` changed. The held entry is
 * left alone: it changes when the service pushes it, and stays as it was
 * when the service refuses.
 */
export function setUnitRentEnabled(store: RentStore, id: number, enabled: boolean): boolean {
  const held = store.unitRents.get(id)
  if (!held) return false
  const copy = copyRecord(held, () => new UnitRent())
  copy.enabled = enabled
  store.message_updateUnitRent(copy)
  return true
}

/** A new entry of the unit, in force once saved. */
export const newUnitRent = (unitId: number): UnitRent => Object.assign(new UnitRent(), { hid: unitId, enabled: true })

/** An open rent editor's item belongs to the unit the page shows. */
export function followUnit(editor: CrudEditorState<UnitRent>, unitId: number): void {
  if (editor.isVisible && editor.editingItem && editor.editingItem.hid !== unitId) editor.editingItem.hid = unitId
}
