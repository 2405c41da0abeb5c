// The component kit: thin wrappers over reka-ui primitives, styled with
// Tailwind, each marking its part with `data-slot` and merging the caller's
// classes after its own.
export { mergeClasses, type ClassValue } from './mergeClasses'
export { buttonVariants, type ButtonVariants } from './buttonVariants'
export {
  keypadKeyVariants, toggleVariants, navItemVariants, tileButtonVariants, alertVariants, inputVariants,
  type KeypadKeyVariants, type ToggleVariants, type NavItemVariants, type AlertVariants, type InputVariants,
} from './controlVariants'
export {
  badgeVariants, toneTextVariants, tonePanelVariants, toneRowVariants, toneFillVariants,
  type BadgeVariants, type BadgeTone, type ToneTextVariants, type TonePanelVariants, type ToneRowVariants, type ToneFillVariants,
} from './toneVariants'
export { badgeHueClass, noticeHueClasses, type BadgeHue, type NoticeHue, type NoticeHueClasses } from './hueVariants'
export { default as Button } from './Button.vue'
export { default as FileButton } from './FileButton.vue'
export { default as Checkbox } from './Checkbox.vue'
export { default as Label } from './Label.vue'
export { default as Input } from './Input.vue'
export { default as PasswordInput } from './PasswordInput.vue'
export { default as KeypadKey } from './KeypadKey.vue'
export { default as KeyboardKey } from './KeyboardKey.vue'
export { keyboardKeyVariants, type KeyboardKeyVariants } from './keyboardKeyVariants'
export { default as MethodButton } from './MethodButton.vue'
export { methodButtonVariants, type MethodButtonVariants } from './methodButtonVariants'
export { default as Toggle } from './Toggle.vue'
export { default as NavItem } from './NavItem.vue'
export { default as TileButton } from './TileButton.vue'
export { default as FloatingButton } from './FloatingButton.vue'
export { default as Alert } from './Alert.vue'
export { default as Textarea } from './Textarea.vue'
export { default as Badge } from './Badge.vue'
export { default as EmptyState } from './EmptyState.vue'
export { default as DateTimeInput } from './DateTimeInput.vue'
export { default as PeriodPicker } from './PeriodPicker.vue'
export { default as Pager } from './Pager.vue'
export { default as ListPager } from './ListPager.vue'
export { default as Spinner } from './Spinner.vue'
export { default as Skeleton } from './Skeleton.vue'
export * from './select'
export * from './tabs'
export * from './toggleGroup'
export * from './dialog'
export * from './card'
export * from './table'
