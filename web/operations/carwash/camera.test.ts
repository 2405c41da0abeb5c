// Starting the wash camera against a fake set of devices: the rear camera
// refused and the start retried without it, no camera at all, and a start
// that never settles.
import { describe, expect, it } from 'vitest'
import type { MediaDevicesLike } from '../../foundation/camera/index'
import { startWashCamera, type CameraTimers } from './camera'

const named = (name: string) => Object.assign(new Error(name), { name })

function fakeStream() {
  const stopped: boolean[] = []
  const stream = { getTracks: () => [{ stop: () => stopped.push(true) }], getVideoTracks: () => [] } as unknown as MediaStream
  return { stream, stopped }
}

function fakeDevices(answers: ((c: MediaStreamConstraints) => Promise<MediaStream>)[]) {
  const asked: MediaStreamConstraints[] = []
  const devices: MediaDevicesLike = {
    getUserMedia: (c) => {
      asked.push(c)
      return answers[asked.length - 1](c)
    },
    enumerateDevices: async () => [],
  }
  return { devices, asked }
}

function manualTimers() {
  const pending: (() => void)[] = []
  const timers: CameraTimers = { setTimeout: (fn) => pending.push(fn), clearTimeout: () => {} }
  return { timers, fire: () => pending.splice(0).forEach((f) => f()) }
}

describe('starting the wash camera', () => {
  it('asks for the rear camera and, refused that, starts whatever camera there is', async () => {
    const { stream } = fakeStream()
    const { devices, asked } = fakeDevices([async () => Promise.reject(named('OverconstrainedError')), async () => stream])
    await expect(startWashCamera(devices, manualTimers().timers)).resolves.toBe(stream)
    expect(asked.map((c) => (c.video as MediaTrackConstraints).facingMode)).toEqual([{ exact: 'environment' }, undefined])
    expect(asked.every((c) => c.audio === false)).toBe(true)
  })

  it.each([
    ['no camera', named('NotFoundError')],
    ['permission refused', named('NotAllowedError')],
  ])('fails with %s', async (_name, error) => {
    const { devices, asked } = fakeDevices([async () => Promise.reject(error)])
    await expect(startWashCamera(devices, manualTimers().timers)).rejects.toBe(error)
    expect(asked).toHaveLength(1)
  })

  it('gives up on a start that never settles, and stops a stream that arrives after', async () => {
    const { stream, stopped } = fakeStream()
    let late: (s: MediaStream) => void = () => {}
    const { devices } = fakeDevices([() => new Promise((r) => (late = r))])
    const { timers, fire } = manualTimers()
    const started = startWashCamera(devices, timers)
    fire()
    await expect(started).rejects.toThrow(/in time/)
    late(stream)
    await Promise.resolve()
    await Promise.resolve()
    expect(stopped).toEqual([true])
  })
})
