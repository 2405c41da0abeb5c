// Numbers of a request read whatever numeric type the client chose (a whole
// amount may come as INT, a PIN as LONG); text read as either string type.
import type { SFSObject } from '../web/foundation/sfs/index'

/** The number under `key`, or NaN when absent or not a number. */
export function numberOf(o: SFSObject, key: string): number {
  const v = o.getEntry(key)?.v
  if (typeof v === 'number') return v
  if (typeof v === 'bigint') return Number(v)
  return NaN
}

/** A whole number under `key`, or 0. */
export const idOf = (o: SFSObject, key: string): number => {
  const n = numberOf(o, key)
  return Number.isSafeInteger(n) ? n : 0
}

export function textOf(o: SFSObject, key: string): string {
  const v = o.getEntry(key)?.v
  return typeof v === 'string' ? v : ''
}
