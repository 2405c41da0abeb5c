// Pages draw their controls with the kit and take colours from the theme:
// outside the kit no component draws a raw button, input, select or text
// area, reads a brand variable, or writes a colour of its own; dates and
// times are entered with DateTimeInput, spinners come from the kit (Spinner,
// a busy Button), a choice among a few is a ToggleGroup, not buttons that
// swap their looks, page numbers come from the kit's Pager, and a button
// floating over the page is the kit's FloatingButton (which leaves room for
// itself at the end of the page). Every page
// of every area is checked, so a new one cannot start its own look.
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

type Rule = 'raw control' | 'brand variable' | 'raw colour' | 'date input' | 'own spinner' | 'own toggle' | 'own pager' | 'own floating button'

/** The rules a component's source breaks, each with the text that breaks it. */
function pageViolations(source: string): [Rule, string][] {
  const text = source.replace(/<!--[\s\S]*?-->/g, '')
  const found: [Rule, string][] = []
  for (const m of text.matchAll(/<(button|input|select|textarea)(?=[\s/>])/g)) found.push(['raw control', m[0]])
  for (const m of text.matchAll(/var\(\s*--brand[\w-]*/g)) found.push(['brand variable', m[0]])
  // A colour written out: in an arbitrary class value, a style or a style block.
  for (const m of text.matchAll(/(?:\[|:\s*|,\s*|_)#[0-9a-fA-F]{3,8}\b|(?<![a-zA-Z0-9-])(?:rgba?|hsla?|oklch)\([^)]*\)/g)) found.push(['raw colour', m[0]])
  for (const m of text.matchAll(/<Input\b[^>]*\stype="(?:date|time|datetime-local)"/g)) found.push(['date input', m[0]])
  for (const m of text.matchAll(/\banimate-spin\b/g)) found.push(['own spinner', m[0]])
  // a button that looks chosen or not by a condition of the page's
  for (const m of text.matchAll(/:variant="[^"]*\?\s*'(?:default|secondary)'\s*:\s*'(?:outline|ghost)'/g)) found.push(['own toggle', m[0]])
  // a pager's First or Last drawn by hand rather than the kit's Pager
  for (const m of text.matchAll(/<Button\b(?:[^>"]|"[^"]*")*>\s*(?:<(?!\/Button)(?:[^>"]|"[^"]*")*>\s*)*(?:First|Last)\s*</g)) found.push(['own pager', m[0]])
  // a button pinned over the page by hand, which leaves the end of a list under it
  for (const m of text.matchAll(/<Button\b(?:[^>"]|"[^"]*")*\bclass="[^"]*\bfixed\b[^"]*"/g)) found.push(['own floating button', m[0]])
  return found
}

function vueFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name)
    if (e.isDirectory()) return path + sep === KIT || e.name === 'node_modules' ? [] : vueFiles(path)
    return e.name.endsWith('.vue') ? [path] : []
  })
}

describe('pages use the kit and the theme', () => {
  it.each<[string, string, Rule[]]>([
    ['a raw button', '<button type="button" class="px-2">Go</button>', ['raw control']],
    ['raw inputs of every kind', '<input v-model="a" /><select id="s"></select>\n<textarea\n  rows="3" />', ['raw control', 'raw control', 'raw control']],
    ['a brand variable in a class and in a style', '<p class="text-[var(--brand-ink)]" :style="{ color: \'var(--brand-accent)\' }" />', ['brand variable', 'brand variable']],
    ['colours written out', '<div class="bg-[#061a3a] shadow-[0_0_4px_#fff]" style="color: #333" /><i class="shadow-[0_1px_rgba(6,26,58,0.2)]" />', ['raw colour', 'raw colour', 'raw colour', 'raw colour']],
    ['a date or a time typed into a plain input', '<Input id="from"\n  v-model="from" type="date" class="w-44" /><Input type="text" /><Input v-model="at" type="time" /><Input :model-value="since" type="datetime-local" />', ['date input', 'date input', 'date input']],
    ['spinners drawn by hand', '<Loader2 v-if="busy" class="animate-spin" /><RefreshCw :class="loading && \'animate-spin\'" />', ['own spinner', 'own spinner']],
    ['buttons that swap their looks', `<Button :variant="tab === 'a' ? 'default' : 'outline'" /><Button :variant="v === view ? 'secondary' : 'ghost'" />`, ['own toggle', 'own toggle']],
    ['page numbers drawn by hand', '<template v-for="b in buttons"><Button :variant="b === page ? \'default\' : \'outline\'" @click="go(b)">{{ b }}</Button></template>', ['own toggle']],
    ['First and Last drawn by hand', '<Button :disabled="page <= 1" @click="go(1)"> First </Button><Button :disabled="page >= pages" @click="go(pages)"><span class="hidden sm:inline">Last</span></Button>', ['own pager', 'own pager']],
    ['a button pinned over the page by hand', '<Button size="icon-lg" class="fixed right-6 bottom-6 rounded-full" @click="add()"><Plus /></Button>', ['own floating button']],
    ['kit parts, theme classes, links and comments', '<Button variant="ghost" href="#details" class="bg-primary text-brand-900" /><!-- <button> --><Input /><ButtonGroup /><DateTimeInput mode="day" /><Spinner /><Button :busy="saving" /><Button :variant="danger ? \'destructive\' : \'default\'" /><Button @click="first()">First name</Button><Pager :page="1" :pages="3" /><FloatingButton aria-label="Add" /><Button class="w-full" />', []],
  ])('finds %s', (_name, source, rules) => {
    expect(pageViolations(source).map(([rule]) => rule)).toEqual(rules)
  })

  it('no page outside the kit breaks a rule, except as listed', () => {
    const files = vueFiles(WEB)
    expect(files.length).toBeGreaterThan(20)
    const broken: string[] = []
    for (const file of files) {
      const name = relative(WEB, file).split(sep).join('/')
      const allowed = new Set((EXCEPTIONS[name] ?? []).map((e) => e.rule))
      const found = pageViolations(readFileSync(file, 'utf8'))
      for (const [rule, text] of found) if (!allowed.has(rule)) broken.push(`${name}: ${rule} ${JSON.stringify(text)}`)
      for (const rule of allowed) if (!found.some(([r]) => r === rule)) broken.push(`${name}: listed for ${rule} but no longer breaks it`)
    }
    expect(broken).toEqual([])
  })
})
