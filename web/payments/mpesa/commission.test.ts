import { describe, expect, it } from 'vitest'
import { agentCommission } from './commission'

describe('agent commission', () => {
  it.each<[string, number, string, boolean, number]>([
    ['a withdrawal between two bands takes the last band', 49.5, 'withdrawal', true, 200],
    ['a withdrawal above the last band takes the last band', 70_001, 'withdrawal', true, 200],
    ['a deposit below the first band takes the last deposit band', 30, 'deposit', true, 190],
    ['a registered 101 withdrawal', 101, 'withdrawal', true, 8],
    ['an unregistered 101 withdrawal', 101, 'withdrawal', false, 3],
    ['an unregistered withdrawal of a band without that value', 60, 'withdrawal', false, 0],
    ['a deposit at the top of its band', 100.99, 'deposit', true, 4],
    ['a deposit at the start of the next band', 101, 'deposit', true, 8],
    ['a deposit ignores registration', 101, 'deposit', false, 8],
    ['any other kind reads the withdrawal table', 10, 'transfer', true, 0],
    ['a withdrawal at the upper end of a band', 7_500, 'withdrawal', true, 30],
    ['an unregistered withdrawal where it earns more', 10_000, 'withdrawal', false, 36],
  ])('%s', (_name, amount, kind, registered, expected) => {
    expect(agentCommission(amount, kind, registered)).toBe(expected)
  })
})
