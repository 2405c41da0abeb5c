// The import graph of the web client and the stand-in, read from the sources
// with the TypeScript parser (and Vue's for the <script> blocks of single-file
// components), for the checks that keep test support out of the product, the
// foundation off the areas, each area off the others' internals, and the
// modules free of import circles.
import { readdirSync, readFileSync, statSync } from 'node:fs'
import { dirname, join, relative, resolve, sep } from 'node:path'
import ts from 'typescript'
import { parse as parseVue } from 'vue/compiler-sfc'

export interface ImportRef {
  /** The module text as written. */
  specifier: string
  /** Erased when compiled: `import type`, `export type`, or every named binding marked `type`. */
  typeOnly: boolean
  /** 1-based line in the file (in a .vue file, of the whole file). */
  line: number
}

export interface ImportEdge extends ImportRef {
  /** Importing file, relative to the root, with forward slashes. */
  from: string
  /** Imported file relative to the root, as the path reads (it may not exist); null for a package. */
  to: string | null
}

/** Folders whose files are test support; nothing of the product may import from them. */
export const TESTING_DIRS = ['web/testing', 'peer/testing']

const SOURCE = /\.(ts|vue)$/
const SKIP_DIRS = new Set(['node_modules', 'public', 'dist', 'build'])

const underAny = (rel: string, dirs: readonly string[]) => dirs.some((d) => rel === d || rel.startsWith(`${d}/`))

const slash = (p: string) => p.split(sep).join('/')

/** Every .ts and .vue file under the given folders of root, relative to root. */
export function sourceFiles(root: string, dirs: readonly string[]): string[] {
  const out: string[] = []
  const walk = (abs: string) => {
    let entries
    try {
      entries = readdirSync(abs, { withFileTypes: true })
    } catch {
      return // a folder that does not exist (yet) has no files
    }
    for (const e of entries) {
      if (e.isDirectory()) {
        if (!SKIP_DIRS.has(e.name) && !e.name.startsWith('.')) walk(join(abs, e.name))
      } else if (SOURCE.test(e.name) && !e.name.endsWith('.d.ts')) out.push(slash(relative(root, join(abs, e.name))))
    }
  }
  for (const d of dirs) walk(join(root, d))
  return out.sort()
}

export const isTestFile = (rel: string) => /\.test\.ts$/.test(rel)
export const isUnderTestingDir = (rel: string) => underAny(rel, TESTING_DIRS)

/** A module of the product: a source file of web/ or peer/ that is not a test and not under web/testing/ or peer/testing/. */
export function isProductionModule(rel: string): boolean {
  return /^(web|peer)\//.test(rel) && SOURCE.test(rel) && !isTestFile(rel) && !isUnderTestingDir(rel)
}

function lineOf(sf: ts.SourceFile, pos: number, offset: number): number {
  return sf.getLineAndCharacterOfPosition(pos).line + 1 + offset
}

function namedBindingsAllType(bindings: ts.NamedImportBindings | ts.NamedExportBindings | undefined): boolean {
  if (!bindings || !('elements' in bindings)) return false
  return bindings.elements.length > 0 && bindings.elements.every((el) => el.isTypeOnly)
}

/** The imports of one script: static imports, re-exports, dynamic import(), import-equals and import types. */
export function scriptImports(code: string, fileName = 'x.ts', lineOffset = 0): ImportRef[] {
  const sf = ts.createSourceFile(fileName, code, ts.ScriptTarget.Latest, true, ts.ScriptKind.TS)
  const out: ImportRef[] = []
  const add = (lit: ts.Node | undefined, typeOnly: boolean, at: ts.Node) => {
    if (lit && ts.isStringLiteralLike(lit)) out.push({ specifier: lit.text, typeOnly, line: lineOf(sf, at.getStart(sf), lineOffset) })
  }
  const visit = (node: ts.Node): void => {
    if (ts.isImportDeclaration(node)) {
      const clause = node.importClause
      const typeOnly = !!clause && (clause.isTypeOnly || (!clause.name && namedBindingsAllType(clause.namedBindings)))
      add(node.moduleSpecifier, typeOnly, node)
    } else if (ts.isExportDeclaration(node)) {
      if (node.moduleSpecifier) add(node.moduleSpecifier, node.isTypeOnly || namedBindingsAllType(node.exportClause), node)
    } else if (ts.isImportEqualsDeclaration(node)) {
      if (ts.isExternalModuleReference(node.moduleReference)) add(node.moduleReference.expression, node.isTypeOnly, node)
    } else if (ts.isCallExpression(node) && node.expression.kind === ts.SyntaxKind.ImportKeyword) {
      add(node.arguments[0], false, node)
    } else if (ts.isImportTypeNode(node)) {
      const arg = node.argument
      if (ts.isLiteralTypeNode(arg)) add(arg.literal, true, node)
    }
    ts.forEachChild(node, visit)
  }
  visit(sf)
  return out
}

/** The imports of a .ts file, or of every <script> block of a .vue file. */
export function fileImports(rel: string, text: string): ImportRef[] {
  if (!rel.endsWith('.vue')) return scriptImports(text, rel)
  const { descriptor } = parseVue(text, { filename: rel })
  const out: ImportRef[] = []
  for (const block of [descriptor.script, descriptor.scriptSetup]) {
    if (block) out.push(...scriptImports(block.content, rel, block.loc.start.line - 1))
  }
  return out
}

/**
 * Where a specifier points, relative to root, as a path (not checked for
 * existence, so that an import of a folder that is still to come counts);
 * a file that exists with one of the extensions the bundler tries is
 * preferred. Packages (bare names, node:) give null.
 */
export function resolveSpecifier(root: string, from: string, specifier: string): string | null {
  let base: string
  if (specifier.startsWith('./') || specifier.startsWith('../')) base = resolve(root, dirname(from), specifier)
  else if (specifier.startsWith('@/')) base = resolve(root, 'web', specifier.slice(2))
  else return null
  const stem = base.replace(/\.js$/, '')
  for (const candidate of [base, `${stem}.ts`, `${base}.vue`, join(base, 'index.ts')]) {
    if (SOURCE.test(candidate) && isFile(candidate)) return slash(relative(root, candidate))
  }
  return slash(relative(root, base))
}

function isFile(abs: string): boolean {
  try {
    return statSync(abs).isFile()
  } catch {
    return false
  }
}

/** Every import edge of the source files under the given folders. */
export function importEdges(root: string, dirs: readonly string[]): ImportEdge[] {
  const edges: ImportEdge[] = []
  for (const from of sourceFiles(root, dirs)) {
    const text = readFileSync(join(root, from), 'utf8')
    for (const ref of fileImports(from, text)) edges.push({ ...ref, from, to: resolveSpecifier(root, from, ref.specifier) })
  }
  return edges
}

/**
 * Imports by production modules of web/ and peer/ from test support. Type-only
 * imports count too: a product type that depends on a test double's is as
 * wrong as a call into it.
 */
export function forbiddenImports(root: string): ImportEdge[] {
  return importEdges(root, ['web', 'peer']).filter(
    (e) => isProductionModule(e.from) && e.to !== null && underAny(e.to, TESTING_DIRS),
  )
}

/** Folders of web/ that are not areas: the foundation, test support, static files and development aids. */
const NOT_AREAS = new Set(['foundation', 'testing', 'public', 'dev'])

/** A file of an area of the web client, or the entry's registration of the areas (web/areas.ts). */
export function isAreaFile(rel: string): boolean {
  return rel === 'web/areas.ts' || areaOf(rel) !== null
}

/**
 * Imports of an area by production modules under web/foundation/: the
 * foundation reads the areas' registry and never an area itself. Type-only
 * and dynamic imports count too.
 */
export function foundationAreaImports(root: string): ImportEdge[] {
  return importEdges(root, ['web/foundation']).filter((e) => isProductionModule(e.from) && e.to !== null && isAreaFile(e.to))
}

/**
 * The area of the web client a file belongs to (the folder under web/), or
 * null for the foundation, test support, static files, development aids and
 * the entry's own files beside the areas (web/areas.ts registers them all).
 */
export function areaOf(rel: string): string | null {
  const m = /^web\/([^/]+)\//.exec(rel)
  return m !== null && !NOT_AREAS.has(m[1]!) ? m[1]! : null
}

/**
 * The files through which other areas reach an area: its index (the records,
 * stores and parts it offers them) and its manifest (its routes, and the
 * route builders of its pages that other areas mount; light, since the entry
 * loads every manifest).
 */
export const areaEntrances = (area: string): string[] => [`web/${area}/index.ts`, `web/${area}/area.ts`]

/**
 * Imports by a production module of one area of a file of another area other
 * than that area's index or manifest. Type-only and dynamic imports count
 * too: a type taken from another area's internals ties the two as surely as
 * a call does.
 */
export function crossAreaImports(root: string): ImportEdge[] {
  return importEdges(root, ['web']).filter((e) => {
    if (!isProductionModule(e.from) || e.to === null) return false
    const from = areaOf(e.from)
    const to = areaOf(e.to)
    return from !== null && to !== null && from !== to && !areaEntrances(to).includes(e.to)
  })
}

/**
 * Circles of imports among the files under the given folders, each as the
 * files of one strongly connected part (sorted), a file that imports itself
 * included. Type-only imports are left out: they are erased when compiled,
 * so they never decide the order in which modules load.
 */
export function importCircles(root: string, dirs: readonly string[]): string[][] {
  const graph = new Map<string, Set<string>>()
  for (const f of sourceFiles(root, dirs)) graph.set(f, new Set())
  for (const e of importEdges(root, dirs)) {
    if (!e.typeOnly && e.to !== null && graph.has(e.to)) graph.get(e.from)!.add(e.to)
  }
  // Tarjan's strongly connected components, iterative so that a long chain
  // of imports cannot exhaust the stack.
  const index = new Map<string, number>()
  const low = new Map<string, number>()
  const onStack = new Set<string>()
  const stack: string[] = []
  const circles: string[][] = []
  let next = 0
  for (const start of graph.keys()) {
    if (index.has(start)) continue
    const work: { node: string; it: Iterator<string> }[] = []
    const open = (node: string) => {
      index.set(node, next)
      low.set(node, next++)
      stack.push(node)
      onStack.add(node)
      work.push({ node, it: graph.get(node)![Symbol.iterator]() })
    }
    open(start)
    while (work.length > 0) {
      const top = work[work.length - 1]
      const step = top.it.next()
      if (!step.done) {
        const to = step.value
        if (!index.has(to)) open(to)
        else if (onStack.has(to)) low.set(top.node, Math.min(low.get(top.node)!, index.get(to)!))
        continue
      }
      work.pop()
      if (work.length > 0) {
        const parent = work[work.length - 1].node
        low.set(parent, Math.min(low.get(parent)!, low.get(top.node)!))
      }
      if (low.get(top.node) === index.get(top.node)) {
        const part: string[] = []
        let n: string
        do {
          n = stack.pop()!
          onStack.delete(n)
          part.push(n)
        } while (n !== top.node)
        if (part.length > 1 || graph.get(top.node)!.has(top.node)) circles.push(part.sort())
      }
    }
  }
  return circles.sort((a, b) => (a[0] < b[0] ? -1 : 1))
}

/** The names by which a module could know an area without importing it. */
export interface AreaNames {
  /** The areas' folders under web/. */
  folders: ReadonlySet<string>
  /** The first segments of the areas' routes and their modules' roots ("pos" of "/pos/:businessId"). */
  routePrefixes: ReadonlySet<string>
  /** The print job names the areas declare. */
  printJobs: ReadonlySet<string>
}

/** A string of a module that names an area. */
export interface AreaNameUse {
  /** The file, relative to the root. */
  from: string
  line: number
  /** The string as written. */
  text: string
  /** What of an area it names. */
  names: 'folder' | 'route' | 'print job'
}

/**
 * The strings of a script with their lines: literals, the leading text of
 * template strings, and the keys of object literals written as bare names
 * (`{ waterBill: ... }` names a job as surely as `{ 'waterBill': ... }`).
 */
function scriptStrings(code: string, fileName: string, lineOffset = 0): { text: string; line: number }[] {
  const sf = ts.createSourceFile(fileName, code, ts.ScriptTarget.Latest, true, ts.ScriptKind.TS)
  const out: { text: string; line: number }[] = []
  const visit = (node: ts.Node): void => {
    if (ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node) || ts.isTemplateHead(node)) {
      out.push({ text: node.text, line: lineOf(sf, node.getStart(sf), lineOffset) })
    } else if (ts.isPropertyAssignment(node) && ts.isIdentifier(node.name) && ts.isObjectLiteralExpression(node.parent)) {
      out.push({ text: node.name.text, line: lineOf(sf, node.name.getStart(sf), lineOffset) })
    }
    ts.forEachChild(node, visit)
  }
  visit(sf)
  return out
}

// A quoted text of a component's markup: an attribute's value, or a string
// inside a bound expression.
const QUOTED = [/"([^"\n]*)"/g, /'([^'\n]*)'/g, /`([^`]*)`/g]

/** The strings of a .ts file, or of a .vue file's scripts and its markup's quoted texts. */
function fileStrings(rel: string, text: string): { text: string; line: number }[] {
  if (!rel.endsWith('.vue')) return scriptStrings(text, rel)
  const { descriptor } = parseVue(text, { filename: rel })
  const out: { text: string; line: number }[] = []
  for (const block of [descriptor.script, descriptor.scriptSetup]) {
    if (block) out.push(...scriptStrings(block.content, rel, block.loc.start.line - 1))
  }
  const markup = descriptor.template
  if (markup) {
    for (const quoted of QUOTED) {
      for (const m of markup.content.matchAll(quoted)) {
        const line = markup.loc.start.line + markup.content.slice(0, m.index).split('\n').length - 1
        out.push({ text: m[1]!, line })
      }
    }
  }
  return out
}

/**
 * The areas' names as their folders and manifests give them: each folder of
 * web/ that is an area, the leading segment of every path its manifest
 * writes and every module root it declares, and the job names of its print
 * templates.
 */
export function areaNames(root: string): AreaNames {
  const folders = new Set<string>()
  const routePrefixes = new Set<string>()
  const printJobs = new Set<string>()
  let entries: string[] = []
  try {
    entries = readdirSync(join(root, 'web'), { withFileTypes: true }).filter((e) => e.isDirectory()).map((e) => e.name)
  } catch {
    // no client yet: no areas
  }
  for (const name of entries) {
    if (areaOf(`web/${name}/`) === null || SKIP_DIRS.has(name) || name.startsWith('.')) continue
    folders.add(name)
    const manifest = `web/${name}/area.ts`
    if (!isFile(join(root, manifest))) continue
    const sf = ts.createSourceFile(manifest, readFileSync(join(root, manifest), 'utf8'), ts.ScriptTarget.Latest, true, ts.ScriptKind.TS)
    const visit = (node: ts.Node): void => {
      if (ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node) || ts.isTemplateHead(node)) {
        const path = /^\/([\w-]+)/.exec(node.text)
        if (path) routePrefixes.add(path[1]!)
      } else if (ts.isPropertyAssignment(node) && ts.isIdentifier(node.name)) {
        const value = node.initializer
        if (node.name.text === 'root' && ts.isStringLiteralLike(value)) routePrefixes.add(value.text)
        if (node.name.text === 'jobs' && ts.isArrayLiteralExpression(value)) {
          for (const job of value.elements) if (ts.isStringLiteralLike(job)) printJobs.add(job.text)
        }
      }
      ts.forEachChild(node, visit)
    }
    visit(sf)
  }
  return { folders, routePrefixes, printJobs }
}

/** What of an area a string names, if anything: a path into its folder, a path of its routes, or one of its print jobs. */
function areaNameIn(root: string, from: string, text: string, names: AreaNames): AreaNameUse['names'] | null {
  if (names.printJobs.has(text)) return 'print job'
  const route = /^\/([\w-]+)(?:[/?#]|$)/.exec(text)
  if (route && names.routePrefixes.has(route[1]!)) return 'route'
  const path = /^(\.{1,2}\/|@\/)/.test(text) ? resolveSpecifier(root, from, text) : /^web\//.test(text) ? text : null
  if (path !== null) {
    const area = areaOf(path)
    if (area !== null && names.folders.has(area)) return 'folder'
  }
  return null
}

/**
 * Strings in production modules under web/foundation/ that name an area: a
 * path into an area's folder, a route path under an area's prefix, or an
 * area's print job. The foundation reads such things from the areas'
 * registry, so that an area is added, moved or renamed in one place.
 */
export function foundationAreaNames(root: string, names: AreaNames = areaNames(root)): AreaNameUse[] {
  const out: AreaNameUse[] = []
  for (const from of sourceFiles(root, ['web/foundation'])) {
    if (!isProductionModule(from)) continue
    for (const s of fileStrings(from, readFileSync(join(root, from), 'utf8'))) {
      const kind = areaNameIn(root, from, s.text, names)
      if (kind !== null) out.push({ from, line: s.line, text: s.text, names: kind })
    }
  }
  return out
}
