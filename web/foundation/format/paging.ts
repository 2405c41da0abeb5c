// Paging shared by the lists of every area: which page buttons a pager
// shows, how many pages a list has and which of its rows a page holds.

export const PAGE_ELLIPSIS = '...'
export type PageButton = number | typeof PAGE_ELLIPSIS

/**
 * The page buttons of a pager: every page up to 7 pages; beyond, the first
 * and last page, the current page with its neighbours, and an ellipsis
 * (not a button) for each gap.
 */
export function pageButtons(pages: number, current: number): PageButton[] {
  const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => from + i)
  if (pages <= 7) return range(1, pages)
  if (current <= 4) return [...range(1, 5), PAGE_ELLIPSIS, pages]
  if (current >= pages - 3) return [1, PAGE_ELLIPSIS, ...range(pages - 4, pages)]
  return [1, PAGE_ELLIPSIS, current - 1, current, current + 1, PAGE_ELLIPSIS, pages]
}

export const pageCount = (total: number, size: number) => (size > 0 ? Math.ceil(total / size) : 0)

/** A page number held within 1 and the page count (1 for an empty list). */
export const clampPage = (page: number, pages: number) => Math.min(Math.max(1, Math.trunc(page) || 1), Math.max(1, pages))

export function pageOf<T>(list: readonly T[], page: number, size: number): T[] {
  return list.slice((page - 1) * size, page * size)
}
