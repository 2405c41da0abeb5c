// The stand-in's layer rule: an area of the stand-in (a folder under
// peer/areas/) reaches another area only through that area's index.ts, the
// one module that says what the area offers the others. Helpers no area owns
// live outside peer/areas/ (peer/media/, peer/requestFields.ts), where any
// area may use them.
import { importEdges, isProductionModule, type ImportEdge } from '../../web/testing/importGraph'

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
