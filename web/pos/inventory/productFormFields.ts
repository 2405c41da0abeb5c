// The product form's number fields as the user types them: the text each
// field shows, the refusal beneath it, and whether Save may be pressed.
// While a field is being typed in it shows the typed text; once the change is
// taken it shows the staged value as the form shows any held value, so what
// the field says is what a save stores (units per package read as 0 are shown
// as the 1 that absence means). A refused text stays in its field with its
// refusal, stages nothing and holds Save back until it is put right, so a
// save never goes out without a change the user can still see typed.
import { computed, reactive } from 'vue'
import type { PosProduct } from '../core/records/index'
import type { InventoryState } from '../core/state/inventory'
import { PACKAGE_ERROR, PRICE_ERROR, packageText, priceText, readNotNegative } from './productForm'

export type NumberField = 'sell' | 'buy' | 'unitsperpackage'
export const NUMBER_FIELDS: readonly NumberField[] = ['sell', 'buy', 'unitsperpackage']

const REFUSAL: Readonly<Record<NumberField, string>> = { sell: PRICE_ERROR, buy: PRICE_ERROR, unitsperpackage: PACKAGE_ERROR }

/** A held value as its field shows it. */
export function shownNumber(field: NumberField, p: PosProduct): string {
  return field === 'unitsperpackage' ? packageText(p.unitsperpackage) : priceText(p[field])
}

export interface ProductFormFieldsStore {
  inventory: Pick<InventoryState, 'isLocked' | 'submittingSaveProducts' | 'tempProducts'>
}

/**
 * The number fields of the form over the product `shown()` returns; `stage`
 * stages one value (the form's own staging, which ignores it while locked).
 */
export function createProductFormFields(store: ProductFormFieldsStore, shown: () => PosProduct | undefined, stage: (field: NumberField, value: number) => void) {
  const empty = <T>(v: T): Record<NumberField, T> => ({ sell: v, buy: v, unitsperpackage: v })
  const typed = reactive(empty<string | null>(null))
  const errors = reactive(empty(''))

  const hasError = computed(() => NUMBER_FIELDS.some((f) => errors[f] !== ''))
  const inv = () => store.inventory
  const canSave = computed(() => !inv().isLocked && !inv().submittingSaveProducts && inv().tempProducts.size > 0 && !hasError.value)

  return {
    errors,
    hasError,
    /** Save is offered when unlocked, idle, with something staged and no field refused. */
    canSave,
    /** What the field shows: the text being typed, else the value held. */
    text(field: NumberField): string {
      const t = typed[field]
      if (t !== null) return t
      const p = shown()
      return p ? shownNumber(field, p) : ''
    },
    /** A keystroke: the field follows the typing; nothing is staged yet. */
    type(field: NumberField, text: string): void {
      typed[field] = text
    },
    /** The change is done: stage what reads, else keep the text and say why. */
    commit(field: NumberField): void {
      const text = typed[field]
      if (text === null) return
      const value = readNotNegative(text)
      errors[field] = value === null ? REFUSAL[field] : ''
      if (value === null) return
      stage(field, value)
      typed[field] = null
    },
    /** Another product opened: nothing typed, nothing refused. */
    reset(): void {
      Object.assign(typed, empty(null))
      Object.assign(errors, empty(''))
    },
  }
}
