export { default as ToggleGroup } from './ToggleGroup.vue'
export { default as ToggleGroupItem } from './ToggleGroupItem.vue'
export { chosenValue, type ToggleGroupLook, type ToggleValue } from './context'
