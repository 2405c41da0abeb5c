/**
 * The calendar of a browser test file whose fixtures are dated from today:
 * the test works its expectations out from it, the stand-in seeds and stamps
 * its records with it and the page reads it, so that no run, whatever the
 * day or hour, crosses midnight or a month's end between two of them.
 *
 *   const app = clientAgainstPeer({ clock: FIXED_NOW })
 *
 * The calendar starts at FIXED_NOW when the file starts and runs on as time
 * does (a page's toasts and the stand-in's sessions go by as usual): the
 * test process and each page move the real clock by the same amount, so
 * they agree to the millisecond, and a file, minutes long, ends the same day.
 */
export const FIXED_NOW = new Date(2026, 2, 18, 10, 15, 0)

/**
 * Moves this realm's calendar by `offset` ms: `new Date()`, `Date()` and
 * `Date.now()` answer the real time plus `offset`; a Date made from given
 * parts or text is the browser's or Node's own. Returns how to put the real
 * calendar back. Self-contained, so that a page can run it as an init script.
 */
export function shiftCalendar(offset: number): () => void {
  const RealDate = Date
  const now = () => RealDate.now() + offset
  function ShiftedDate(this: unknown, ...args: unknown[]): Date | string {
    if (!new.target) return new RealDate(now()).toString()
    return args.length ? new (RealDate as unknown as new (...a: unknown[]) => Date)(...args) : new RealDate(now())
  }
  Object.setPrototypeOf(ShiftedDate, RealDate)
  ShiftedDate.prototype = RealDate.prototype
  ShiftedDate.now = now
  globalThis.Date = ShiftedDate as unknown as DateConstructor
  return () => {
    globalThis.Date = RealDate
  }
}
