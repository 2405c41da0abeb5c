import { describe, expect, it } from 'vitest'
import { sfsToJson } from '../../foundation/sfs/index'
import { canSubmitDisburse, disburseBody, entryMarks, normalizeDisbursePhone, parseDisburseLines, parseIntoState, removeEntry } from './disburse'
import { newDisburseState, type DisburseMode } from './store'

describe('disbursement phones', () => {
  it.each([
    ['the country code with a plus and spaces', '+254 712 345 678', '0712345678'],
    ['a local number stays', '0712345678', '0712345678'],
    ['nine digits get the 0', '712345678', '0712345678'],
    ['254 without a plus', '254112345678', '0112345678'],
    ['five digits are kept as they are', '12345', '12345'],
    ['no digits give nothing', 'call me', ''],
    ['dashes and brackets', '(0712)-345-678', '0712345678'],
  ])('%s', (_name, text, expected) => {
    expect(normalizeDisbursePhone(text)).toBe(expected)
  })
})

describe('reading a pasted list', () => {
  const parse = (text: string, mode: DisburseMode, def = 0) => parseDisburseLines(text, mode, def)
  it.each<[string, string, DisburseMode, number, { phone: string; amount: number; kid: string }[]]>([
    ['client: phone and amount', '0712345678,1500', 'client', 0, [{ phone: '0712345678', amount: 1500, kid: '' }]],
    ['client: a phone alone is dropped without a default', '0712345678', 'client', 0, []],
    ['client: a phone alone takes a default of 500', '0712345678', 'client', 500, [{ phone: '0712345678', amount: 500, kid: '' }]],
    ['client: spaces around parts and blank lines', '\n  +254 722 000 111 , 250.5 \n\n', 'client', 0, [{ phone: '0722000111', amount: 250.5, kid: '' }]],
    ['client: lines ended by carriage returns too', '0712345678,10\r\n0722000111,20\r0733000222,30', 'client', 0, [{ phone: '0712345678', amount: 10, kid: '' }, { phone: '0722000111', amount: 20, kid: '' }, { phone: '0733000222', amount: 30, kid: '' }]],
    ['client: a thousands comma is not taken', '0712345678,1,000', 'client', 0, []],
    ['client: nor one with decimals', '0712345678,12,000.50', 'client', 0, []],
    ['client: amounts are read strictly', '0712345678,100abc', 'client', 0, []],
    ['client: a zero amount is dropped', '0712345678,0', 'client', 500, []],
    ['client: five digits are a phone here', '12345,20', 'client', 0, [{ phone: '12345', amount: 20, kid: '' }]],
    ['client: no digits, no phone', 'abc,20', 'client', 0, []],
    ['agent: phone, id and amount', '0712345678,30218845,2000', 'agent', 0, [{ phone: '0712345678', amount: 2000, kid: '30218845' }]],
    ['agent: phone and id take the default', '0712345678,30218845', 'agent', 700, [{ phone: '0712345678', amount: 700, kid: '30218845' }]],
    ['agent: a phone alone is dropped', '0712345678', 'agent', 700, []],
    ['agent: a third part that is not a number', '0712345678,30218845,abc', 'agent', 700, []],
    ['agent: a thousands comma is not taken', '0712345678,30218845,2,500', 'agent', 700, []],
    ['agent: a blank id', '0712345678, ,100', 'agent', 0, []],
  ])('%s', (_name, text, mode, def, expected) => {
    expect(parse(text, mode, def).entries).toEqual(expected)
  })

  it('lists the lines not taken as pasted', () => {
    const { entries, rejected } = parse('0712345678,100\n0712345679,1,000\n  junk  \n0111222333,2000', 'client')
    expect(entries.map((e) => e.phone)).toEqual(['0712345678', '0111222333'])
    expect(rejected).toEqual(['0712345679,1,000', 'junk'])
  })

  it('marks repeated phones and phones that are not mobile numbers', () => {
    const { entries } = parse('0712345678,1\n0712345678,2\n12345,3\n0812345678,4\n0112345678,5', 'client')
    expect(entryMarks(entries)).toEqual([
      { repeated: true, badPhone: false },
      { repeated: true, badPhone: false },
      { repeated: false, badPhone: true },
      { repeated: false, badPhone: true },
      { repeated: false, badPhone: false },
    ])
  })

  it('opens the review only when something was kept, and goes back when the last entry goes', () => {
    const s = newDisburseState()
    s.rawInput = '0712345678'
    parseIntoState(s)
    expect([s.entries.length, s.activeTab]).toEqual([0, 'input'])
    s.rawInput = '0712345678,10'
    parseIntoState(s)
    expect([s.entries.length, s.activeTab]).toEqual([1, 'review'])
    removeEntry(s, 0)
    expect(s.activeTab).toBe('input')
  })
})

describe('the bulk disbursement request', () => {
  it.each<[DisburseMode, number, string[]]>([
    ['client', 5, ['', '']],
    ['agent', 4, ['30218845', '22110033']],
  ])('in %s mode names method %i and sums the amounts in cents', (mode, method, kids) => {
    const s = Object.assign(newDisburseState(), {
      paymentMode: mode, selectedProviderId: 6, selectedProviderSourceId: mode === 'client' ? 5 : 0, selectedExpenseCategory: 4, description: 'Casuals',
      entries: [{ phone: '0712345678', amount: 0.1, kid: '30218845' }, { phone: '0112345678', amount: 0.2, kid: '22110033' }],
    })
    expect(canSubmitDisburse(s)).toBe(true)
    expect(sfsToJson(disburseBody(s))).toEqual({
      method, providerId: 6, providerSourceId: mode === 'client' ? 5 : 0, expenseCategory: 4, description: 'Casuals', total: 0.3,
      users: [{ phone: '0712345678', amount: 0.1, kid: kids[0] }, { phone: '0112345678', amount: 0.2, kid: kids[1] }],
    })
  })

  it.each<[string, Partial<ReturnType<typeof newDisburseState>>]>([
    ['no entries', { entries: [] }],
    ['no method', { selectedProviderId: 0 }],
    ['no category', { selectedExpenseCategory: 0 }],
    ['while processing', { isProcessing: true }],
    ['an entry without an amount', { entries: [{ phone: '0712345678', amount: 0, kid: 'x' }] }],
    ['an agent entry without an ID number', { paymentMode: 'agent', entries: [{ phone: '0712345678', amount: 5, kid: ' ' }] }],
  ])('cannot be sent with %s', (_name, change) => {
    const s = Object.assign(newDisburseState(), { selectedProviderId: 6, selectedExpenseCategory: 4, entries: [{ phone: '0712345678', amount: 5, kid: '' }] }, change)
    expect(canSubmitDisburse(s)).toBe(false)
  })
})
