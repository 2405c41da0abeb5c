// The customers page's list and create views against a point-of-sale store
// on a recording connection: filters back to page 1, paging kept in the
// store, the header figures, and a customer created with an empty e-mail.
import { describe, expect, it } from 'vitest'
import { effectScope } from 'vue'
import { posFixture } from '../../testing/pos/posFixture'
import { createCustomersPage, VIEW_CREATE, VIEW_LIST } from './customersPage'

function setup() {
  const f = posFixture()
  const customers: Record<string, unknown> = {}
  for (let id = 2; id <= 26; id++) customers[id] = { id, name: `Customer ${id}`, phone: `07${id}`, balance: id % 3 === 0 ? -100 : id % 3 === 1 ? 50 : 0, created: '2026-01-05 08:30:00' }
  f.push({ k: 'customers', p: customers })
  const page = effectScope().run(() => createCustomersPage(f.store))!
  return { f, page }
}

describe('the customers page', () => {
  it('pages the list from the store, and goes back to page 1 when a filter or the page size changes', () => {
    const { f, page } = setup()
    page.goToPage(2)
    expect([page.paged.value.first, page.paged.value.last, page.paged.value.total]).toEqual([21, 25, 25])
    page.setBalance('debt')
    expect([f.store.customersState.currentPage, page.paged.value.total, page.activeFilters.value]).toEqual([1, 8, 1])
    page.goToPage(9)
    expect(f.store.customersState.currentPage).toBe(1)
    page.clearFilters()
    page.setPageSize(10)
    page.goToPage(3)
    page.setSearch('customer 2')
    expect([f.store.customersState.currentPage, page.paged.value.rows.map((c) => c.id)]).toEqual([1, [2, 20, 21, 22, 23, 24, 25, 26]])
  })

  it('sums the header figures over every customer, whatever is listed', () => {
    const { page } = setup()
    page.setSearch('nobody')
    expect(page.figures.value).toEqual({ count: 25, debt: 800, credit: 400, net: 400, netLabel: 'Owed' })
    expect(page.counts.value).toEqual({ all: 25, debt: 8, credit: 8, zero: 9 })
  })

  it('creates a customer with name and phone only, stays on the form and blanks it after a success', () => {
    const { f, page } = setup()
    page.openCreate()
    expect(f.store.customersState.viewMode).toBe(VIEW_CREATE)
    Object.assign(f.store.customersState.createForm, { name: 'Wambui Njeri', phone: '' })
    expect([page.canCreate.value, page.create(), f.sent.length]).toEqual([false, 0, 0])
    f.store.customersState.createForm.phone = '0712000111'
    page.create()
    expect(f.sent[0]).toMatchObject({ code: 2013, json: { customer: { id: 0, name: 'Wambui Njeri', phone: '0712000111', email: '' } } })
    expect(page.canCreate.value).toBe(false)
    f.reply({})
    expect([f.store.customersState.createForm.name, f.store.customersState.viewMode]).toEqual(['', VIEW_CREATE])
    page.cancelCreate()
    expect(f.store.customersState.viewMode).toBe(VIEW_LIST)
  })
})
