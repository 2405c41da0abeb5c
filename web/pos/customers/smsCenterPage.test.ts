// The SMS centre page against a point-of-sale store on a recording
// connection: what it sends, what a success and a failure leave behind,
// the controls held still while sending, and the selection after a sync.
import { describe, expect, it } from 'vitest'
import { effectScope, nextTick } from 'vue'
import { posFixture } from '../../testing/pos/posFixture'
import { createSmsCenterPage } from './smsCenterPage'

const CUSTOMERS = {
  '2': { id: 2, name: 'Jane Wanjiru', phone: '0712345678', balance: -1200 },
  '3': { id: 3, name: 'Peter Ochieng', phone: '0722456789', balance: -300 },
  '4': { id: 4, name: 'Amina Hassan', phone: '0733567890', balance: 50 },
  '7': { id: 7, name: 'Mary Atieno', phone: '0799890123', balance: -5206, smsDisabled: true },
}

function setup() {
  const f = posFixture()
  f.push({ k: 'customers', p: CUSTOMERS })
  const scope = effectScope()
  const page = scope.run(() => createSmsCenterPage(f.store))!
  return { f, page }
}

describe('the SMS centre page', () => {
  it('offers those who take texts and notes the one hidden', () => {
    const { page } = setup()
    expect(page.offered.value.map((c) => c.id)).toEqual([2, 3, 4])
    expect(page.hidden.value).toBe('1 customer with SMS disabled is hidden from this list.')
  })

  it('sends the untrimmed message to the chosen in order, and clears both once the service took it', () => {
    const { f, page } = setup()
    page.state.search = 'jane'
    page.quick('withDebt')
    page.toggle(4)
    page.state.message = '  Dear {name} '
    expect(page.canSend.value).toBe(true)
    page.send()
    expect(f.sent.at(-1)!.json).toEqual({ customers: [2, 3, 4], message: '  Dear {name} ', b: 2 })
    f.reply({})
    expect([page.state.message, page.state.selected]).toEqual(['', []])
  })

  it('keeps the message and the selection after a failed send, for a retry', () => {
    const { f, page } = setup()
    page.quick('all')
    page.state.message = 'Hello'
    page.send()
    f.fail('Refused')
    expect([page.state.message, page.state.selected, f.toasts.at(-1)]).toEqual(['Hello', [2, 3, 4], 'error:Bulk SMS:Refused'])
    page.send()
    expect(f.sent.length).toBe(2)
  })

  it('holds the message and the selection still while a text is on its way, and sends nothing twice', () => {
    const { f, page } = setup()
    page.toggle(2)
    page.state.message = 'Hello'
    page.send()
    expect([page.sending.value, page.canSend.value]).toEqual([true, false])
    page.toggle(3)
    page.toggleAll()
    page.quick('all')
    page.addPlaceholder('{name}')
    page.useTemplate('Other')
    page.send()
    expect([f.sent.length, page.state.selected, page.state.message]).toEqual([1, [2], 'Hello'])
  })

  it.each([
    ['no message', '', [2]],
    ['a message of spaces', '   ', [2]],
    ['no one chosen', 'Hello', []],
  ])('sends nothing with %s', (_, message, selected) => {
    const { f, page } = setup()
    Object.assign(page.state, { message, selected })
    page.send()
    expect([page.canSend.value, f.sent.length]).toEqual([false, 0])
  })

  it('lets go of a chosen customer whose texts are turned off by a sync', async () => {
    const { f, page } = setup()
    page.quick('withDebt')
    f.push({ k: 'customers', p: { '3': { ...CUSTOMERS['3'], smsDisabled: true } } })
    await nextTick()
    expect([page.state.selected, page.hidden.value]).toEqual([[2], '2 customers with SMS disabled are hidden from this list.'])
  })
})
