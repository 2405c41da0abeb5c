// The kit's colour tokens follow the business's branding: with only the
// brand variables of a business set, the theme's tokens resolve to that
// business's colours, and agree with every token the branding also sets.
import { describe, expect, it } from 'vitest'
import { readFileSync } from 'node:fs'
import { brandRamp, brandVariables, mixColour } from '../boot/branding'
import type { TenantConfig } from '../boot/tenant'

const css = readFileSync(new URL('./theme.css', import.meta.url), 'utf8')

/** The custom properties of the theme's `:root` rule. */
function rootDeclarations(text: string): Map<string, string> {
  const body = /:root\s*\{([^}]*)\}/.exec(text.replace(/\/\*[\s\S]*?\*\//g, ''))?.[1] ?? ''
  const out = new Map<string, string>()
  for (const m of body.matchAll(/(--[\w-]+)\s*:\s*([^;]+);/g)) out.set(m[1], m[2].trim())
  return out
}

/**
 * A token's colour as the browser would compute it on the document element:
 * the document's own (inline) values first, then the theme's; var() and
 * srgb colour mixes are worked out with the branding's own mixing.
 */
function resolver(theme: Map<string, string>, inline: Map<string, string>) {
  const value = (name: string, seen: string[] = []): string => {
    if (seen.includes(name)) throw new Error(`cycle through ${[...seen, name].join(' → ')}`)
    const text = inline.get(name) ?? theme.get(name)
    if (text === undefined) throw new Error(`${name} is not defined`)
    return evaluate(text, [...seen, name])
  }
  const evaluate = (text: string, seen: string[]): string => {
    const v = /^var\((--[\w-]+)\)$/.exec(text)
    if (v) return value(v[1], seen)
    const mix = /^color-mix\(in srgb,\s*(.+?),\s*(#[0-9a-f]{6}) (\d+)%\)$/i.exec(text)
    if (mix) return mixColour(evaluate(mix[1], seen), mix[2], Number(mix[3]) / 100)
    return text
  }
  return value
}

type Colours = TenantConfig['brand']['colors']
const BUSINESSES: [string, Colours][] = [
  ['the demo suite', { primary: '#061a3a', primaryDark: '#031027', secondary: '#f5a623', accent: '#5b8def', surface: '#f4f7fc', ink: '#061a3a' }],
  ['a green business without a dark colour or ink', { primary: '#1f7a3a', secondary: '#e0b000', accent: '#2e9e5b', surface: '#f3faf5' }],
]

describe('kit theme', () => {
  const theme = rootDeclarations(css)

  it.each(BUSINESSES)('the tokens of %s come from its brand variables alone', (_name, colours) => {
    const all = brandVariables(colours)
    const brandOnly = new Map(all.filter(([n]) => n.startsWith('--brand-')))
    const token = resolver(theme, brandOnly)
    const ramp = brandRamp(colours.primary, colours.primaryDark)
    const ink = colours.ink || '#0f172a'
    expect({
      primary: token('--primary'),
      primaryForeground: token('--primary-foreground'),
      ring: token('--ring'),
      foreground: token('--foreground'),
      cardForeground: token('--card-foreground'),
      accent: token('--accent'),
      surface: token('--surface'),
      highlight: token('--highlight'),
      link: token('--link'),
      sidebarPrimary: token('--sidebar-primary'),
    }).toEqual({
      primary: colours.primary,
      primaryForeground: '#ffffff',
      ring: colours.primary,
      foreground: ink,
      cardForeground: ink,
      accent: ramp[50],
      surface: colours.surface,
      highlight: colours.secondary,
      link: colours.accent,
      sidebarPrimary: colours.primary,
    })
    // Whatever the branding sets directly, the theme derives the same.
    for (const [name, set] of all) if (theme.has(name) && !name.startsWith('--brand-')) expect(token(name), name).toBe(set)
  })

  it('without a branding, the tokens and the ramp come from the theme’s own brand colours', () => {
    const token = resolver(theme, new Map())
    const primary = token('--brand-primary')
    expect(primary).toBe('#0b2a5b')
    expect(token('--primary')).toBe(primary)
    const ramp = brandRamp(primary)
    for (const [step, colour] of Object.entries(ramp)) expect(token(`--brand-${step}`), `step ${step}`).toBe(colour)
  })

  it('maps every brand-dependent token to a kit colour class', () => {
    for (const name of ['primary', 'primary-foreground', 'ring', 'foreground', 'accent', 'surface', 'highlight', 'link', 'sidebar-primary']) {
      expect(css).toContain(`--color-${name}: var(--${name});`)
    }
    for (const step of Object.keys(brandRamp('#000000'))) expect(css).toContain(`--color-brand-${step}: var(--brand-${step});`)
  })
})
