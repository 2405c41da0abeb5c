import { describe, expect, it } from 'vitest'
import { newestFirst } from './newestFirst'

describe('newest first', () => {
  // [name, time] pairs; the result must be what a stable sort by time, latest first, gives.
  it.each([
    ['newest first already, with ties', [['a', 5], ['b', 5], ['c', 3], ['d', 1]]],
    ['oldest first, all times apart', [['a', 1], ['b', 2], ['c', 3]]],
    ['oldest first with a tie, which keeps its order', [['a', 1], ['b', 2], ['c', 2], ['d', 3]]],
    ['mixed', [['a', 2], ['b', 9], ['c', 2], ['d', 0], ['e', 9]]],
    ['one', [['a', 1]]],
    ['none', []],
  ] as [string, [string, number][]][])('%s', (_, items) => {
    const stable = [...items].sort((x, y) => y[1] - x[1]).map(([name]) => name)
    expect(newestFirst([...items], ([, time]) => time).map(([name]) => name)).toEqual(stable)
  })
})
