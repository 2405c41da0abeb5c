// The two rules of page buttons side by side, on page counts and positions
// that tell them apart, and the page arithmetic at its edges.
import { describe, expect, it } from 'vitest'
import { PAGE_ELLIPSIS as E, clampPage, pageButtonsAroundCurrent, pageButtonsKeepingFive, pageCount, pageOf, pageRange, pageWindow, showingRangeText } from './paging'

describe('page buttons', () => {
  // pages | current | keeping five | around current
  it.each([
    // no rows, one page, fewer pages than buttons: every page, by both rules
    [0, 1, [], []],
    [1, 1, [1], [1]],
    [5, 5, [1, 2, 3, 4, 5], [1, 2, 3, 4, 5]],
    [7, 4, [1, 2, 3, 4, 5, 6, 7], [1, 2, 3, 4, 5, 6, 7]],
    // first and last page
    [10, 1, [1, 2, 3, 4, 5, E, 10], [1, 2, E, 10]],
    [10, 10, [1, E, 6, 7, 8, 9, 10], [1, E, 9, 10]],
    // near the ends the first rule keeps five pages together
    [10, 3, [1, 2, 3, 4, 5, E, 10], [1, 2, 3, 4, E, 10]],
    [10, 4, [1, 2, 3, 4, 5, E, 10], [1, E, 3, 4, 5, E, 10]],
    [10, 7, [1, E, 6, 7, 8, 9, 10], [1, E, 6, 7, 8, E, 10]],
    [10, 8, [1, E, 6, 7, 8, 9, 10], [1, E, 7, 8, 9, 10]],
    // in the middle both show the current page with its neighbours
    [20, 10, [1, E, 9, 10, 11, E, 20], [1, E, 9, 10, 11, E, 20]],
    // the second rule puts an ellipsis even for one hidden page
    [8, 5, [1, E, 4, 5, 6, 7, 8], [1, E, 4, 5, 6, E, 8]],
  ])('%i pages on page %i', (pages, current, keepingFive, around) => {
    expect(pageButtonsKeepingFive(pages, current)).toEqual(keepingFive)
    expect(pageButtonsAroundCurrent(pages, current)).toEqual(around)
  })
})

describe('page arithmetic', () => {
  it.each([
    [0, 10, 0],
    [1, 10, 1],
    [10, 10, 1],
    [11, 10, 2],
    [25, 0, 0],
  ])('%i rows by %i make %i pages', (rows, size, pages) => {
    expect(pageCount(rows, size)).toBe(pages)
  })

  it.each([
    [1, 0, 1],
    [0, 3, 1],
    [-2, 3, 1],
    [2.7, 3, 2],
    [NaN, 3, 1],
    [4, 3, 3],
    [3, 3, 3],
  ])('page %d of %i is held at %i', (page, pages, held) => {
    expect(clampPage(page, pages)).toBe(held)
  })

  it('cuts the rows of a page, the last one short and past the end empty', () => {
    const rows = Array.from({ length: 23 }, (_, i) => i + 1)
    expect(pageOf(rows, 1, 10)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10])
    expect(pageOf(rows, 3, 10)).toEqual([21, 22, 23])
    expect(pageOf(rows, 4, 10)).toEqual([])
    expect(pageOf([], 1, 10)).toEqual([])
  })

  it.each([
    // page | size | rows | first | last
    [1, 20, 0, 0, 0],
    [1, 20, 5, 1, 5],
    [1, 20, 20, 1, 20],
    [2, 20, 45, 21, 40],
    [3, 20, 45, 41, 45],
    [1, 0, 45, 0, 0],
  ])('page %i by %i of %i rows shows rows %i to %i', (page, size, rows, first, last) => {
    expect(pageRange(page, size, rows)).toEqual({ first, last })
  })
})

describe('the pager rule of every list', () => {
  // Each row asks for a page of a list and says what the pager stands on:
  // the page count it offers, the page it holds and the summary it writes.
  it.each([
    // rows | size | asked | pages | page | first | last | summary
    // no rows: one empty page, whatever page is asked for
    [0, 10, 1, 1, 1, 0, 0, 'Showing 0 to 0 of 0 rows'],
    [0, 10, 3, 1, 1, 0, 0, 'Showing 0 to 0 of 0 rows'],
    // full pages and a partial last page
    [15, 10, 1, 2, 1, 1, 10, 'Showing 1 to 10 of 15 rows'],
    [15, 10, 2, 2, 2, 11, 15, 'Showing 11 to 15 of 15 rows'],
    [20, 10, 2, 2, 2, 11, 20, 'Showing 11 to 20 of 20 rows'],
    // a page past the end, as after a search or a deletion shrank the list: the last page
    [15, 10, 3, 2, 2, 11, 15, 'Showing 11 to 15 of 15 rows'],
    [45, 20, 9, 3, 3, 41, 45, 'Showing 41 to 45 of 45 rows'],
    // a page before the start, or none at all: the first
    [15, 10, 0, 2, 1, 1, 10, 'Showing 1 to 10 of 15 rows'],
    [15, 10, NaN, 2, 1, 1, 10, 'Showing 1 to 10 of 15 rows'],
    // no page size: nothing to show
    [15, 0, 1, 1, 1, 0, 0, 'Showing 0 to 0 of 15 rows'],
  ])('%i rows by %i, page %d asked: %i pages, on page %i, rows %i to %i', (rows, size, asked, pages, page, first, last, summary) => {
    expect(pageWindow(rows, asked, size)).toEqual({ pages, page, first, last })
    expect(showingRangeText(asked, size, rows, 'rows')).toBe(summary)
  })

  it('joins the row numbers as a list asks, with or without a noun', () => {
    expect(showingRangeText(3, 10, 15, '', '-')).toBe('Showing 11-15 of 15')
    expect(showingRangeText(1, 15, 17, 'entries', '-')).toBe('Showing 1-15 of 17 entries')
  })
})
