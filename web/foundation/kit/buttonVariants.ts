import { cva, type VariantProps } from 'class-variance-authority'

export const buttonVariants = cva(
  "inline-flex items-center justify-center gap-2 whitespace-nowrap rounded-md text-sm font-medium transition-all cursor-pointer disabled:pointer-events-none disabled:opacity-50 disabled:cursor-default [&_svg]:pointer-events-none [&_svg:not([class*='size-'])]:size-4 shrink-0 [&_svg]:shrink-0 outline-none focus-visible:border-ring focus-visible:ring-ring/50 focus-visible:ring-[3px] aria-invalid:ring-destructive/20 aria-invalid:border-destructive",
  {
    variants: {
      variant: {
        default: 'bg-primary text-primary-foreground shadow-xs hover:bg-primary/90',
        destructive:
          'bg-destructive text-white shadow-xs hover:bg-destructive/90 focus-visible:ring-destructive/20',
        outline: 'border bg-background shadow-xs hover:bg-accent hover:text-accent-foreground',
        secondary: 'bg-secondary text-secondary-foreground shadow-xs hover:bg-secondary/80',
        ghost: 'hover:bg-accent hover:text-accent-foreground',
        link: 'text-primary underline-offset-4 hover:underline',
        // a solid grey, for actions that should not draw the eye (the busy button's own look)
        neutral: 'bg-gray-600 text-white shadow-xs hover:bg-gray-700 focus-visible:ring-gray-400/50',
        // the business's second colour, for the one offer on a dark card
        highlight: 'bg-highlight text-highlight-foreground shadow-xs hover:bg-highlight/85',
        'ghost-destructive': 'text-destructive hover:bg-destructive/10 focus-visible:ring-destructive/20',
        // on the brand's dark bars and panels
        'ghost-inverse': 'text-primary-foreground hover:bg-white/10 focus-visible:ring-white/40',
        'outline-inverse':
          'bg-white/10 text-primary-foreground ring-1 ring-white/20 hover:bg-white/20 focus-visible:ring-white/40',
      },
      size: {
        default: 'h-9 px-4 py-2 has-[>svg]:px-3',
        sm: 'h-8 rounded-md gap-1.5 px-3 has-[>svg]:px-2.5',
        xs: 'h-7 rounded-md gap-1 px-2.5 text-xs has-[>svg]:px-2',
        lg: 'h-10 rounded-md px-6 has-[>svg]:px-4',
        // the one submit of a form that is the page (sign-in)
        xl: "h-12 rounded-xl px-6 text-base font-semibold has-[>svg]:px-5 [&_svg:not([class*='size-'])]:size-[18px]",
        // a link or button inside a line of text
        inline: 'h-auto p-0 has-[>svg]:px-0',
        icon: 'size-9',
        'icon-sm': 'size-8',
        'icon-lg': 'size-10',
        'icon-xs': 'size-7 rounded-md',
      },
    },
    defaultVariants: {
      variant: 'default',
      size: 'default',
    },
  },
)

export type ButtonVariants = VariantProps<typeof buttonVariants>
