// The monthly rental-income workbook of a building (114): one row per rent
// payment received in that building in that month, and their total. Tests
// may set what the next reply carries: another file name, or an error.
import { SFSObject } from '../../../web/foundation/sfs/index'
import { RentPayment, RentalBuilding } from '../../../web/rentals/records'
import { readRecordTime } from './time'
import type { DemoCompany } from '../../company'
import { ReplyError } from '../../messageService'
import type { AreaRequest } from '../area'
import { makeWorkbook, type Cell } from './workbook'
import { fromCents, sumCents } from '../../../web/foundation/format/money'

export const BAD_MONTH = 'Choose a month from 1 to 12.'
export const BAD_YEAR = 'Choose a year from the list.'
export const KRA_BUILDING_NOT_FOUND = 'Choose a building of this business.'

/** The years offered: this one and the ten before. */
export const YEARS_BACK = 10

export type KraNextReply = { filename: string } | { error: string }
const nextReplies = new WeakMap<DemoCompany, KraNextReply>()

/** What the next report request of the company is answered with (once). */
export function setNextKraReply(company: DemoCompany, next: KraNextReply): void {
  nextReplies.set(company, next)
}

const two = (n: number) => String(n).padStart(2, '0')

export function kraReportHandler(company: DemoCompany, now: () => Date = () => new Date()) {
  return (req: SFSObject, ctx: AreaRequest) => {
    const month = req.getInt('month') ?? 0
    const year = req.getInt('year') ?? 0
    const bid = req.getLong('bid') ?? 0
    const next = nextReplies.get(company)
    nextReplies.delete(company)
    if (next && 'error' in next) throw new ReplyError(next.error)
    if (!Number.isInteger(month) || month < 1 || month > 12) throw new ReplyError(BAD_MONTH)
    const thisYear = now().getFullYear()
    if (!Number.isInteger(year) || year > thisYear || year < thisYear - YEARS_BACK) throw new ReplyError(BAD_YEAR)
    const o = ctx.records('buildings').get(String(bid))
    if (!o || bid <= 0) throw new ReplyError(KRA_BUILDING_NOT_FOUND)
    const building = new RentalBuilding().decode(o)
    const payments = [...ctx.records('payments').values()]
      .map((p) => new RentPayment().decode(p))
      .filter((p) => {
        const at = readRecordTime(p.received)
        return p.bid === bid && at !== null && at.getFullYear() === year && at.getMonth() + 1 === month
      })
      .sort((a, b) => a.received.localeCompare(b.received) || a.id - b.id)
    // Summed in cents so that the total is exact.
    const totalCents = sumCents(payments.map((p) => p.amount))
    const rows: Cell[][] = [
      [`Rental income: ${building.name}`, `${year}-${two(month)}`],
      ['Date received', 'Transaction code', 'Paid by', 'Amount (KES)'],
      ...payments.map((p): Cell[] => [p.received, p.code, p.name, p.amount]),
      ['Total', '', '', fromCents(totalCents)],
    ]
    const report = makeWorkbook(`${year}-${two(month)}`, rows)
    const filename = next && 'filename' in next ? next.filename : `KRA_${building.identifier || building.id}_${year}_${two(month)}.xlsx`
    const reply = new SFSObject()
    reply.putUtfString('filename', filename)
    reply.putByteArray('report', new Uint8Array(report))
    return reply
  }
}
