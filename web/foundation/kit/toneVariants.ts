import { cva, type VariantProps } from 'class-variance-authority'

// The colours that say how something stands (paid, owing, locked, waiting):
// a badge, a figure's text and a tinted panel. Pages name a tone; the
// colour of each tone is chosen here only.

/**
 * The one badge: a small rounded label for a status, a kind, a count or a
 * fact about a record. `strong` is the brand's filled look, for a count that
 * must be seen (items in a cart).
 */
export const badgeVariants = cva(
  'inline-flex w-fit shrink-0 items-center justify-center gap-1 rounded-full border px-2.5 py-0.5 text-xs font-medium whitespace-nowrap [&>svg]:pointer-events-none [&>svg]:size-3',
  {
    variants: {
      tone: {
        neutral: 'border-border bg-muted text-muted-foreground',
        primary: 'border-transparent bg-accent text-accent-foreground',
        strong: 'border-transparent bg-primary text-primary-foreground',
        success: 'border-emerald-200 bg-emerald-50 text-emerald-700',
        danger: 'border-red-200 bg-red-50 text-red-700',
        warning: 'border-amber-200 bg-amber-50 text-amber-800',
        caution: 'border-orange-200 bg-orange-50 text-orange-700',
        info: 'border-sky-200 bg-sky-50 text-sky-700',
      },
    },
    defaultVariants: { tone: 'neutral' },
  },
)
export type BadgeVariants = VariantProps<typeof badgeVariants>
export type BadgeTone = NonNullable<BadgeVariants['tone']>

/** The text of a figure or a short fact: its colour by tone. */
export const toneTextVariants = cva('', {
  variants: {
    tone: {
      default: 'text-foreground',
      muted: 'text-muted-foreground',
      success: 'text-emerald-700',
      danger: 'text-red-600',
      warning: 'text-amber-700',
      // owing, but not failed: a balance still to pay
      caution: 'text-orange-600',
      // moving or under way: stock on its way
      info: 'text-sky-700',
      // nothing owed, or in credit
      settled: 'text-teal-700',
    },
  },
  defaultVariants: { tone: 'default' },
})
export type ToneTextVariants = VariantProps<typeof toneTextVariants>

/** A tinted panel that stands out from the page: a banner, a box holding something to act on. */
export const tonePanelVariants = cva('rounded-xl border p-4', {
  variants: {
    tone: {
      default: 'bg-card text-card-foreground',
      primary: 'border-primary/20 bg-accent text-accent-foreground',
      success: 'border-emerald-200 bg-emerald-50 text-emerald-900',
      warning: 'border-amber-300 bg-amber-50 text-amber-950',
      danger: 'border-red-200 bg-red-50 text-red-800',
    },
  },
  defaultVariants: { tone: 'default' },
})
export type TonePanelVariants = VariantProps<typeof tonePanelVariants>

/** A table row that stands out from its list: one with changes not yet saved or a count that differs, or the one chosen. */
export const toneRowVariants = cva('', {
  variants: {
    tone: {
      default: '',
      warning: 'bg-amber-50',
      selected: 'bg-accent',
    },
  },
  defaultVariants: { tone: 'default' },
})
export type ToneRowVariants = VariantProps<typeof toneRowVariants>

/** A small filled mark (a status dot) or a progress bar, and the track under it. */
export const toneFillVariants = cva('', {
  variants: {
    tone: {
      success: 'bg-emerald-500',
      warning: 'bg-amber-400',
      danger: 'bg-red-500',
      track: 'bg-muted',
    },
  },
  defaultVariants: { tone: 'track' },
})
export type ToneFillVariants = VariantProps<typeof toneFillVariants>
