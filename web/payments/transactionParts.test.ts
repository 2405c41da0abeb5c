// @vitest-environment jsdom
// The filter bar and the pager of the transaction views.
import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { reactive } from 'vue'
import { newProviderPageState } from './pageState'
import TransactionFilterBar from './TransactionFilterBar.vue'
import TransactionPager from './TransactionPager.vue'

describe('TransactionPager', () => {
  const pager = (props: { total: number; pageSize: number; page: number; isMobile?: boolean }) =>
    mount(TransactionPager, { props: { ...props, 'onUpdate:page': () => {} } })

  it('shows nothing for a single page', () => {
    expect(pager({ total: 20, pageSize: 20, page: 1 }).find('[data-testid="transaction-pager"]').exists()).toBe(false)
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

  it('on a phone: page of pages, the total, Previous and Next, which stop at the ends', async () => {
    const w = pager({ total: 45, pageSize: 20, page: 1, isMobile: true })
    expect(w.get('[data-testid="pager-page"]').text()).toBe('Page 1 of 3')
    expect(w.text()).toContain('45 total')
    const [previous, next] = w.findAll('button')
    expect([previous.text(), previous.attributes('disabled'), next.text()]).toEqual(['Previous', '', 'Next'])
    await next.trigger('click')
    expect(w.emitted('update:page')).toEqual([[2]])
  })
})

describe('TransactionFilterBar', () => {
  it('sets the period, shows the custom dates only for "custom", and edits the search of the page state', async () => {
    const state = reactive(newProviderPageState())
    const w = mount(TransactionFilterBar, { props: { state, usersMap: new Map([[2, 'Otieno Manager']]), pageSize: 20 } })
    expect(w.findAll('[data-testid^="time-filter-"]').map((b) => b.text())).toEqual([
      'Today', 'Yesterday', 'Last Week', 'Last Month', 'Last 6 Months', 'All Time', 'Custom Range',
    ])
    expect(w.get('[data-testid="time-filter-today"]').attributes('aria-pressed')).toBe('true')
    expect(w.find('[data-testid="custom-range"]').exists()).toBe(false)
    await w.get('[data-testid="time-filter-custom"]').trigger('click')
    expect(state.customDateRange.timeFilter).toBe('custom')
    expect(w.get('[data-testid="custom-range"]').text()).toContain('Start Date')
    expect(w.get('[data-testid="custom-range"]').text()).toContain('End Date')
    const start = w.get('#transactions-start')
    await start.setValue('2026-02-01')
    expect(state.customDateRange.startDate).toBe('2026-02-01 00:00:00')

    const search = w.get('[data-testid="transactions-search"]')
    expect(search.attributes('placeholder')).toBe('Search by name, phone, amount or reference...')
    await search.setValue('SLK4')
    expect(state.searchTerm).toBe('SLK4')
    expect(w.get('[data-testid="transactions-page-size"]').text()).toBe('20/page')
    expect(w.get('[data-testid="transactions-status"]').text()).toBe('All Status')
    expect(w.get('[data-testid="transactions-user"]').text()).toBe('All Users')
  })

  it('shows "Loading" while a range request runs', async () => {
    const w = mount(TransactionFilterBar, { props: { state: reactive(newProviderPageState()), loading: true } })
    expect(w.get('[data-testid="transactions-loading"]').text()).toBe('Loading')
    await w.setProps({ loading: false })
    expect(w.find('[data-testid="transactions-loading"]').exists()).toBe(false)
  })
})
