// Payment method buttons at a till: a colour per kind of method, so the
// cashier finds cash, M-Pesa and the bank at a glance.
import { cva, type VariantProps } from 'class-variance-authority'

export const methodButtonVariants = cva(
  "inline-flex min-h-14 cursor-pointer flex-col items-center justify-center gap-0.5 rounded-xl px-3 py-2 text-sm font-semibold text-white shadow-xs transition outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50 active:scale-[0.97] disabled:pointer-events-none disabled:opacity-45 [&_svg]:pointer-events-none [&_svg]:shrink-0 [&_svg:not([class*='size-'])]:size-5",
  {
    variants: {
      look: {
        cash: 'bg-amber-500 hover:bg-amber-600',
        mpesa: 'bg-green-600 hover:bg-green-700',
        bank: 'bg-blue-600 hover:bg-blue-700',
        other: 'bg-purple-600 hover:bg-purple-700',
      },
    },
    defaultVariants: { look: 'other' },
  },
)
export type MethodButtonVariants = VariantProps<typeof methodButtonVariants>
