// Applying a sync push of 10,000 upserts to a collection that a mounted list
// shows (the push through the registry, then the list's re-render), against
// building the same records into a plain Map. Measured in the same run;
// prints the ratios, the target is within 2×. Each case is timed in several
// fresh processes and the median ratio is the result, each process's printed
// beside it: now and then a whole process runs at about twice its usual time,
// the engine having settled early on how to collect its garbage.
// Run: npx tsx bench/web/store-sync.bench.ts
import { JSDOM } from 'jsdom'
import { SFSObject, arrayToSfs, objectToSfs } from '../../web/foundation/sfs/index'
import { MessageCode } from '../../web/foundation/messageCodes'
import { PaymentProvider } from '../../web/foundation/records/index'
import { inFreshProcesses, median, medianRun, ratioList } from './pair'

// Vue's DOM renderer takes the document when it loads, so the document comes first.
const dom = new JSDOM('<!doctype html><div id="app"></div>')
Object.assign(globalThis, { window: dom.window, document: dom.window.document, Node: dom.window.Node, Element: dom.window.Element, SVGElement: dom.window.SVGElement })
const { createApp, defineComponent, h, nextTick } = await import('vue')
const { createBusinessRegistry, defineBusinessStore, recordCollection } = await import('../../web/foundation/business/index')

const N = 10_000
const PAGE = 20

function buildPush(round: number): SFSObject {
  const p = new SFSObject()
  for (let i = 1; i <= N; i++) {
    p.putSFSObject(
      String(i),
      objectToSfs({
        id: i,
        category: 1 + (i % 11),
        device: 0,
        sim: i % 3,
        debit: i % 2 === 0,
        credit: true,
        name: `Provider ${i} r${round}`,
        created: '2026-03-01 10:15:00',
        description: 'Till at the front counter',
        account1: 'DUKA KUU',
        account2: 'tillaspaybill',
        account3: String(5_000_000 + i),
        account4: '',
      }),
    )
  }
  const update = objectToSfs({ b: 3, k: 'providers', o: 2 })
  update.putSFSObject('p', p)
  const push = objectToSfs({ c: MessageCode.MESSAGE_STORE_SYNC, b: 3 })
  push.putSFSArray('updates', arrayToSfs([update]))
  return push
}

function plainMap(push: SFSObject): Map<number, PaymentProvider> {
  const out = new Map<number, PaymentProvider>()
  const p = push.getSFSArray('updates')!.getSFSObject(0)!.getSFSObject('p')!
  for (const key of p.getKeysArray()) out.set(Number(key), new PaymentProvider().decode(p.getSFSObject(key)!))
  return out
}

function mountedStore() {
  const ctx = { sendMessageRequest: () => 0, now: () => Date.now() }
  const registry = createBusinessRegistry(ctx)
  const store = defineBusinessStore(ctx, { collections: { providers: recordCollection(() => new PaymentProvider()) } })
  store.model.id = 3
  registry.register(3, store)
  const live = registry.getBusiness(3) as typeof store
  // A page of the list: the count and the newest records, as list pages show them.
  const List = defineComponent(() => () => {
    const rows: ReturnType<typeof h>[] = []
    let shown = 0
    for (const r of live.providers.values()) {
      if (shown++ >= PAGE) break
      rows.push(h('li', { key: r.id }, `${r.name} ${r.account3} ${r.credit ? 'in' : ''}`))
    }
    return h('section', [h('p', `${live.providers.size} providers`), h('ul', rows)])
  })
  const host = document.createElement('div')
  const app = createApp(List)
  app.mount(host)
  return { registry, live, host, unmount: () => app.unmount() }
}

async function measure(kind: 'new' | 'held', rounds: number): Promise<[number, number]> {
  const base: number[] = []
  const full: number[] = []
  for (let r = 0; r < rounds; r++) {
    const push = buildPush(r)
    const m = mountedStore()
    if (kind === 'held') {
      m.registry.processMessage(MessageCode.MESSAGE_STORE_SYNC, 3, buildPush(-1))
      await nextTick()
    }
    // Alternate the order so that a busy machine slows both alike.
    const runBase = () => {
      const t0 = performance.now()
      const map = plainMap(push)
      base.push(performance.now() - t0)
      if (map.size !== N) throw new Error('baseline incomplete')
    }
    const runFull = async () => {
      const t0 = performance.now()
      m.registry.processMessage(MessageCode.MESSAGE_STORE_SYNC, 3, push)
      await nextTick()
      full.push(performance.now() - t0)
      if (m.live.providers.size !== N || !m.host.textContent!.includes(`Provider 1 r${r}`)) throw new Error('store or list not updated')
    }
    if (r % 2 === 0) {
      runBase()
      await runFull()
    } else {
      await runFull()
      runBase()
    }
    m.unmount()
  }
  return [median(base), median(full)]
}

const KINDS = ['new', 'held'] as const
const ROUNDS = 15
const PROCESSES = 5

/** One process's measurement: the medians of each case's rounds, in ms. */
async function measureAll(): Promise<Record<(typeof KINDS)[number], [base: number, full: number]>> {
  await measure('new', 3) // warm-up
  return { new: await measure('new', ROUNDS), held: await measure('held', ROUNDS) }
}

const runs = await inFreshProcesses(import.meta.url, measureAll, PROCESSES)
for (const kind of runs ? KINDS : []) {
  const { mid, ratios } = medianRun(runs!, (r) => r[kind][1] / r[kind][0])
  const [base, full] = mid[kind]
  const what = kind === 'new' ? 'into an empty collection' : 'over the same 10,000 held records (in place)'
  console.log(`store sync, ${N} upserts ${what}:`)
  console.log(`  plain Map of records:            ${base.toFixed(2)} ms (median of ${ROUNDS}, the median process)`)
  console.log(`  store with a mounted list:       ${full.toFixed(2)} ms (median of ${ROUNDS}, the median process)`)
  console.log(`  each process: ${ratioList(ratios)}`)
  console.log(`  ratio: ${(full / base).toFixed(2)}× (median of ${PROCESSES} processes; target within 2×)`)
}
