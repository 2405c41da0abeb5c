// @vitest-environment jsdom
// The on-screen keyboard: keys as a table, then mounted with its events.
import { afterEach, describe, expect, it } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import VirtualKeyboard from './VirtualKeyboard.vue'
import { keyKind, pressKey, type KeyboardState } from './virtualKeyboard'

const at = (text: string, clearOnNextKey = false): KeyboardState => ({ text, clearOnNextKey, layout: 'letters' })

describe('keys', () => {
  it.each([
    ['A extends', at('MIL'), 'A', 'MILA', false],
    ['A replaces with the flag', at('milk', true), 'A', 'A', false],
    ['space extends', at('MILK'), 'Space', 'MILK ', false],
    ['← removes the last character', at('MILK'), '←', 'MIL', false],
    ['← removes a whole emoji', at('A😀'), '←', 'A', false],
    ['← empties with the flag', at('milk', true), '←', '', false],
    ['CLR empties', at('milk'), 'CLR', '', false],
    ['CLR clears the flag', at('milk', true), 'CLR', '', false],
    ['123 keeps text and flag', at('milk', true), '123', 'milk', true],
  ])('%s', (_name, state, key, text, flag) => {
    const after = pressKey(state, key)
    expect([after.text, after.clearOnNextKey]).toEqual([text, flag])
  })

  it.each([
    ['Q', 'letter'],
    ['7', 'digit'],
    ['@', 'symbol'],
    ['Space', 'space'],
    ['←', 'action'],
    ['CLR', 'action'],
    ['123', 'action'],
  ])('%s is a %s key', (key, kind) => expect(keyKind(key)).toBe(kind))
})

let wrapper: VueWrapper | null = null
afterEach(() => wrapper?.unmount())

// eslint-disable-next-line @typescript-eslint/no-explicit-any
function keyboard(props: Record<string, unknown>): VueWrapper<any> {
  wrapper = mount(VirtualKeyboard, {
    // as a parent does: the text and the flag come back as properties
    props: {
      show: true,
      modelValue: '',
      ...props,
      'onUpdate:modelValue': (v: string) => wrapper!.setProps({ modelValue: v }),
      onClearOnNextKey: (v: boolean) => wrapper!.setProps({ clearOnNextKey: v }),
    },
  })
  return wrapper
}
const tap = (w: VueWrapper, key: string) => w.find(`[data-key="${key}"]`).trigger('click')
// eslint-disable-next-line @typescript-eslint/no-explicit-any
const text = (w: VueWrapper<any>) => w.props('modelValue') as string

describe('VirtualKeyboard', () => {
  it('types, deletes and clears without the flag', async () => {
    const w = keyboard({})
    for (const k of ['M', 'I', 'L', 'K', 'Space', '2']) {
      if (k === '2') await tap(w, '123')
      await tap(w, k)
    }
    expect(text(w)).toBe('MILK 2')
    await tap(w, '←')
    expect(text(w)).toBe('MILK ')
    await tap(w, 'CLR')
    expect(text(w)).toBe('')
    expect(w.emitted('clearOnNextKey')).toBeUndefined()
  })

  it('switches layouts keeping the text, with the badge following', async () => {
    const w = keyboard({ modelValue: 'BREAD' })
    expect(w.find('[data-testid="keyboard-layout"]').text()).toBe('ABC')
    await tap(w, '123')
    expect([text(w), w.find('[data-testid="keyboard-layout"]').text(), w.find('[data-key="Q"]').exists()]).toEqual(['BREAD', '123', false])
    await tap(w, 'ABC')
    expect([text(w), w.find('[data-testid="keyboard-layout"]').text()]).toEqual(['BREAD', 'ABC'])
  })

  it('with the flag, the first key replaces the text and reports the flag used; the next extends', async () => {
    const w = keyboard({ modelValue: 'milk', clearOnNextKey: true })
    await tap(w, 'A')
    await tap(w, 'B')
    expect(text(w)).toBe('AB')
    expect(w.emitted('clearOnNextKey')).toEqual([[false]])
    await w.setProps({ clearOnNextKey: true })
    await tap(w, '←')
    expect(text(w)).toBe('')
  })

  it('draws nothing when not shown, and closes on its button', async () => {
    expect(keyboard({ show: false }).find('[data-testid="virtual-keyboard"]').exists()).toBe(false)
    await wrapper!.setProps({ show: true })
    await wrapper!.find('[data-testid="keyboard-close"]').trigger('click')
    expect(wrapper!.emitted('close')).toHaveLength(1)
  })
})
