// The stand-in's layer rule: an area of the stand-in (a folder under
// peer/areas/) reaches another area only through that area's index.ts, the
// one module that says what the area offers the others. Helpers no area owns
// live outside peer/areas/ (peer/media/, peer/requestFields.ts), where any
// area may use them.
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import ts from 'typescript'
import { parse as parseVue } from 'vue/compiler-sfc'
import { fileImports, importEdges, isProductionModule, resolveSpecifier, sourceFiles, type ImportEdge } from '../../web/testing/importGraph'

const AREA_FILE = /^peer\/areas\/([^/]+)\/(.+)$/

/** The area a file belongs to and its path inside it, or null outside every area. */
function areaOf(rel: string): { area: string; inner: string } | null {
  const m = AREA_FILE.exec(rel)
  return m ? { area: m[1], inner: m[2] } : null
}

/**
 * Imports by any file of a stand-in area (its tests included: a test that
 * reaches into another area breaks when that area is reorganised, just as a
 * module does) of another area's module other than its index. Type-only
 * imports count: they tie the importer to the other area's inner layout too.
 */
export function crossAreaImports(root: string): ImportEdge[] {
  return importEdges(root, ['peer/areas']).filter((e) => {
    const from = areaOf(e.from)
    const to = e.to === null ? null : areaOf(e.to)
    return from !== null && to !== null && to.area !== from.area && to.inner !== 'index.ts'
  })
}

/** One edge as the rule's exception list writes it: `importer -> imported`. */
export const edgeText = (e: ImportEdge) => `${e.from} -> ${e.to}`

/**
 * What the stand-in may take from the web client: a module (a file, or a
 * folder written with a trailing slash) shared because both sides speak it,
 * and why; `typeOnly` when only its types may be taken.
 */
export interface SharedModule {
  path: string
  why: string
  typeOnly?: boolean
  /** Files of a shared folder that are not shared. */
  except?: readonly string[]
}

function allows(shared: SharedModule, edge: ImportEdge): boolean {
  const to = edge.to ?? ''
  const inside = shared.path.endsWith('/') ? to.startsWith(shared.path) : to === shared.path
  return inside && !(shared.except ?? []).includes(to) && (!shared.typeOnly || edge.typeOnly)
}

/**
 * Imports by the stand-in's modules (not its tests, not its test support) of
 * web client modules outside the shared ones: the service's checks and
 * workings are its own code, so a fault on one side is caught by the other's
 * tests rather than passing both.
 */
export function webImportsBeyond(root: string, shared: readonly SharedModule[]): ImportEdge[] {
  return importEdges(root, ['peer']).filter(
    (e) => isProductionModule(e.from) && e.to !== null && e.to.startsWith('web/') && !shared.some((s) => allows(s, e)),
  )
}

/** Names that only code reaching the service names: the host the client is built for. */
const SERVICE_HOST_NAMES = new Set(['SERVICE_HOST', 'VITE_SERVICE_HOST'])

/** Whether the code (not its comments or texts) names the service host. */
export function namesServiceHost(rel: string, text: string): boolean {
  let scripts = [text]
  if (rel.endsWith('.vue')) {
    const { descriptor } = parseVue(text, { filename: rel })
    scripts = [descriptor.script, descriptor.scriptSetup].flatMap((b) => (b ? [b.content] : []))
  }
  for (const code of scripts) {
    const scanner = ts.createScanner(ts.ScriptTarget.Latest, true, ts.LanguageVariant.Standard, code)
    for (let t = scanner.scan(); t !== ts.SyntaxKind.EndOfFileToken; t = scanner.scan()) {
      if (t === ts.SyntaxKind.Identifier && SERVICE_HOST_NAMES.has(scanner.getTokenText())) return true
    }
  }
  return false
}

/**
 * A module of the client's connection: anything under web/foundation/comm/
 * (the socket, its address, the business code it connects with) and any
 * module that names the service host.
 */
export function isClientConnection(rel: string, text: string): boolean {
  return rel.startsWith('web/foundation/comm/') || namesServiceHost(rel, text)
}

/**
 * Every way the stand-in's modules (not its tests, not its test support)
 * load a client connection module, through any number of web client
 * modules between: for each stand-in module and each connection module it
 * reaches, the shortest chain of imports from the one to the other. Only
 * imports kept when compiled count (dynamic ones included): a type-only
 * import loads nothing. A shared module that pulls in the connection would
 * put the client's service host and socket state into the stand-in, which
 * must know only its own address.
 */
export function connectionReach(root: string): string[][] {
  const texts = new Map<string, string | null>()
  const textOf = (rel: string): string | null => {
    if (!texts.has(rel)) {
      let text: string | null
      try {
        text = readFileSync(join(root, rel), 'utf8')
      } catch {
        text = null // an import of a file that does not exist loads nothing
      }
      texts.set(rel, text)
    }
    return texts.get(rel)!
  }
  const loads = new Map<string, string[]>()
  const loadsOf = (rel: string): string[] => {
    let out = loads.get(rel)
    if (!out) {
      const text = textOf(rel)
      out = []
      if (text !== null) {
        for (const ref of fileImports(rel, text)) {
          const to = ref.typeOnly ? null : resolveSpecifier(root, rel, ref.specifier)
          if (to !== null && to.startsWith('web/') && !out.includes(to)) out.push(to)
        }
      }
      loads.set(rel, out.sort())
    }
    return out
  }
  const chains: string[][] = []
  for (const start of sourceFiles(root, ['peer']).filter(isProductionModule)) {
    // Breadth first, so that each chain found is a shortest one; a
    // connection module ends its chain, as what it loads is beside the point.
    const via = new Map<string, string>()
    let layer = [start]
    while (layer.length > 0) {
      const next: string[] = []
      for (const from of layer) {
        for (const to of loadsOf(from)) {
          if (via.has(to) || to === start) continue
          via.set(to, from)
          const text = textOf(to)
          if (text === null) continue
          if (!isClientConnection(to, text)) {
            next.push(to)
            continue
          }
          const chain = [to]
          for (let at = to; at !== start; at = via.get(at)!) chain.unshift(via.get(at)!)
          chains.push(chain)
        }
      }
      layer = next
    }
  }
  return chains.sort((a, b) => (a.join(' ') < b.join(' ') ? -1 : 1))
}
