// The SMS centres' shared state: how the selection grows and shrinks, and
// what a send leaves behind when the service took it or refused it.
import { describe, expect, it } from 'vitest'
import { effectScope, nextTick, ref } from 'vue'
import { addToSelection, createSmsCentre, keepOffered, toggleShownSelection } from './smsCentre'

const rows = (...ids: number[]) => ids.map((id) => ({ id }))

describe('the selection', () => {
  it.each<[string, number[], number[], number[]]>([
    ['adds the shown rows not yet chosen, after the others', [7, 2], [1, 2, 3], [7, 2, 1, 3]],
    ['removes the shown rows when all are chosen, keeping rows not shown', [3, 7, 1, 2], [1, 2, 3], [7]],
    ['does nothing over no rows', [4], [], [4]],
  ])('"Select All" %s', (_name, selected, shown, expected) => {
    expect(toggleShownSelection(selected, rows(...shown))).toEqual(expected)
  })

  it('adds without repeating, and lets go of recipients no longer offered', () => {
    expect(addToSelection([3, 1], [1, 5, 5])).toEqual([3, 1, 5])
    const kept = [1, 2]
    expect(keepOffered(kept, rows(1, 2, 3))).toBe(kept)
    expect(keepOffered([1, 2, 3], rows(3, 1))).toEqual([1, 3])
  })
})

describe('a send', () => {
  function centre(offered = ref(rows(1, 2, 3))) {
    const sending = ref(false)
    const calls: [string, number[]][] = []
    let done: (ok: boolean) => void = () => {}
    const c = effectScope().run(() =>
      createSmsCentre({
        sending: () => sending.value,
        send: (message, ids, finish) => {
          calls.push([message, ids])
          sending.value = true
          done = (ok) => ((sending.value = false), finish(ok))
        },
        offered: () => offered.value,
      }),
    )!
    return { c, calls, finish: (ok: boolean) => done(ok), offered }
  }

  it.each<[string, boolean, [string, number[]]]>([
    ['the service took clears the message and the selection', true, ['', []]],
    ['that failed keeps both for a retry', false, [' Hello {name}', [2, 1]]],
  ])('a send %s', (_name, ok, after) => {
    const { c, calls, finish } = centre()
    c.toggle(2)
    c.toggle(1)
    c.addPlaceholder(' Hello')
    c.addPlaceholder(' {name}')
    expect(c.canSend.value).toBe(true)
    c.send()
    expect(calls).toEqual([[' Hello {name}', [2, 1]]])
    // while it is on its way nothing changes and nothing is sent twice
    c.toggle(3)
    c.useTemplate('Other')
    c.send()
    expect([c.canSend.value, calls.length, c.state.selected]).toEqual([false, 1, [2, 1]])
    finish(ok)
    expect([c.state.message, c.state.selected]).toEqual(after)
  })

  it('sends nothing without a message or a recipient, and drops a recipient a sync takes away', async () => {
    const { c, calls, offered } = centre()
    c.select([3, 1])
    c.send()
    c.state.message = '   '
    c.send()
    expect(calls).toEqual([])
    offered.value = rows(1, 2)
    await nextTick()
    expect(c.state.selected).toEqual([1])
  })
})
