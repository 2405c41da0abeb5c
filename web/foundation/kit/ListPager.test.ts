// @vitest-environment jsdom
// The pager under a counted list: hidden for one page, the rows shown and
// the page buttons on a wide screen, the short form on a phone.
import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import ListPager from './ListPager.vue'

describe('ListPager', () => {
  const pager = (props: { total: number; pageSize: number; page: number; isMobile?: boolean; noun?: string }) =>
    mount(ListPager, { props: { noun: 'transactions', ...props, 'onUpdate:page': () => {} } })

  it('shows nothing for a single page', () => {
    expect(pager({ total: 20, pageSize: 20, page: 1 }).find('[data-testid="list-pager"]').exists()).toBe(false)
  })

  it('on a wide screen: the summary, First, arrows, page buttons with the ellipsis as text, Last', async () => {
    const w = pager({ total: 200, pageSize: 20, page: 5 })
    expect(w.get('[data-testid="pager-showing"]').text()).toBe('Showing 81 to 100 of 200 transactions')
    expect(w.findAll('button').map((b) => b.attributes('aria-label') ?? b.text())).toEqual([
      'First', 'Previous page', '1', '4', '5', '6', '10', 'Next page', 'Last',
    ])
    expect(w.findAll('span').filter((s) => s.text() === '...')).toHaveLength(2)
    expect(w.get('[aria-current="page"]').text()).toBe('5')
    await w.findAll('button').find((b) => b.text() === '10')!.trigger('click')
    await w.findAll('button').find((b) => b.text() === 'First')!.trigger('click')
    await w.get('[aria-label="Next page"]').trigger('click')
    expect(w.emitted('update:page')).toEqual([[10], [1], [6]])
  })

  it.each([
    { total: 45, page: 3, noun: 'expenses', text: 'Showing 41 to 45 of 45 expenses' },
    { total: 41, page: 1, noun: 'rows', text: 'Showing 1 to 20 of 41 rows' },
  ])('names the rows it counts: $text', ({ total, page, noun, text }) => {
    expect(pager({ total, pageSize: 20, page, noun }).get('[data-testid="pager-showing"]').text()).toBe(text)
  })

  it('on a phone: page of pages, the total, Previous and Next, which stop at the ends', async () => {
    const w = pager({ total: 45, pageSize: 20, page: 1, isMobile: true })
    expect(w.get('[data-testid="pager-page"]').text()).toBe('Page 1 of 3')
    expect(w.text()).toContain('45 total')
    const [previous, next] = w.findAll('button')
    expect([previous.text(), previous.attributes('disabled'), next.text()]).toEqual(['Previous', '', 'Next'])
    await next.trigger('click')
    expect(w.emitted('update:page')).toEqual([[2]])
  })

  it('a page past the end of a shrunk list reads as its last page', () => {
    const w = pager({ total: 15, pageSize: 10, page: 3 })
    expect(w.get('[data-testid="pager-showing"]').text()).toBe('Showing 11 to 15 of 15 transactions')
    expect(w.get('[aria-current="page"]').text()).toBe('2')
  })

  it('in the rental lists\' form: always shown, the page size offered, the pages around the current one, the rows joined by a dash', async () => {
    const rental = (total: number, page: number) =>
      mount(ListPager, {
        props: { total, page, pageSize: 20, sizes: [10, 20, 50], narrowBelow: 'md', always: true, dash: true, aroundCurrent: true, 'onUpdate:page': () => {}, 'onUpdate:pageSize': () => {} },
        attrs: { 'data-testid': 'tenants-pager' },
      })
    const one = rental(5, 1)
    expect(one.find('[data-testid="tenants-pager"]').exists()).toBe(true)
    expect(one.get('[data-testid="pager-showing"]').text()).toBe('Showing 1-5 of 5')
    const many = rental(200, 4)
    expect(many.get('[data-testid="pager-showing"]').text()).toBe('Showing 61-80 of 200')
    const wide = many.get('[data-pager-form="wide"]')
    expect(wide.findAll('[data-testid="pager-button"]').map((b) => b.text())).toEqual(['1', '3', '4', '5', '10'])
    expect(wide.findAll('span').filter((s) => s.text() === '...')).toHaveLength(2)
    expect(many.findAll('[data-testid="pager-size"]')).toHaveLength(2)
    expect(rental(0, 1).get('[data-testid="pager-showing"]').text()).toBe('Showing 0-0 of 0')
  })
})
