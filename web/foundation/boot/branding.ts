// The tenant's branding: a colour ramp from its primary colour, set as CSS
// custom properties that also re-tint the style sheet's blue-ish palettes,
// the theme colour and the document title.
import type { TenantConfig } from './tenant'

function parseHex(colour: string): [number, number, number] | null {
  let h = colour.trim()
  if (h.startsWith('#')) h = h.slice(1)
  if (!/^(?:[0-9a-fA-F]{3}|[0-9a-fA-F]{6})$/.test(h)) return null
  if (h.length === 3) h = h[0] + h[0] + h[1] + h[1] + h[2] + h[2]
  return [0, 2, 4].map((i) => parseInt(h.slice(i, i + 2), 16)) as [number, number, number]
}

/**
 * a + (b − a) × t per channel, clamped and rounded (halves up), as "#rrggbb";
 * `a` unchanged when either colour is not three or six hex digits.
 */
export function mixColour(a: string, b: string, t: number): string {
  const x = parseHex(a)
  const y = parseHex(b)
  if (!x || !y) return a
  const ch = (i: number) => {
    const v = Math.floor(Math.min(255, Math.max(0, x[i] + (y[i] - x[i]) * t)) + 0.5)
    return Math.min(255, v).toString(16).padStart(2, '0')
  }
  return `#${ch(0)}${ch(1)}${ch(2)}`
}

export const RAMP_STEPS = [50, 100, 200, 300, 400, 500, 600, 700, 800, 900, 950] as const
export const RETINTED_PALETTES = ['blue', 'indigo', 'purple', 'violet', 'sky', 'teal', 'cyan'] as const

/** The ramp from the primary colour P and the dark colour D (derived from P when absent). */
export function brandRamp(primary: string, primaryDark?: string): Record<(typeof RAMP_STEPS)[number], string> {
  const P = primary
  const D = primaryDark || mixColour(P, '#000000', 0.28)
  return {
    50: mixColour(P, '#ffffff', 0.92),
    100: mixColour(P, '#ffffff', 0.86),
    200: mixColour(P, '#ffffff', 0.72),
    300: mixColour(P, '#ffffff', 0.55),
    400: mixColour(P, '#ffffff', 0.32),
    500: P,
    600: P,
    700: D,
    800: mixColour(D, '#000000', 0.12),
    900: mixColour(D, '#000000', 0.24),
    950: mixColour(D, '#000000', 0.38),
  }
}

/** Every custom property of the branding, in the order they are set. */
export function brandVariables(colors: TenantConfig['brand']['colors']): [string, string][] {
  const P = colors.primary
  const D = colors.primaryDark || mixColour(P, '#000000', 0.28)
  const vars: [string, string][] = [
    ['--brand-primary', P],
    ['--brand-primary-dark', D],
    ['--brand-secondary', colors.secondary],
    ['--brand-accent', colors.accent],
    ['--brand-surface', colors.surface],
    ['--brand-ink', colors.ink || '#0f172a'],
    ['--brand-on-primary', '#ffffff'],
    ['--primary', P],
    ['--primary-foreground', '#ffffff'],
    ['--ring', P],
    ['--sidebar-primary', P],
    ['--sidebar-primary-foreground', '#ffffff'],
    ['--sidebar-ring', P],
    ['--chart-1', P],
  ]
  const ramp = brandRamp(P, D)
  for (const step of RAMP_STEPS) {
    vars.push([`--brand-${step}`, ramp[step]])
    for (const name of RETINTED_PALETTES) vars.push([`--color-${name}-${step}`, ramp[step]])
  }
  return vars
}

/** Sets the variables on the document element, the theme colour and the title. */
export function applyBranding(doc: Document | undefined, config: TenantConfig): void {
  if (!doc) return
  const style = doc.documentElement.style
  for (const [name, value] of brandVariables(config.brand.colors)) style.setProperty(name, value)
  let meta = doc.querySelector<HTMLMetaElement>('meta[name="theme-color"]')
  if (!meta) {
    meta = doc.createElement('meta')
    meta.name = 'theme-color'
    doc.head.appendChild(meta)
  }
  meta.content = config.app.themeColor
  doc.title = config.app.name
}
