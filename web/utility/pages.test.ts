// @vitest-environment jsdom
// The printed statement's texts and marks, and the customer picker as a
// person uses it.
import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { loadPrintTemplate, printTemplateFor } from '../foundation/print/printTemplates'
import { UtilityCustomer, UtilityCustomerPayment, UtilityReading } from './records'
import { buildStatement } from './statement'
import { statementJob, type StatementPrintData } from './printing'
import { registerArea } from '../foundation/areas/registry'
import { utilityArea } from './area'
import PrintUtilityCustomerStatement from './print/PrintUtilityCustomerStatement.vue'
import UtilityCustomerSelect from './UtilityCustomerSelect.vue'

const customer = (fields: Partial<UtilityCustomer>) => Object.assign(new UtilityCustomer(), fields)

function printed(balance: number, debt: number, letterhead = { companyName: 'Maji Safi Water', tagline: 'Clean water', companyAddress: 'Namanga Road' }) {
  const c = customer({ id: 6, name: 'Peter Koech', account: 'MS-0006', phone: '+254737002537', address: 'Plot 43', debt, balance })
  const readings = [Object.assign(new UtilityReading(), { id: 11, cid: 6, prev: 335, reading: 359, units: 24, rate: 135, amount: 3240, rdate: '2026-10-20 00:00:00' })]
  const payments = [Object.assign(new UtilityCustomerPayment(), { id: 8, cid: 6, amount: 4240, method: 3, created: '2026-10-30 12:42:00' })]
  const statement = buildStatement(c, readings, payments, new Map([[3, { name: 'Riverside Paybill' }]]))
  const job = statementJob(c, statement, letterhead, new Date(Date.UTC(2026, 10, 20, 6, 30)))
  const w = mount(PrintUtilityCustomerStatement, { props: { printData: job.data as StatementPrintData, now: new Date(2026, 10, 20) } })
  return { job, text: w.text(), w }
}

describe('printed statement', () => {
  it('is the job of the statement template, A4 portrait, under the customer\'s file name', async () => {
    registerArea(utilityArea)
    const { job } = printed(-1000, 1000)
    await loadPrintTemplate(job.name)
    expect([job.name, job.filename, job.pageSize, job.orientation]).toEqual(['utility-customer-statement', 'Statement_Peter_Koech_2026-11-20.pdf', 7, 0])
    expect(printTemplateFor(job.name)).toBe(PrintUtilityCustomerStatement)
    expect(job.data).toMatchObject({ openingBalance: 1000, readingTotal: 4240, paymentTotal: 4240, closingBalance: -1000, statementDate: '2026-11-20T06:30:00.000Z' })
  })

  it('shows the brought-forward line as "B/F" with "-" for its date, readings with units and rate, and running marks', () => {
    const { w } = printed(-1000, 1000)
    const rows = w.findAll('tbody tr').map((r) => r.findAll('td').map((d) => d.text()))
    expect(rows.slice(0, 3)).toEqual([
      ['-', 'B/F', 'Opening Balance (Previous System)', 'KSh 1,000.00', '-', 'KSh 1,000.00 DR'],
      ['Oct 20, 2026', 'Reading', '335 → 359 (24 units @ KSh 135.00)', 'KSh 3,240.00', '-', 'KSh 4,240.00 DR'],
      ['Oct 30, 2026', 'Payment', 'Payment (Riverside Paybill)', '-', 'KSh 4,240.00', 'KSh 0.00 CR'],
    ])
    expect(rows[3]).toEqual(['Period Totals', 'KSh 4,240.00', 'KSh 4,240.00', 'KSh 1,000.00 DR'])
  })

  it.each([
    [-1000, 1000, 'KSh 1,000.00 DR', 'KSh 1,000.00 (DR)'],
    [250, 0, 'KSh 250.00 CR', 'KSh 0.00'],
    [0, -50, 'KSh 0.00 CR', 'KSh 50.00 (CR)'],
  ])('marks a closing balance of %f (opening debt %f) as "%s", brought forward "%s"', (balance, debt, closing, forward) => {
    const { w, text } = printed(balance, debt)
    expect(w.get('[data-testid="print-closing"]').text()).toBe(closing)
    expect(text).toContain(`Opening Balance (Brought Forward): ${forward}`)
  })

  it('leaves out the letterhead lines a deployment does not set, and says when there is nothing', () => {
    const w = mount(PrintUtilityCustomerStatement, {
      props: {
        printData: { companyName: 'Maji Safi Water', customer: { id: 1, name: 'A', account: '', phone: '', address: '' }, statementDate: '', openingBalance: 0, readingTotal: 0, paymentTotal: 0, closingBalance: 0, entries: [] },
      },
    })
    expect(w.find('header').findAll('p')).toHaveLength(0)
    expect(w.text()).toContain('No transactions found')
    expect(w.text()).toContain('ACCOUNT STATEMENT')
  })
})

describe('customer picker', () => {
  const pool = new Map(
    [
      customer({ id: 1, name: 'Abdi Hassan', account: 'MS-0001', phone: '+254711000001', enabled: true, debt: 500 }),
      customer({ id: 2, name: 'Abdi Disabled', account: 'MS-0002', enabled: false }),
      customer({ id: 3, name: 'Abdirahman Noor', account: 'MS-0003', phone: '+254711000003', enabled: true }),
    ].map((c) => [c.id, c]),
  )
  const picker = (props: Record<string, unknown> = {}) =>
    mount(UtilityCustomerSelect, { props: { modelValue: null, customers: pool, ...props }, attachTo: document.body, global: { stubs: { RouterLink: true } } })

  it('searches from three characters, shows the enabled matches with their badges, and emits the chosen id', async () => {
    const w = picker({ excludeCustomerId: 3 })
    expect(w.get('[data-testid="customer-select-trigger"]').text()).toBe('Select Customer')
    await w.get('[data-testid="customer-select-trigger"]').trigger('click')
    const search = w.get('[data-testid="customer-select-search"]')
    await search.setValue('ab')
    expect(w.get('[data-testid="customer-select-status"]').text()).toBe('Type at least 3 characters to search')
    await search.setValue('abd')
    expect(w.get('[data-testid="customer-select-status"]').text()).toBe('Showing 1 result')
    const option = w.get('[data-testid="customer-select-option"]')
    expect(option.text()).toContain('Owes KSh 500.00')
    await option.trigger('click')
    expect(w.emitted('update:modelValue')).toEqual([[1]])
    expect(w.find('[data-testid="customer-select-search"]').exists()).toBe(false)
    w.unmount()
  })

  it('shows the chosen customer with a clear button, but no clear button when disabled', async () => {
    const w = picker({ modelValue: 1 })
    expect(w.get('[data-testid="customer-select-trigger"]').text()).toBe('Abdi Hassan')
    await w.get('[data-testid="customer-select-clear"]').trigger('click')
    expect(w.emitted('update:modelValue')).toEqual([[null]])
    await w.setProps({ disabled: true })
    expect(w.find('[data-testid="customer-select-clear"]').exists()).toBe(false)
    w.unmount()
  })
})
