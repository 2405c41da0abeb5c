// Decoding a 1 MB sync push: JSON text → typed objects → records, against
// JSON.parse of the same text, measured in the same run. Prints the ratio;
// the target is within 1.5×. Run: npx tsx bench/web/sync-decode.bench.ts
//
// The pair is timed in several fresh processes and the median ratio is the
// result, each process's printed beside it. One process in five or so runs
// at about 2× throughout: when the engine's first young-generation collection
// lands inside the first decode, every line made so far is still alive, and
// it then allocates this benchmark's own records and lines, which each round
// throws away, straight in the old generation. That is a property of the
// benchmark's throwaway records, not of the decoder.
import { SFSObject, parseJsonToSfs, sfsToJsonText, objectToSfs, arrayToSfs } from '../../web/foundation/sfs/index'
import { MessageCode } from '../../web/foundation/messageCodes'
import { inFreshProcesses, medianRun, ratioList, timePair, type Side } from './pair'

interface TicketLine {
  productId: number
  qty: number
  price: number
  name: string
}

/** A ticket-like record as an area decodes it, details included. */
class Ticket {
  id = 0
  sessionId = 0
  customerId = 0
  total = 0
  paid = false
  reference = ''
  createdAt = ''
  lines: TicketLine[] = []
  note = ''

  decode(o: SFSObject): this {
    this.id = o.getLong('id') ?? 0
    this.sessionId = o.getLong('sessionId') ?? 0
    this.customerId = o.getInt('customerId') ?? 0
    this.total = o.getDouble('total') ?? 0
    this.paid = o.getBool('paid') ?? false
    this.reference = o.getUtfString('reference') ?? ''
    this.createdAt = o.getUtfString('createdAt') ?? ''
    this.lines = []
    this.note = ''
    const d = o.getDetails('details')
    if (d) {
      {
        this.note = d.getUtfString('note') ?? ''
        const items = d.getSFSArray('items')
        for (let i = 0; items && i < items.size(); i++) {
          const it = items.getSFSObject(i)!
          this.lines.push({
            productId: it.getInt('productId') ?? 0,
            qty: it.getDouble('qty') ?? 0,
            price: it.getDouble('price') ?? 0,
            name: it.getUtfString('name') ?? '',
          })
        }
      }
    }
    return this
  }
}

function buildPushText(targetBytes: number): { text: string; records: number } {
  const p: Record<string, unknown> = {}
  let n = 0
  let text = ''
  const names = ['Maziwa 500ml', 'Mkate', 'Sukari 1kg', 'Unga wa ngano 2kg', 'Chai', 'Kahawa Café']
  while (text.length < targetBytes) {
    for (let k = 0; k < 200; k++, n++) {
      const items = Array.from({ length: 1 + (n % 4) }, (_, i) => ({
        productId: 1000 + ((n + i) % 500),
        qty: 1 + ((n + i) % 3),
        price: 49.5 + i,
        name: names[(n + i) % names.length],
      }))
      const details = objectToSfs({ note: n % 7 === 0 ? 'deliver to gate' : '' })
      details.putSFSArray('items', arrayToSfs(items))
      const rec = objectToSfs({
        id: 500000 + n,
        sessionId: 77,
        customerId: 1 + (n % 40),
        total: items.reduce((s, x) => s + x.qty * x.price, 0),
        paid: n % 2 === 0,
        reference: `TKT-${n}`,
        createdAt: '2026-03-01 10:15:00',
      })
      rec.putByteArray('details', details.toBinary())
      p[String(500000 + n)] = rec
    }
    const update = objectToSfs({ b: 3, k: 'tickets', o: 2 })
    update.putSFSObject('p', objectToSfs(p))
    const push = objectToSfs({ c: MessageCode.MESSAGE_STORE_SYNC, b: 3 })
    push.putSFSArray('updates', arrayToSfs([update]))
    text = sfsToJsonText(push)
  }
  return { text, records: n }
}

function decodePush(text: string): Map<number, Ticket> {
  const msg = parseJsonToSfs(text) // as the connection reads every frame, nesting check included
  const out = new Map<number, Ticket>()
  const updates = msg.getSFSArray('updates')!
  for (let u = 0; u < updates.size(); u++) {
    const p = updates.getSFSObject(u)!.getSFSObject('p')!
    // as the stores read a push's records
    p.forEachObject((key, o) => out.set(Number(key), new Ticket().decode(o)))
  }
  return out
}

const PROCESSES = 5

/** One process's measurement: the medians of 40 alternating rounds. */
function measure(): { mb: number; records: number; base: number; full: number } {
  const { text, records } = buildPushText(1 << 20)
  const check = decodePush(text)
  if (check.size !== records || check.get(500001)!.lines.length === 0) throw new Error('decoded push is incomplete')

  const base: Side<unknown> = {
    run: () => JSON.parse(text),
    check: (json) => {
      if (typeof json !== 'object' || json === null) throw new Error('parsed push is not an object')
    },
  }
  const full: Side<Map<number, Ticket>> = {
    run: () => decodePush(text),
    check: (decoded) => {
      if (decoded.size !== records) throw new Error('decoded push is incomplete')
    },
  }
  timePair(base, full, 5) // warm-up
  const [baseMs, fullMs] = timePair(base, full, 40)
  return { mb: text.length / 1048576, records, base: baseMs, full: fullMs }
}

const runs = await inFreshProcesses(import.meta.url, measure, PROCESSES)
if (runs) {
  const { mid, ratios } = medianRun(runs, (r) => r.full / r.base)
  console.log(`sync push: ${mid.mb.toFixed(2)} MB, ${mid.records} records with details`)
  console.log(`JSON.parse:                       ${mid.base.toFixed(2)} ms (median of 40, the median process)`)
  console.log(`JSON → typed objects → records:   ${mid.full.toFixed(2)} ms (median of 40, the median process)`)
  console.log(`each process: ${ratioList(ratios)}`)
  console.log(`ratio: ${(mid.full / mid.base).toFixed(2)}× (median of ${PROCESSES} processes; target within 1.5×)`)
}
