import { describe, expect, it } from 'vitest'
import { KemvarPlugin, kemvarCall, kemvarListen } from './kemvarPlugin'

describe('KemvarPlugin on the desktop', () => {
  it('rejects every direct call: the plug-in is absent here', async () => {
    await expect(KemvarPlugin.getBuild()).rejects.toThrow(/not implemented/)
  })

  it('lets callers carry on: safe calls and listeners settle with undefined, nothing goes unhandled', async () => {
    const unhandled: unknown[] = []
    const onUnhandled = (e: unknown) => unhandled.push(e)
    process.on('unhandledRejection', onUnhandled)
    try {
      const results = await Promise.all([
        kemvarCall('getBuild', {}),
        kemvarCall('startRecording'),
        kemvarCall('sendToPrinter', { printer: 'BT-58', payload: 'G0A=' }),
        kemvarCall('checkFileExists', { filename: 'tillro.apk' }),
        kemvarListen('printFinished', () => {}),
      ])
      expect(results).toEqual([undefined, undefined, undefined, undefined, undefined])
      await new Promise((r) => setTimeout(r, 20))
      expect(unhandled).toEqual([])
    } finally {
      process.off('unhandledRejection', onUnhandled)
    }
  })
})
