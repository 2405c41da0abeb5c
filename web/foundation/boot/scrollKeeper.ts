// Scroll positions of the staff shell's scroll area, per route, for the
// page's life: saved when a route is left through the router, put back when
// it is entered again. A route with no saved position starts at its top: the
// scroll area outlives the pages it shows, and would otherwise open a new
// page at the last page's depth.

export interface ScrollPosition {
  x: number
  y: number
  timestamp: number
}

export interface ScrollKeeper {
  elementId: string
  element: HTMLElement | null
  positions: Map<string, ScrollPosition>
  /** Binds the scroll element by id; false when the id is empty. */
  setupElement(id: string): boolean
  saveCurrent(fullPath: string): void
  /** Puts back the position saved for the path; with none saved, scrolls to the top. */
  restoreCurrent(fullPath: string): void
}

export function createScrollKeeper(doc: () => Document | undefined = () => globalThis.document, now: () => number = Date.now): ScrollKeeper {
  const k: ScrollKeeper = {
    elementId: '',
    element: null,
    positions: new Map(),
    setupElement(id: string) {
      if (id === '') return false
      k.elementId = id
      k.element = doc()?.getElementById(id) ?? null
      return true
    },
    saveCurrent(fullPath: string) {
      const el = bound()
      if (!el) return
      k.positions.set(fullPath, { x: el.scrollLeft, y: el.scrollTop, timestamp: now() })
    },
    restoreCurrent(fullPath: string) {
      const p = k.positions.get(fullPath)
      const el = bound()
      if (!el) return
      el.scrollLeft = p?.x ?? 0
      el.scrollTop = p?.y ?? 0
    },
  }
  // The shell re-renders its scroll area; look the element up again when the
  // one held is no longer in the document.
  function bound(): HTMLElement | null {
    if (k.element && k.element.isConnected) return k.element
    if (k.elementId !== '') k.element = doc()?.getElementById(k.elementId) ?? null
    return k.element
  }
  return k
}

export const scrollKeeper: ScrollKeeper = createScrollKeeper()
