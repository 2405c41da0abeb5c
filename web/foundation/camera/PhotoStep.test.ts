// @vitest-environment jsdom
// The photo step lets go of the camera in one order: the video is paused and
// loses its stream before the stream's tracks stop, whether the user cancels,
// captures or leaves the page.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { defineComponent, h, ref } from 'vue'
import PhotoStep from './PhotoStep.vue'

let events: string[]

function fakeStream(): MediaStream {
  const track = { stop: () => events.push('track stopped'), getSettings: () => ({ deviceId: 'back' }) }
  return { getTracks: () => [track], getVideoTracks: () => [track] } as unknown as MediaStream
}

beforeEach(() => {
  events = []
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockImplementation(function (this: HTMLMediaElement) {
    events.push('played')
    return Promise.resolve()
  })
  vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => void events.push('paused'))
  Object.defineProperty(HTMLMediaElement.prototype, 'srcObject', {
    configurable: true,
    get(this: { _src?: MediaStream | null }) {
      return this._src ?? null
    },
    set(this: { _src?: MediaStream | null }, v: MediaStream | null) {
      events.push(v ? 'stream attached' : 'stream detached')
      this._src = v
    },
  })
  Object.defineProperty(globalThis.navigator, 'mediaDevices', { configurable: true, value: { enumerateDevices: async () => [], getUserMedia: async () => fakeStream() } })
})
afterEach(() => vi.restoreAllMocks())

function mountStep(take: (v: HTMLVideoElement) => string = () => 'data:image/webp;base64,AA==') {
  const active = ref(false)
  const photos: string[] = []
  const failures: string[] = []
  const w: VueWrapper<any> = mount(
    defineComponent(() => () =>
      h(PhotoStep, {
        name: 'wash',
        label: 'Item Photo *',
        stored: '',
        preview: '',
        uploading: false,
        hint: 'Capture or select a photo',
        storedAlt: 'Wash photo',
        previewAlt: 'Wash photo',
        start: async () => fakeStream(),
        take,
        readFile: async () => '',
        fail: (_title: string, message: string) => failures.push(message),
        active: active.value,
        'onUpdate:active': (v: boolean) => (active.value = v),
        onPhoto: (p: string) => photos.push(p),
      }),
    ),
  )
  return { w, active, photos, failures }
}

async function openCamera(w: VueWrapper<any>) {
  await w.get('[data-testid="wash-take-photo"]').trigger('click')
  await flushPromises()
  await w.get('[data-testid="wash-camera"]').trigger('playing')
  events = []
}

const RELEASED = ['paused', 'stream detached', 'track stopped']

describe('the photo step lets go of the camera', () => {
  it.each<[string, (w: VueWrapper<any>) => Promise<void>]>([
    ['on Cancel', (w) => w.findAll('button').find((b) => b.text() === 'Cancel')!.trigger('click')],
    ['on Capture', (w) => w.get('[data-testid="wash-capture"]').trigger('click')],
    ['when the page goes', async (w) => w.unmount()],
  ])('%s: pauses the video and detaches the stream before stopping it', async (_when, act) => {
    const { w, active } = mountStep()
    await openCamera(w)
    expect(active.value).toBe(true)
    await act(w)
    expect(events).toEqual(RELEASED)
    expect(active.value).toBe(false)
  })

  it('hands over the captured photo, and keeps the camera on when there is no picture to take', async () => {
    let picture = false
    const { w, photos, failures, active } = mountStep(() => {
      if (!picture) throw new Error('no picture yet')
      return 'data:image/webp;base64,AA=='
    })
    await openCamera(w)
    await w.get('[data-testid="wash-capture"]').trigger('click')
    expect([photos, failures, active.value, events]).toEqual([[], ['Failed to capture photo.'], true, []])
    picture = true
    await w.get('[data-testid="wash-capture"]').trigger('click')
    expect([photos, active.value]).toEqual([['data:image/webp;base64,AA=='], false])
  })

  it('offers Capture only once the picture plays', async () => {
    const { w } = mountStep()
    await w.get('[data-testid="wash-take-photo"]').trigger('click')
    await flushPromises()
    expect(w.get('[data-testid="wash-capture"]').attributes('disabled')).toBeDefined()
    await w.get('[data-testid="wash-camera"]').trigger('playing')
    expect(w.get('[data-testid="wash-capture"]').attributes('disabled')).toBeUndefined()
  })
})
