// @vitest-environment jsdom
// The filter bar of the transaction views.
import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { reactive } from 'vue'
import { newProviderPageState } from './pageState'
import TransactionFilterBar from './TransactionFilterBar.vue'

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
