import { cva, type VariantProps } from 'class-variance-authority'

// The looks of the kit's controls other than buttons and badges. Each table is
// the one place its control's colours are chosen; pages pick a variant.

const focusRing = 'outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50'

/** A key of an on-screen keypad (PIN entry, amounts at the till). */
export const keypadKeyVariants = cva(
  `inline-flex h-14 cursor-pointer items-center justify-center gap-2 rounded-xl border shadow-xs transition ${focusRing} focus-visible:border-ring active:scale-[0.97] disabled:cursor-not-allowed disabled:opacity-40 disabled:active:scale-100 [&_svg]:pointer-events-none [&_svg]:shrink-0 [&_svg:not([class*='size-'])]:size-[18px]`,
  {
    variants: {
      kind: {
        digit: 'bg-background text-xl font-semibold text-foreground hover:border-input hover:bg-muted/60 active:bg-muted',
        action: 'bg-muted/60 text-sm font-medium text-muted-foreground shadow-none hover:bg-muted',
      },
    },
    defaultVariants: { kind: 'digit' },
  },
)
export type KeypadKeyVariants = VariantProps<typeof keypadKeyVariants>

/** A button that stays pressed: one choice of a segmented switch, or a choice tile. */
export const toggleVariants = cva(
  `inline-flex cursor-pointer items-center justify-center gap-2 text-sm font-medium transition ${focusRing} disabled:pointer-events-none disabled:opacity-50 [&_svg]:pointer-events-none [&_svg]:shrink-0`,
  {
    variants: {
      variant: {
        // inside a muted track; the pressed one is raised
        segment:
          'h-9 rounded-lg text-muted-foreground hover:text-foreground data-[state=on]:bg-background data-[state=on]:text-foreground data-[state=on]:shadow-sm',
        // on its own, like an outline button; pressed it takes the primary fill
        outline:
          'h-9 rounded-md border bg-background px-4 shadow-xs hover:bg-muted data-[state=on]:border-primary data-[state=on]:bg-primary data-[state=on]:text-primary-foreground data-[state=on]:hover:bg-primary/90',
        tile: "flex-col gap-1.5 rounded-xl border bg-background px-2 py-3 text-muted-foreground hover:bg-muted/60 data-[state=on]:border-primary data-[state=on]:bg-accent data-[state=on]:text-foreground data-[state=on]:ring-2 data-[state=on]:ring-primary/25 [&_svg:not([class*='size-'])]:size-5",
      },
    },
    defaultVariants: { variant: 'segment' },
  },
)
export type ToggleVariants = VariantProps<typeof toggleVariants>

/** An entry of a side navigation: a top-level entry or one nested under a group. */
export const navItemVariants = cva(
  `flex w-full cursor-pointer items-center text-left text-sm transition ${focusRing} focus-visible:ring-sidebar-ring/40 [&_svg]:shrink-0`,
  {
    variants: {
      level: {
        top: 'gap-3 rounded-lg px-3 py-2 font-medium',
        nested: 'gap-2.5 rounded-md px-2.5 py-1.5',
      },
      active: {
        true: 'text-sidebar-primary',
        false: 'text-muted-foreground hover:text-foreground',
      },
    },
    compoundVariants: [
      // the current entry: tinted, with a mark in the business's second colour
      { level: 'top', active: true, class: 'bg-sidebar-accent font-semibold shadow-[inset_3px_0_0_var(--color-highlight)]' },
      { level: 'top', active: false, class: 'hover:bg-muted/60' },
      { level: 'nested', active: true, class: 'font-medium' },
    ],
    defaultVariants: { level: 'top', active: false },
  },
)
export type NavItemVariants = VariantProps<typeof navItemVariants>

/** A card that is one button: an icon, a title and a few lines about where it leads. */
export const tileButtonVariants = cva(
  `group flex cursor-pointer items-start gap-4 rounded-2xl border bg-card p-5 text-left text-card-foreground shadow-xs transition ${focusRing} hover:-translate-y-0.5 hover:border-primary/25 hover:shadow-md`,
)

/** A message box in a form: what went wrong, or what was done. */
export const alertVariants = cva('rounded-lg border px-3.5 py-2.5 text-sm', {
  variants: {
    variant: {
      default: 'bg-card text-card-foreground',
      destructive: 'border-red-200 bg-red-50 text-red-700',
      success: 'border-emerald-200 bg-emerald-50 text-emerald-800',
    },
  },
  defaultVariants: { variant: 'default' },
})
export type AlertVariants = VariantProps<typeof alertVariants>

/** Text inputs: the dense default, and the large one of a form that is the page (sign-in). */
export const inputVariants = cva(
  'flex w-full min-w-0 border border-input bg-transparent text-base shadow-xs transition-[color,box-shadow] outline-none placeholder:text-muted-foreground selection:bg-primary selection:text-primary-foreground file:inline-flex file:h-7 file:border-0 file:bg-transparent file:text-sm file:font-medium read-only:bg-muted/50 disabled:pointer-events-none disabled:cursor-not-allowed disabled:opacity-50 md:text-sm focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50 aria-invalid:border-destructive aria-invalid:ring-destructive/20',
  {
    variants: {
      size: {
        default: 'h-9 rounded-md px-3 py-1',
        lg: 'h-11 rounded-xl bg-background px-3.5 md:text-base',
      },
    },
    defaultVariants: { size: 'default' },
  },
)
export type InputVariants = VariantProps<typeof inputVariants>
