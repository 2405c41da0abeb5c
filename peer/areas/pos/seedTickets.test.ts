// The seeded tickets' detail bytes: the same in every stand-in, true to each
// ticket's own sale, and each stand-in's own.
import { describe, expect, it } from 'vitest'
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { PosTicket, TicketDetails } from '../../../web/pos/core/records/tickets'
import { seedDemoCompany } from '../../seed'
import { startPeer, type Peer } from '../../server'

const SHOP = 2

function tickets(p: Peer): [string, SFSObject][] {
  const col = p.company.collectionsOf(SHOP).get('tickets')
  return col?.kind === 'records' ? [...col.records] : []
}

describe('the seeded tickets of two stand-ins', () => {
  it('carry the same detail bytes, each adding up to its ticket, and one stand-in\'s change stays its own', async () => {
    const at = new Date(2026, 2, 15, 12, 0, 0)
    const [a, b] = [await startPeer({ company: seedDemoCompany(at) }), await startPeer({ company: seedDemoCompany(at) })]
    try {
      const [inA, inB] = [tickets(a), tickets(b)]
      expect(inA.length).toBeGreaterThan(0)
      expect(inB.map(([key]) => key)).toEqual(inA.map(([key]) => key))
      for (const [i, [key, record]] of inA.entries()) {
        const [ta, tb] = [new PosTicket().decode(record), new PosTicket().decode(inB[i][1])]
        expect(Buffer.compare(Buffer.from(ta.details), Buffer.from(tb.details)), key).toBe(0)
        // the bytes are this ticket's: its lines add up to its total
        const details = TicketDetails.fromBytes(ta.details)
        const lines = [...details.items.values()].reduce((sum, item) => sum + Math.round(item.total * 100), 0)
        expect(lines - Math.round(ta.discount * 100), key).toBe(Math.round(ta.total * 100))
      }
      const [key, record] = inA[0]
      const before = Buffer.from(new PosTicket().decode(inB[0][1]).details)
      record.getByteArray('details')!.fill(0)
      expect(Buffer.compare(Buffer.from(new PosTicket().decode(inB[0][1]).details), before), key).toBe(0)
    } finally {
      await Promise.all([a.close(), b.close()])
    }
  })
})
