// The component kit: thin wrappers over reka-ui primitives, styled with
// Tailwind, each marking its part with `data-slot` and merging the caller's
// classes after its own.
export { mergeClasses, type ClassValue } from './mergeClasses'
export { buttonVariants, badgeVariants, type ButtonVariants, type BadgeVariants } from './buttonVariants'
export {
  keypadKeyVariants, toggleVariants, navItemVariants, tileButtonVariants, alertVariants, inputVariants,
  type KeypadKeyVariants, type ToggleVariants, type NavItemVariants, type AlertVariants, type InputVariants,
} from './controlVariants'
export { chipVariants, toneTextVariants, tonePanelVariants, type ChipVariants, type ChipTone, type ToneTextVariants, type TonePanelVariants } from './toneVariants'
export { parseDateTime, formatDatePart, formatTimePart, localDateText, localTimeText } from './dates'
export { default as Button } from './Button.vue'
export { default as SpinnerButton } from './SpinnerButton.vue'
export { default as Checkbox } from './Checkbox.vue'
export { default as Label } from './Label.vue'
export { default as Input } from './Input.vue'
export { default as PasswordInput } from './PasswordInput.vue'
export { default as KeypadKey } from './KeypadKey.vue'
export { default as Toggle } from './Toggle.vue'
export { default as NavItem } from './NavItem.vue'
export { default as TileButton } from './TileButton.vue'
export { default as Alert } from './Alert.vue'
export { default as Textarea } from './Textarea.vue'
export { default as Badge } from './Badge.vue'
export { default as EmptyState } from './EmptyState.vue'
export { default as DateTimeInput } from './DateTimeInput.vue'
export { default as Chip } from './Chip.vue'
export { default as Skeleton } from './Skeleton.vue'
export * from './select'
export * from './tabs'
export * from './dialog'
export * from './card'
export * from './table'
