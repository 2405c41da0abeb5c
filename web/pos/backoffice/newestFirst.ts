// Lists of held tickets are ordered newest first by their parsed times. The
// held records mostly come in time order already, oldest or newest first,
// and a list of thousands is then put in order without a sort.

/**
 * `items` ordered by `timeOf` (never NaN) from the latest down, those of
 * equal time in their given order: what a stable sort would give. May
 * reorder `items` in place and return it.
 */
export function newestFirst<T>(items: T[], timeOf: (item: T) => number): T[] {
  const n = items.length
  let descending = true
  let ascending = true
  let before = n > 0 ? timeOf(items[0]) : 0
  for (let i = 1; i < n && (descending || ascending); i++) {
    const time = timeOf(items[i])
    if (before < time) descending = false
    // Equal times keep their order, so only a strictly rising run is turned round.
    if (before >= time) ascending = false
    before = time
  }
  if (descending) return items
  if (ascending) return items.reverse()
  const times = items.map(timeOf)
  const order = Array.from({ length: n }, (_, i) => i).sort((a, b) => times[b] - times[a] || a - b)
  return order.map((i) => items[i])
}
