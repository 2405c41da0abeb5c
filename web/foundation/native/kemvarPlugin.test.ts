import { describe, expect, it, vi } from 'vitest'
import { KemvarPlugin, kemvarCall, kemvarListen } from './kemvarPlugin'

describe('KemvarPlugin on the desktop', () => {
  it('rejects every direct call: the plug-in is absent here', async () => {
    await expect(KemvarPlugin.getBuild()).rejects.toThrow(/not implemented/)
  })

  it('lets callers carry on: safe calls and listeners settle with undefined, nothing goes unhandled', async () => {
    const unhandled: unknown[] = []
    const onUnhandled = (e: unknown) => unhandled.push(e)
    process.on('unhandledRejection', onUnhandled)
    // The clock stands still while the calls are made, then runs past every
    // timer they set: nothing they set off is left waiting on real time.
    vi.useFakeTimers({ now: new Date(2026, 2, 18, 10, 0, 0) })
    try {
      const settled = Promise.all([
        kemvarCall('getBuild', {}),
        kemvarCall('startRecording'),
        kemvarCall('sendToPrinter', { printer: 'BT-58', payload: 'G0A=' }),
        kemvarCall('checkFileExists', { filename: 'tillro.apk' }),
        kemvarListen('printFinished', () => {}),
      ])
      await vi.runAllTimersAsync()
      expect(await settled).toEqual([undefined, undefined, undefined, undefined, undefined])
      vi.useRealTimers()
      // Node reports a rejection left unhandled once the turn of the event
      // loop it happened in is over: one turn later, every one is known.
      await new Promise((r) => setImmediate(r))
      expect(unhandled).toEqual([])
    } finally {
      vi.useRealTimers()
      process.off('unhandledRejection', onUnhandled)
    }
  })
})
