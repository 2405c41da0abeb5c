// Voice ordering's grammar and matching: a spoken sentence becomes one
// till command, and the item or name it mentions is matched to a product or
// a customer of the shop, forgiving the recogniser's spelling.

export type VoiceAction = 'add' | 'remove' | 'clear' | 'total' | 'checkout' | 'cancel' | 'customer'

export interface VoiceCommand {
  action: VoiceAction
  quantity?: number
  item?: string
  customerName?: string
}

const NUMBER_WORDS: Record<string, number> = {
  to: 2, too: 2, two: 2, three: 3, four: 4, five: 5, six: 6, seven: 7, eight: 8, nine: 9, ten: 10, twenty: 20, hundred: 100, thousand: 1000,
}
const QTY = `(\\d+(?:\\.\\d+)?|${Object.keys(NUMBER_WORDS).join('|')})`
const UNIT = / (?:grams?|grumps?|bottles?|cans?|pieces?|units?)$/
const ARTICLE = /^(?:of|the|a|an) /

function quantityOf(text: string): number {
  if (Object.hasOwn(NUMBER_WORDS, text)) return NUMBER_WORDS[text]
  const n = Number(text)
  return Number.isFinite(n) ? n : 1
}

/**
 * Lower case, sentence marks as spaces, single spaces. A decimal point and
 * a thousands comma inside a number are kept as the number's, so that
 * "add 1.5 rice" adds 1.5 rice rather than 1 of "5 rice".
 */
export function normalise(text: string): string {
  return text
    .toLowerCase()
    .trim()
    .replace(/(\d),(?=\d{3}(?!\d))/g, '$1')
    .replace(/(?<!\d)\.|\.(?!\d)|[,!?;:]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim()
}

const item = (text: string, article: boolean): string => (article ? text.replace(ARTICLE, '') : text).replace(UNIT, '')

type Rule = [RegExp, (m: RegExpExecArray) => VoiceCommand]

// Tried in order; the first that matches the whole text wins.
const RULES: Rule[] = [
  [/^(?:clear|empty|reset)(?: (?:cart|all))?$/, () => ({ action: 'clear' })],
  [/^(?:total|show total|what's the total)$/, () => ({ action: 'total' })],
  [/^(?:checkout|pay|payment|finish)$/, () => ({ action: 'checkout' })],
  [/^(?:cancel|stop|back)$/, () => ({ action: 'cancel' })],
  [/^(?:cash|walk[ -]?in)(?: ?customer)?$/, () => ({ action: 'customer', customerName: 'cash' })],
  [/^(?:select customer|customer) (.+)$/, (m) => ({ action: 'customer', customerName: m[1] })],
  [new RegExp(`^(?:(?:add|plus|at) )?${QTY} (.+)$`), (m) => ({ action: 'add', quantity: quantityOf(m[1]), item: item(m[2], true) })],
  [/^(?:add|plus|at) (.+)$/, (m) => ({ action: 'add', quantity: 1, item: item(m[1], true) })],
  // Number words count here as well: "remove two breads" removes 2.
  [new RegExp(`^(?:remove|minus|delete) ${QTY} (.+)$`), (m) => ({ action: 'remove', quantity: quantityOf(m[1]), item: item(m[2], false) })],
  [/^(?:remove|minus|delete) (.+)$/, (m) => ({ action: 'remove', quantity: 1, item: item(m[1], false) })],
]

/** The command a sentence says, or null when it says none. */
export function parseCommand(text: string): VoiceCommand | null {
  const t = normalise(text)
  for (const [pattern, build] of RULES) {
    const m = pattern.exec(t)
    if (m) return build(m)
  }
  return null
}

/** Insertions, deletions and substitutions, each costing 1. */
export function levenshtein(a: string, b: string): number {
  const x = [...a]
  const y = [...b]
  let prev = Array.from({ length: y.length + 1 }, (_, j) => j)
  for (let i = 1; i <= x.length; i++) {
    const row = [i]
    for (let j = 1; j <= y.length; j++) row[j] = Math.min(prev[j] + 1, row[j - 1] + 1, prev[j - 1] + (x[i - 1] === y[j - 1] ? 0 : 1))
    prev = row
  }
  return prev[y.length]
}

export interface NamedProduct {
  id: number
  name: string
  enabled?: boolean
}

export interface NamedCustomer {
  id: number
  name: string
  phone?: string
}

const wordsOf = (text: string) => text.split(/\s+/).filter((w) => w !== '')
const byId = <T extends { id: number }>(list: Iterable<T>) => [...list].sort((a, b) => a.id - b.id)

/** The product a spoken item names: exact, contained, containing, a shared word, the first three letters, then the closest spelling. */
export function fuzzySearchProduct<P extends NamedProduct>(text: string, products: Iterable<P>): P | null {
  const q = text.toLowerCase().trim()
  if (q === '') return null
  const list = byId(products).filter((p) => p.enabled !== false)
  const named = list.map((p) => ({ p, name: p.name.toLowerCase() }))
  const qWords = wordsOf(q)
  const steps: ((n: { name: string }) => boolean)[] = [
    (n) => n.name === q,
    (n) => n.name.includes(q),
    (n) => n.name !== '' && q.includes(n.name),
    (n) => wordsOf(n.name).some((w) => qWords.some((v) => v.includes(w) || w.includes(v) || w.startsWith(v) || v.startsWith(w))),
    (n) => {
      const head = (s: string) => [...s.replace(/ /g, '')].slice(0, 3).join('')
      return head(n.name) !== '' && head(n.name) === head(q)
    },
  ]
  for (const step of steps) {
    const found = named.find(step)
    if (found) return found.p
  }
  let best: P | null = null
  let bestScore = 0.5
  for (const n of named) {
    const longest = Math.max([...q].length, [...n.name].length)
    const score = longest === 0 ? 0 : 1 - levenshtein(q, n.name) / longest
    if (score > bestScore) {
      best = n.p
      bestScore = score
    }
  }
  return best
}

/** The customer a spoken name or phone fragment names. */
export function fuzzySearchCustomer<C extends NamedCustomer>(text: string, customers: Iterable<C>): C | null {
  const q = text.toLowerCase().trim()
  if (q === '') return null
  const named = byId(customers).map((c) => ({ c, name: c.name.toLowerCase() }))
  const qWords = wordsOf(q)
  const steps: ((n: { c: C; name: string }) => boolean)[] = [
    (n) => n.name === q || (n.c.phone ?? '').includes(q),
    (n) => n.name.includes(q) || (n.name !== '' && q.includes(n.name)),
    (n) => wordsOf(n.name).some((w) => qWords.some((v) => v.includes(w) || w.includes(v))),
  ]
  for (const step of steps) {
    const found = named.find(step)
    if (found) return found.c
  }
  return null
}
