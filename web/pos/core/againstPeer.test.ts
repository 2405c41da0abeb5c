// The point-of-sale store over a real connection to the stand-in: it loads
// the demo shop, sells a cart the stand-in accepts to the cent, holds the
// pushed ticket and stock by the time the reply's continuation runs, and
// hands the reply's receipts to the receipt printing.
import { afterEach, describe, expect, it } from 'vitest'
import { SFSObject } from '../../foundation/sfs/index'
import { MessageCode } from '../../foundation/messageCodes'
import { ModuleType } from '../../foundation/business/types'
import { memoryStorage } from '../../foundation/boot/storage'
import { DeviceType } from '../../foundation/device/deviceType'
import { startPeer, type Peer } from '../../../peer/server'
import { seedDemoCompany } from '../../../peer/seed'
import { LOOSE_GOODS } from '../../../peer/areas/pos/inventory'
import { closeStandInClients, standInClient } from '../../testing/standInClient'
import { until } from '../../testing/until'
import { createPosBusiness, type PosBusiness } from './posStore'
import type { CartLine } from './state/cashier'
import type { ReceiptData } from './receipts/receiptData'

let peer: Peer | null = null

afterEach(async () => {
  closeStandInClients()
  await peer?.close()
  peer = null
})

/** The shop's store on a client signed in as `uid`, initialised as the app does. */
async function shopClient(p: Peer, uid: number) {
  const { clock, ctx, registry, ask, signIn } = standInClient(p)
  const toasts: string[] = []
  const printed: unknown[] = []
  const created = createPosBusiness(ctx, {
    notifier: () => ({
      postNotificationSuccess: (t, m) => void toasts.push(`success:${t}:${m}`),
      postNotificationError: (t, m) => void toasts.push(`error:${t}:${m}`),
      postConfirmNotification: () => {},
    }),
    storage: () => memoryStorage(),
    deviceType: () => DeviceType.DEVICE_WEB,
    now: () => new Date(clock.now()),
    printDocument: () => {},
    receiptHost: () => ({ document: null, announceActivity: () => {}, sendToPrinter: async () => {}, setTimeout: clock.setTimeout }),
  })
  Object.assign(created.model, { id: 2, type: ModuleType.SUITE_USER_POS })
  registry.register(2, created)
  const store = registry.getBusiness(2) as PosBusiness
  store.processReceiptPrint = async (receipts: unknown) => void printed.push(receipts)
  await signIn(uid)
  await ask(2, MessageCode.MESSAGE_INIT_ADMIN, new SFSObject())
  store.makeAdminRoutes()
  return { store, toasts, printed }
}

describe('the point-of-sale store against the stand-in', () => {
  it('loads the shop, then sells a cart that the stand-in keeps, with its stock and receipts', async () => {
    peer = await startPeer({ company: seedDemoCompany(new Date(2026, 0, 15, 12, 0, 0)) })
    const { store, toasts, printed } = await shopClient(peer, 3)
    expect(store.products.size).toBe(60 + LOOSE_GOODS.length)
    expect(store.posSettings.businessName).toBe('Duka Kuu Supermarket')
    expect(store.invoiceSettings.paymentMethods).toEqual({ '2': { name: 'Duka Kuu Till', details: { 'Till Number': '5123456' } } })
    expect(store.activeSession.session).toBeGreaterThan(0)
    const heldTickets = store.tickets.size

    // A cart as the till builds it: a line of milk and half a kilogram of sugar, discounted.
    const milk = store.products.get(101)!
    const sugar = store.products.get(301)!
    const line = (p: typeof milk, quantity: number): CartLine => ({ product: p, quantity, displayQuantity: quantity, unitPrice: p.sell, subtotal: quantity * p.sell, unitType: p.baseunit })
    const c = store.cashier
    c.cart.items = [line(milk, 3), line(sugar, 0.5)]
    c.cart.subtotal = 3 * milk.sell + 0.5 * sugar.sell
    c.cart.discount = 5
    c.cart.total = c.cart.subtotal - 5
    c.payments = { 1: c.cart.total, 2: 0 }
    const milkBefore = milk.quantity

    const reply = await new Promise<SFSObject>((resolve) => store.API_SUBMIT_TICKET({ credit: 50_000, debit: 50_000 - Math.round(c.cart.total * 100), note: 'Cash sale' }, resolve))
    // By the time the reply arrives the pushes are in the store.
    const id = reply.getLong('ticketId')!
    expect(store.tickets.size).toBe(heldTickets + 1)
    expect(store.tickets.get(id)).toMatchObject({ cid: 1, total: 280, discount: 5, status: 1, uid: 3 })
    expect(store.DECODE_TICKET_DETAILS(store.tickets.get(id)!).failed).toBe(false)
    expect(store.products.get(101)!.quantity).toBe(milkBefore - 3)
    expect(toasts).toEqual(['success:Ticket Created:Order submitted successfully!'])
    expect(store.cashier.cart.items).toEqual([])
    const receipts = (printed[0] as string[]).map((t) => JSON.parse(t) as ReceiptData)
    expect(receipts.map((r) => [r.total, r.showPrices])).toEqual([[280, true], [280, false]])

    // A reprint of that ticket comes back as one copy marked as a reprint.
    store.API_REPRINT_TICKET(id)
    await until(() => printed.length === 2, 'the reprint')
    expect((printed[1] as string[]).map((t) => (JSON.parse(t) as ReceiptData).isReprint)).toEqual([true])
  })

  it('shows the stand-in\'s refusal and keeps the cart when the totals do not add up', async () => {
    peer = await startPeer({ company: seedDemoCompany(new Date(2026, 0, 15, 12, 0, 0)) })
    const { store, toasts } = await shopClient(peer, 3)
    const milk = store.products.get(101)!
    store.cashier.cart.items = [{ product: milk, quantity: 1, displayQuantity: 1, unitPrice: milk.sell, subtotal: milk.sell, unitType: 'pcs' }]
    store.cashier.cart.total = milk.sell + 1
    store.API_SUBMIT_TICKET()
    await until(() => toasts.length > 0, 'the refusal')
    expect(toasts).toEqual(['error:Ticket Error:The ticket totals do not add up.'])
    expect([store.cashier.cart.items.length, store.cashier.submittingTicket]).toEqual([1, false])
  })
})
