// Keys of the on-screen keyboard: a colour per kind of key, so the hand
// finds letters, digits, symbols and actions at a glance, and a width.
import { cva, type VariantProps } from 'class-variance-authority'

export const keyboardKeyVariants = cva(
  'inline-flex h-11 cursor-pointer select-none items-center justify-center rounded-lg text-sm font-semibold shadow-xs transition outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50 active:scale-[0.96] disabled:pointer-events-none disabled:opacity-50',
  {
    variants: {
      kind: {
        letter: 'bg-blue-600 text-white hover:bg-blue-700',
        digit: 'bg-green-600 text-white hover:bg-green-700',
        symbol: 'bg-purple-600 text-white hover:bg-purple-700',
        space: 'bg-gray-400 text-white hover:bg-gray-500',
        action: 'bg-orange-500 text-white hover:bg-orange-600',
      },
      width: {
        key: 'w-9 shrink-0',
        wide: 'w-14 shrink-0',
        wider: 'w-20 shrink-0',
        fill: 'min-w-20 flex-1',
      },
    },
    defaultVariants: { kind: 'letter', width: 'key' },
  },
)
export type KeyboardKeyVariants = VariantProps<typeof keyboardKeyVariants>
