// Pages draw their controls with the kit and take colours from the theme:
// outside the kit no component draws a raw button, input, select or text
// area, reads a brand variable, or writes a colour of its own; dates and
// times are entered with DateTimeInput, spinners come from the kit (Spinner,
// a busy Button), a choice among a few is a ToggleGroup, not buttons that
// swap their looks, page numbers come from the kit's Pager, and a button
// floating over the page is the kit's FloatingButton (which leaves room for
// itself at the end of the page). Colours come from the kit's tokens and
// variants, never from the style sheet's own palette, in a template or in the
// tables of a module. Every page and module of every area is checked, so a
// new one cannot start its own look.
import { describe, expect, it } from 'vitest'
import { readFileSync, readdirSync } from 'node:fs'
import { join, relative, sep } from 'node:path'
import { fileURLToPath } from 'node:url'

const WEB = fileURLToPath(new URL('../..', import.meta.url))
const KIT = fileURLToPath(new URL('.', import.meta.url))

/**
 * Files that may break a rule, each with its reason. An entry must name a
 * rule the file really breaks; one that no longer does is an error.
 */
const EXCEPTIONS: Record<string, { rule: Rule; why: string }[]> = {}

type Rule = 'raw control' | 'brand variable' | 'raw colour' | 'palette colour' | 'date input' | 'own spinner' | 'own toggle' | 'own pager' | 'own floating button'

const PALETTES = 'slate|gray|zinc|neutral|stone|red|orange|amber|yellow|lime|green|emerald|teal|cyan|sky|blue|indigo|violet|purple|fuchsia|pink|rose'
const COLOURED = 'text|bg|border|border-[trblxyse]|ring|ring-offset|outline|divide|from|via|to|fill|stroke|shadow|decoration|accent|caret|placeholder'
/** A class of the style sheet's own palette, with any variants before it: `text-red-600`, `hover:bg-green-700/40`. */
const PALETTE_CLASS = new RegExp(`(?<![\\w-])(?:[\\w-]+:)*(?:${COLOURED})-(?:${PALETTES})-\\d{2,3}(?:/\\d+)?(?![\\w-])`, 'g')

/** The colours a module (not a component) writes out in its own tables. */
function moduleViolations(source: string): [Rule, string][] {
  const text = source.replace(/\/\*[\s\S]*?\*\/|\/\/.*$/gm, '')
  return [...text.matchAll(PALETTE_CLASS)].map((m): [Rule, string] => ['palette colour', m[0]])
}

/** The rules a component's source breaks, each with the text that breaks it. */
function pageViolations(source: string): [Rule, string][] {
  const text = source.replace(/<!--[\s\S]*?-->/g, '')
  const found: [Rule, string][] = []
  for (const m of text.matchAll(/<(button|input|select|textarea)(?=[\s/>])/g)) found.push(['raw control', m[0]])
  for (const m of text.matchAll(/var\(\s*--brand[\w-]*/g)) found.push(['brand variable', m[0]])
  // A colour written out: in an arbitrary class value, a style or a style block.
  for (const m of text.matchAll(/(?:\[|:\s*|,\s*|_)#[0-9a-fA-F]{3,8}\b|(?<![a-zA-Z0-9-])(?:rgba?|hsla?|oklch)\([^)]*\)/g)) found.push(['raw colour', m[0]])
  for (const m of text.matchAll(PALETTE_CLASS)) found.push(['palette colour', m[0]])
  for (const m of text.matchAll(/<Input\b[^>]*\stype="(?:date|time|datetime-local)"/g)) found.push(['date input', m[0]])
  // the type bound to the page's data, where that data holds a date or a time
  if (/\btype\s*:\s*['"](?:date|time|datetime-local)['"]/.test(text)) {
    for (const m of text.matchAll(/<Input\b[^>]*\s(?::|v-bind:)type="[^"]*"/g)) found.push(['date input', m[0]])
  }
  for (const m of text.matchAll(/\banimate-spin\b/g)) found.push(['own spinner', m[0]])
  // a button that looks chosen or not by a condition of the page's
  for (const m of text.matchAll(/:variant="[^"]*\?\s*(?:'(?:default|secondary)'\s*:\s*'(?:outline|ghost)'|'(?:outline|ghost)'\s*:\s*'(?:default|secondary)')/g)) found.push(['own toggle', m[0]])
  // a pager's First or Last drawn by hand rather than the kit's Pager
  for (const m of text.matchAll(/<Button\b(?:[^>"]|"[^"]*")*>\s*(?:<(?!\/Button)(?:[^>"]|"[^"]*")*>\s*)*(?:First|Last)\s*</g)) found.push(['own pager', m[0]])
  // a button pinned over the page by hand, which leaves the end of a list under it
  for (const m of text.matchAll(/<Button\b(?:[^>"]|"[^"]*")*\bclass="[^"]*\bfixed\b[^"]*"/g)) found.push(['own floating button', m[0]])
  return found
}

/** The components and modules outside the kit; tests may name any class they check. */
function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name)
    if (e.isDirectory()) return path + sep === KIT || e.name === 'node_modules' ? [] : sourceFiles(path)
    return e.name.endsWith('.vue') || (e.name.endsWith('.ts') && !e.name.endsWith('.test.ts') && !e.name.endsWith('.d.ts')) ? [path] : []
  })
}

const violations = (name: string, source: string) => (name.endsWith('.vue') ? pageViolations(source) : moduleViolations(source))

describe('pages use the kit and the theme', () => {
  it.each<[string, string, Rule[]]>([
    ['a raw button', '<button type="button" class="px-2">Go</button>', ['raw control']],
    ['raw inputs of every kind', '<input v-model="a" /><select id="s"></select>\n<textarea\n  rows="3" />', ['raw control', 'raw control', 'raw control']],
    ['a brand variable in a class and in a style', '<p class="text-[var(--brand-ink)]" :style="{ color: \'var(--brand-accent)\' }" />', ['brand variable', 'brand variable']],
    ['colours written out', '<div class="bg-[#061a3a] shadow-[0_0_4px_#fff]" style="color: #333" /><i class="shadow-[0_1px_rgba(6,26,58,0.2)]" />', ['raw colour', 'raw colour', 'raw colour', 'raw colour']],
    ['palette colours in a template', '<p class="text-sm text-red-600" :class="ok ? \'bg-green-100 text-green-800\' : \'hover:bg-slate-800/40\'" /><i class="border-t-amber-300" />', ['palette colour', 'palette colour', 'palette colour', 'palette colour', 'palette colour']],
    ['a date or a time typed into a plain input', '<Input id="from"\n  v-model="from" type="date" class="w-44" /><Input type="text" /><Input v-model="at" type="time" /><Input :model-value="since" type="datetime-local" />', ['date input', 'date input', 'date input']],
    ['a date typed into a plain input whose type comes from the page\'s data', `<script setup lang="ts">\nconst FIELDS = [{ key: 'name', type: 'text' }, { key: 'born', type: 'date' }]\n</script>\n<template><Input v-for="f in FIELDS" :key="f.key" :type="f.type" /><Input v-bind:type="other" /></template>`, ['date input', 'date input']],
    ['spinners drawn by hand', '<Loader2 v-if="busy" class="animate-spin" /><RefreshCw :class="loading && \'animate-spin\'" />', ['own spinner', 'own spinner']],
    ['buttons that swap their looks', `<Button :variant="tab === 'a' ? 'default' : 'outline'" /><Button :variant="v === view ? 'secondary' : 'ghost'" />`, ['own toggle', 'own toggle']],
    ['buttons that swap their looks the other way round', `<Button :variant="paid ? 'outline' : 'default'" /><Button :variant="open ? 'ghost' : 'secondary'" />`, ['own toggle', 'own toggle']],
    ['page numbers drawn by hand', '<template v-for="b in buttons"><Button :variant="b === page ? \'default\' : \'outline\'" @click="go(b)">{{ b }}</Button></template>', ['own toggle']],
    ['First and Last drawn by hand', '<Button :disabled="page <= 1" @click="go(1)"> First </Button><Button :disabled="page >= pages" @click="go(pages)"><span class="hidden sm:inline">Last</span></Button>', ['own pager', 'own pager']],
    ['a button pinned over the page by hand', '<Button size="icon-lg" class="fixed right-6 bottom-6 rounded-full" @click="add()"><Plus /></Button>', ['own floating button']],
    ['kit parts, theme classes, links and comments', '<Button variant="ghost" href="#details" class="bg-primary text-brand-900" /><!-- <button> --><Input /><ButtonGroup /><DateTimeInput mode="day" /><Spinner /><Button :busy="saving" /><Button :variant="danger ? \'destructive\' : \'default\'" /><Button @click="first()">First name</Button><Pager :page="1" :pages="3" /><FloatingButton aria-label="Add" /><Button class="w-full" /><Input :type="shown ? \'text\' : \'password\'" /><Badge class="text-muted-foreground bg-emerald" /><p class="text-2xl text-red" />', []],
  ])('finds %s', (_name, source, rules) => {
    expect(pageViolations(source).map(([rule]) => rule)).toEqual(rules)
  })

  it.each<[string, string, string[]]>([
    ['a table of badge colours', "const CLASSES = { paid: 'bg-green-100 text-green-800', owing: 'dark:text-orange-300' }", ['bg-green-100', 'text-green-800', 'dark:text-orange-300']],
    ['a style of a notice', "export const STYLE = { button: 'bg-red-600 hover:bg-red-700 focus-visible:ring-red-500/40' }", ['bg-red-600', 'hover:bg-red-700', 'focus-visible:ring-red-500/40']],
    ['kit tokens, names of colours and comments', "// once 'bg-red-100'\nconst tone = { paid: 'success', owing: 'caution' }; const hue = 'orange'; const c = 'text-destructive bg-muted'", []],
  ])('finds palette colours in %s', (_name, source, texts) => {
    expect(moduleViolations(source)).toEqual(texts.map((t) => ['palette colour', t]))
  })

  it('no page or module outside the kit breaks a rule, except as listed', () => {
    const files = sourceFiles(WEB)
    expect(files.length).toBeGreaterThan(20)
    const broken: string[] = []
    for (const file of files) {
      const name = relative(WEB, file).split(sep).join('/')
      const allowed = new Set((EXCEPTIONS[name] ?? []).map((e) => e.rule))
      const found = violations(name, readFileSync(file, 'utf8'))
      for (const [rule, text] of found) if (!allowed.has(rule)) broken.push(`${name}: ${rule} ${JSON.stringify(text)}`)
      for (const rule of allowed) if (!found.some(([r]) => r === rule)) broken.push(`${name}: listed for ${rule} but no longer breaks it`)
    }
    expect(broken).toEqual([])
  })
})
