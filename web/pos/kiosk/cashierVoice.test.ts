// @vitest-environment jsdom
// Spoken commands on the phone till: the page mounted on a real store, with
// a fake recorder, speech and transcription. Each case records a phrase,
// sends it and reads what the till did, said and showed.
import { afterEach, describe, expect, it } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { PaymentProvider } from '../../foundation/records/index'
import { posFixture } from '../../testing/pos/posFixture'
import { PosCustomer, PosProduct } from '../core/index'
import PosCashierMobilePage from './PosCashierMobilePage.vue'
import type { VoiceDeps } from './useVoiceOrdering'
import { addProduct, recomputeCart } from './cashierCart'

let wrapper: VueWrapper | null = null
afterEach(() => {
  wrapper?.unmount()
  wrapper = null
  document.body.innerHTML = ''
})

const product = (id: number, name: string, sell: number, quantity = 50) => Object.assign(new PosProduct(), { id, name, sell, quantity, sku: `S${id}` })

async function phoneTill(lines: [PosProduct, number][] = []) {
  const fx = posFixture()
  for (const p of [product(401, 'Soda 500ml', 60), product(402, 'Soda 2L', 190), product(201, 'White Bread 400g', 86)]) fx.store.products.set(p.id, p)
  fx.store.customers.set(7, Object.assign(new PosCustomer(), { id: 7, name: 'Mary Atieno', phone: '0799890123' }))
  for (const [p, n] of lines) for (let i = 0; i < n; i++) addProduct(fx.store.cashier, fx.store.products.get(p.id)!)

  const spoken: string[] = []
  const events = new EventTarget()
  const listeners = new Map<string, (data: never) => void>()
  let nextTranscript = ''
  const deps: VoiceDeps = {
    startRecording: async () => {},
    stopRecording: async () => {},
    listen: async (event, fn) => {
      listeners.set(event, fn)
      return { remove: () => listeners.delete(event) }
    },
    speak: async ({ text }) => void spoken.push(text),
    // The service answers at once with the phrase the test chose.
    systemBusiness: () => ({
      API_TRANSCRIBE_AUDIO: () => events.dispatchEvent(new CustomEvent('transcriptionReceived', { detail: { transcription: nextTranscript } })),
    }),
    events,
    now: () => 0,
    setTimeout: () => 0,
    clearTimeout: () => {},
    setInterval: () => 0,
    clearInterval: () => {},
  }
  wrapper = mount(PosCashierMobilePage, {
    props: { pos: fx.store, providers: () => [Object.assign(new PaymentProvider(), { id: 1, category: 1, name: 'Cash' })], drawerAllowed: true, voiceDeps: deps },
    attachTo: document.body,
  })
  await flushPromises()
  await wrapper.get('[data-testid="voice-start"]').trigger('click')
  await flushPromises()

  /** Records a phrase and sends it, as the hidden "Send" would. */
  async function say(text: string): Promise<void> {
    nextTranscript = text
    listeners.get('audioCaptured')?.({ audioData: [0.1, -0.2], sampleRate: 16000, duration: 1 } as never)
    await wrapper!.get('[data-testid="voice-send"]').trigger('click')
    await flushPromises()
  }
  const toast = () => {
    const el = document.querySelector('[data-testid="notification-toast"]')
    return el ? { type: el.getAttribute('data-type'), text: el.textContent?.replace(/\s+/g, ' ').trim() ?? '' } : null
  }
  const cart = () => fx.store.cashier.cart.items.map((l) => [l.product.id, l.quantity])
  return { fx, spoken, say, toast, cart, step: () => wrapper!.get('[data-testid="pos-cashier-mobile"]').attributes('data-step') }
}

describe('voice on the phone till', () => {
  it('starts by saying it is listening; "add two sodas" adds 2 to the soda line', async () => {
    const t = await phoneTill([[product(401, '', 0), 1]])
    expect(t.spoken).toEqual(['Listening'])
    await t.say('Add two sodas.')
    expect(t.cart()).toEqual([[401, 3]])
    expect(t.fx.store.cashier.cart.total).toBe(180)
    expect(t.spoken.at(-1)).toBe('Added 2 Soda 500ml')
    expect(t.toast()).toMatchObject({ type: 'success' })
    expect(t.toast()!.text).toContain('2x Soda 500ml')
  })

  it('adds a new line with the spoken quantity, and refuses past the stock as a tap does', async () => {
    const t = await phoneTill()
    await t.say('add 3 bread')
    expect(t.cart()).toEqual([[201, 3]])
    t.fx.store.products.get(201)!.quantity = 4
    await t.say('add two bread')
    expect(t.cart()).toEqual([[201, 3]])
    expect(t.toast()).toMatchObject({ type: 'warning' })
    expect(t.toast()!.text).toContain('Max 4 pcs available')
  })

  it('removing more than a line holds removes the line; less reduces it', async () => {
    const t = await phoneTill([[product(401, '', 0), 3], [product(201, '', 0), 2]])
    await t.say('remove 1 bread')
    expect(t.cart()).toEqual([[401, 3], [201, 1]])
    expect(t.spoken.at(-1)).toBe('Removed 1 White Bread 400g')
    await t.say('remove five sodas')
    expect(t.cart()).toEqual([[201, 1]])
    expect(t.spoken.at(-1)).toBe('Removed Soda 500ml')
    await t.say('remove soda')
    expect(t.spoken.at(-1)).toBe('Soda 500ml not in cart')
  })

  it('"total" speaks the total of the lines and shows the cart', async () => {
    const t = await phoneTill()
    const c = t.fx.store.cashier
    addProduct(c, product(501, 'A', 100))
    addProduct(c, product(502, 'B', 50))
    c.discountEnabled = true
    c.discountAmount = 20
    c.taxEnabled = true
    c.taxAmount = 16
    recomputeCart(c)
    await t.say("what's the total")
    expect(t.spoken.at(-1)).toBe('Total is 146 shillings for 2 items')
    expect(t.step()).toBe('cart')
  })

  it('an unknown text is not recognised and warns', async () => {
    const t = await phoneTill()
    await t.say('hello there')
    expect(t.spoken.at(-1)).toBe('Command not recognized')
    expect(t.toast()).toMatchObject({ type: 'warning' })
    expect(t.toast()!.text).toContain('Could not understand command')
  })

  it('selects customers by name and "cash", and checkout needs items', async () => {
    const t = await phoneTill()
    await t.say('checkout')
    expect(t.spoken.at(-1)).toBe('Cart is empty')
    await t.say('select customer mary')
    expect([t.fx.store.cashier.customerId, t.spoken.at(-1)]).toEqual([7, 'Customer Mary Atieno selected'])
    await t.say('walk-in customer')
    expect([t.fx.store.cashier.customerId, t.spoken.at(-1)]).toEqual([1, 'Cash customer selected'])
    await t.say('customer zebedayo')
    expect(t.spoken.at(-1)).toBe('Customer zebedayo not found')
  })
})
