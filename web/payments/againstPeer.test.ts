// The payments business over a real connection to the stand-in: loaded after
// sign-in like every business, and a provider's view fetching an older month
// of its transactions.
import { afterEach, describe, expect, it } from 'vitest'
import { effectScope, reactive } from 'vue'
import { MessageCode } from '../foundation/messageCodes'
import { createBusinessLoader } from '../foundation/boot/businessLoader'
import { PageLoadState } from '../foundation/boot/pageLoadState'
import { startPeer, type Peer } from '../../peer/server'
import { seedDemoCompany } from '../../peer/seed'
import { PAYBILL, TILL } from '../../peer/areas/payments/seed'
import { registerAreas } from '../areas'
import { useProviderTransactions } from './providerTransactions'
import { effectiveDate } from './transactionList'
import type { PaymentsBusiness } from './store'
import { until } from '../testing/until'
import { closeStandInClients, standInClient } from '../testing/standInClient'

// The company is made at a fixed local time, so that its month of payments has known dates.
const MADE = new Date(2026, 2, 15, 12, 0, 0)
let peer: Peer | null = null

afterEach(async () => {
  closeStandInClients()
  await peer?.close()
  peer = null
})


/** A client signed in as the administrator, every business loaded as after sign-in; counts the transactions each push carries. */
async function signedIn(p: Peer) {
  registerAreas()
  const pushedTransactions: number[] = []
  const { registry, signIn } = standInClient(p, (registry) => (code, businessId, message) => {
    for (let i = 0; code === MessageCode.MESSAGE_STORE_SYNC && i < (message.getSFSArray('updates')?.size() ?? 0); i++) {
      const u = message.getSFSArray('updates')!.getSFSObject(i)!
      if (u.getUtfString('k') === 'transactions') pushedTransactions.push(u.getSFSObject('p')?.size() ?? 0)
    }
    registry.processMessage(code, businessId, message)
  })
  await signIn(1)
  const state = reactive({ pageLoadState: PageLoadState.SYNCHRONIZING as number, loadingBusinessName: '' })
  createBusinessLoader(registry, state, () => {}).checkBusinessReady()
  await until(() => state.pageLoadState === PageLoadState.COMPLETE, 'every business loaded')
  return { registry, pushedTransactions }
}

describe('the payments business against the stand-in', () => {
  it('holds its collections after sign-in, with a page state per payment method', async () => {
    peer = await startPeer({ company: seedDemoCompany(MADE) })
    const { registry } = await signedIn(peer)
    expect(registry.paymentBusinessId).toBe(1)
    const payments = registry.getBusiness(1) as PaymentsBusiness
    expect(Object.keys(payments.storeMap)).toContain('providerModels')
    const sizes = Object.fromEntries(Object.keys(payments.storeMap).map((k) => [k, (payments[k as keyof PaymentsBusiness] as Map<unknown, unknown>).size]))
    for (const [name, size] of Object.entries(sizes)) expect(size, name).toBeGreaterThan(0)
    expect([...payments.providerObjects.keys()]).toEqual([...payments.providerModels.keys()])
    expect(payments.providerConfigs.get(TILL)).toMatchObject({ pin: '', pin2: '' })
    expect(payments.adminRoutes.map((r) => r.id)).toEqual(['dashboard', 'devices', 'methods'])
  })

  it('adds the paybill\'s older month once when its view asks for that range', async () => {
    peer = await startPeer({ company: seedDemoCompany(MADE) })
    const { registry, pushedTransactions } = await signedIn(peer)
    const payments = registry.getBusiness(1) as PaymentsBusiness
    const paybillRows = () => [...payments.transactions.values()].filter((t) => t.provider === PAYBILL)
    const before = paybillRows().length
    const inJanuary = () => paybillRows().filter((t) => effectiveDate(t).startsWith('2026-01-'))
    expect(inJanuary()).toEqual([])

    const state = payments.providerObjects.get(PAYBILL)!
    state.activeTab = 3
    state.customDateRange = { timeFilter: 'custom', startDate: '2026-01-01 00:00:00', endDate: '2026-01-31 00:00:00' }
    const scope = effectScope()
    const view = scope.run(() => useProviderTransactions(payments, PAYBILL, () => MADE))!
    await until(() => !view.loading.value, 'the range')
    const added = inJanuary().length
    expect(added).toBeGreaterThan(0)
    expect(paybillRows().length).toBe(before + added)
    expect(view.rows.value.length).toBe(added)
    expect(pushedTransactions.at(-1)).toBe(added)

    // Asked again, the range names what is held: nothing comes twice.
    const pushes = pushedTransactions.length
    view.fetchRange()
    await until(() => !view.loading.value, 'the range again')
    expect([pushedTransactions.length, inJanuary().length]).toEqual([pushes, added])
    scope.stop()
  })
})
