// Paging shared by the lists of every area: which page buttons a pager
// shows, how many pages a list has and which of its rows a page holds.

export const PAGE_ELLIPSIS = '...'
export type PageButton = number | typeof PAGE_ELLIPSIS

const range = (from: number, to: number) => Array.from({ length: Math.max(0, to - from + 1) }, (_, i) => from + i)

/**
 * Page buttons that keep five together: every page up to 7; beyond, near
 * the start pages 1–5, an ellipsis and the last page; on the last four pages
 * the first page, an ellipsis and the last five; otherwise the first page,
 * an ellipsis, the current page with its neighbours, an ellipsis and the last
 * page. Always 7 entries beyond 7 pages.
 */
export function pageButtonsKeepingFive(pages: number, current: number): PageButton[] {
  if (pages <= 7) return range(1, pages)
  if (current <= 4) return [...range(1, 5), PAGE_ELLIPSIS, pages]
  if (current >= pages - 3) return [1, PAGE_ELLIPSIS, ...range(pages - 4, pages)]
  return [1, PAGE_ELLIPSIS, current - 1, current, current + 1, PAGE_ELLIPSIS, pages]
}

/**
 * Page buttons around the current page: every page up to 7; beyond, the
 * first page, an ellipsis when the current page is above 3, the current page
 * with its neighbours (never the first or the last), an ellipsis when it is
 * below the last but two, and the last page. Between 4 and 7 entries.
 */
export function pageButtonsAroundCurrent(pages: number, current: number): PageButton[] {
  if (pages <= 7) return range(1, pages)
  const out: PageButton[] = [1]
  if (current > 3) out.push(PAGE_ELLIPSIS)
  out.push(...range(Math.max(2, current - 1), Math.min(pages - 1, current + 1)))
  if (current < pages - 2) out.push(PAGE_ELLIPSIS)
  out.push(pages)
  return out
}

/** How many pages `total` rows fill at `size` a page: 0 for no rows (or no page size). */
export const pageCount = (total: number, size: number) => (size > 0 ? Math.ceil(total / size) : 0)

/** A page number held within 1 and the page count (1 for an empty list). */
export const clampPage = (page: number, pages: number) => Math.min(Math.max(1, Math.trunc(page) || 1), Math.max(1, pages))

export function pageOf<T>(list: readonly T[], page: number, size: number): T[] {
  return list.slice((page - 1) * size, page * size)
}

/**
 * The first and last row numbers (from 1) a page shows, for "Showing
 * <first> to <last> of <n>": 0 and 0 for an empty list, the last held at the
 * row count on a short last page, and a page past the end read as the last
 * page, so the summary never runs backwards.
 */
export function pageRange(page: number, size: number, total: number): { first: number; last: number } {
  if (total <= 0 || size <= 0) return { first: 0, last: 0 }
  const p = clampPage(page, pageCount(total, size))
  return { first: (p - 1) * size + 1, last: Math.min(p * size, total) }
}

export interface PageWindow {
  /** The pages a pager offers: at least 1, an empty list being one empty page. */
  pages: number
  /** The page asked for, held within 1 and `pages`. */
  page: number
  /** The row numbers (from 1) the page shows; 0 and 0 when it shows none. */
  first: number
  last: number
}

/**
 * Where a pager over `total` rows at `size` a page stands when `page` is
 * asked for: the one rule of every list, so a list that shrinks under its
 * page (a search, a deletion) shows its last page rather than an empty one.
 */
export function pageWindow(total: number, page: number, size: number): PageWindow {
  const pages = Math.max(1, pageCount(total, size))
  const current = clampPage(page, pages)
  return { pages, page: current, ...pageRange(current, size, total) }
}

/**
 * A pager's summary of the rows a page shows, "Showing 41 to 45 of 45
 * transactions"; 0 to 0 for an empty list. `between` joins the two row
 * numbers ("Showing 41-45 of 45"); without a noun the count ends it.
 */
export function showingRangeText(page: number, size: number, total: number, noun: string, between = ' to '): string {
  const { first, last } = pageRange(page, size, total)
  return `Showing ${first}${between}${last} of ${total}${noun ? ` ${noun}` : ''}`
}
