import type { ComputedRef, InjectionKey } from 'vue'
import type { ButtonVariants } from '../buttonVariants'

export type ToggleValue = string | number

/**
 * How a group's choices look:
 * - `buttons`: a row of buttons, the chosen one filled, the others outlined;
 * - `track`: plain buttons in a muted track, the chosen one filled;
 * - `list`: a column of entries, the chosen one shaded (a side list of views);
 * - `segment`: equal parts of a muted track, the chosen one raised;
 * - `tile`: choice tiles with an icon over a label, the chosen one outlined in the brand colour.
 */
export type ToggleGroupLook = 'buttons' | 'track' | 'list' | 'segment' | 'tile'

export interface ToggleGroupContext {
  look: ComputedRef<ToggleGroupLook>
  size: ComputedRef<ButtonVariants['size']>
  /** The choices are tabs over a panel: role "tab" and aria-selected rather than aria-pressed. */
  tabs: ComputedRef<boolean>
  disabled: ComputedRef<boolean>
  isOn: (value: ToggleValue) => boolean
  choose: (value: ToggleValue) => void
}

export const TOGGLE_GROUP: InjectionKey<ToggleGroupContext> = Symbol('toggle-group')

/** The group's new value after `value` is clicked: one choice replaces the old, several add or remove it. */
export function chosenValue(
  current: ToggleValue | readonly ToggleValue[] | null | undefined,
  value: ToggleValue,
  multiple: boolean,
): ToggleValue | ToggleValue[] {
  if (!multiple) return value
  const list = Array.isArray(current) ? current : []
  return list.includes(value) ? list.filter((v) => v !== value) : [...list, value]
}
