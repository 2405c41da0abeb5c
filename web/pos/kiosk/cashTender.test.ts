// @vitest-environment jsdom
// The cash tender: its arithmetic as a table, then the panel mounted.
import { afterEach, describe, expect, it } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { nextTick } from 'vue'
import CashTenderPanel from './CashTenderPanel.vue'
import { cashTender } from './cashTender'
import { roundToCentsPlusEpsilon } from '../../foundation/format/money'

describe('cash tender arithmetic', () => {
  it.each([
    { typed: '500', due: 146, received: 500, applied: 146, change: 354, canApply: true },
    { typed: '100', due: 146, received: 100, applied: 100, change: 0, canApply: true },
    { typed: '500', due: 0, received: 500, applied: 0, change: 500, canApply: false },
    { typed: '-5', due: 146, received: 0, applied: 0, change: 0, canApply: false },
    { typed: '', due: 146, received: 0, applied: 0, change: 0, canApply: false },
    { typed: 'abc', due: 146, received: 0, applied: 0, change: 0, canApply: false },
    { typed: '200.005', due: 100.1, received: 200.01, applied: 100.1, change: 99.91, canApply: true },
    { typed: '50', due: -3, received: 50, applied: 0, change: 50, canApply: false },
    { typed: '20', due: 19.99, received: 20, applied: 19.99, change: 0.01, canApply: true },
    // the due and the typed amount are taken to the nearest cent, halves upward
    { typed: '0.29', due: 2.675, shown: 2.68, received: 0.29, applied: 0.29, change: 0, canApply: true },
    { typed: '1.005', due: 0.1 + 0.2, shown: 0.3, received: 1.01, applied: 0.3, change: 0.71, canApply: true },
  ])('typed $typed against $due', ({ typed, due, shown, ...expected }: { typed: string; due: number; shown?: number; received: number; applied: number; change: number; canApply: boolean }) => {
    expect(cashTender(typed, due)).toEqual({ due: shown ?? Math.max(0, due), ...expected })
  })

  it.each([
    [145.999, 146],
    [1.005, 1.01],
    [0.125, 0.13],
    [2.675, 2.68],
    [-0.005, -0],
  ])('roundToCentsPlusEpsilon(%d) = %d', (x, r) => expect(roundToCentsPlusEpsilon(x)).toBe(r))
})

let wrapper: VueWrapper | null = null
afterEach(() => {
  wrapper?.unmount()
  wrapper = null
})

// eslint-disable-next-line @typescript-eslint/no-explicit-any
function panel(props: Record<string, unknown>): VueWrapper<any> {
  wrapper = mount(CashTenderPanel, { props: { due: 146, ...props }, attachTo: document.body })
  return wrapper
}

const field = (w: VueWrapper) => w.find('[data-testid="cash-received"]')
const applyButton = (w: VueWrapper) => w.find('[data-testid="cash-apply"]')

describe('CashTenderPanel', () => {
  it('applies 500 against 146 as 146 with 354 change and empties the field, by button and by Enter', async () => {
    const w = panel({})
    await field(w).setValue('500')
    expect(w.find('[data-testid="cash-change"]').text()).toBe('354.00')
    await applyButton(w).trigger('click')
    expect(w.emitted('apply')).toEqual([[{ received: 500, applied: 146, change: 354 }]])
    expect((field(w).element as HTMLInputElement).value).toBe('')
    await field(w).setValue('100')
    expect(w.find('[data-testid="cash-partial"]').text()).toBe('Partial cash payment. 46.00 will remain due.')
    await field(w).trigger('keydown', { key: 'Enter' })
    expect(w.emitted('apply')?.[1]).toEqual([{ received: 100, applied: 100, change: 0 }])
  })

  it('keeps "Apply Cash" disabled for a due of 0 whatever is typed, and counts a negative amount as 0', async () => {
    const w = panel({ due: 0 })
    for (const typed of ['500', '0.01', '-5']) {
      await field(w).setValue(typed)
      expect(applyButton(w).attributes('disabled'), typed).toBeDefined()
    }
    await w.setProps({ due: 146 })
    await field(w).setValue('-5')
    expect(applyButton(w).attributes('disabled')).toBeDefined()
    expect(w.find('[data-testid="cash-summary"]').exists()).toBe(false)
    await field(w).trigger('keydown', { key: 'Enter' })
    expect(w.emitted('apply')).toBeUndefined()
  })

  it('empties the field when the due changes, fills Exact with the rounded due, and focuses the field when shown', async () => {
    const w = panel({ due: 145.999 })
    await nextTick()
    expect(document.activeElement).toBe(field(w).element)
    await w.find('[data-testid="cash-exact"]').trigger('click')
    expect((field(w).element as HTMLInputElement).value).toBe('146')
    await w.setProps({ due: 80 })
    expect((field(w).element as HTMLInputElement).value).toBe('')
  })

  it('shows the drawer note only without drawer permission', () => {
    expect(panel({ drawerAllowed: false }).find('[data-testid="cash-no-drawer"]').text()).toBe(
      'You do not have drawer permission. This cash payment will be saved without opening the drawer.',
    )
    wrapper!.unmount()
    expect(panel({}).find('[data-testid="cash-no-drawer"]').exists()).toBe(false)
  })

  it('disables every control and Enter while disabled', async () => {
    const w = panel({ disabled: true })
    await field(w).setValue('500')
    for (const el of w.findAll('button, input')) expect(el.attributes('disabled'), el.text()).toBeDefined()
    await field(w).trigger('keydown', { key: 'Enter' })
    expect(w.emitted('apply')).toBeUndefined()
  })
})
