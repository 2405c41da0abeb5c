// The chat page's state over a store double: the business choice, sending
// in both modes with the new conversation's detection, failures that give
// the text and photos back, and photos that hold a send while uploading.
import { describe, expect, it } from 'vitest'
import { nextTick, reactive } from 'vue'
import { ChatSession } from './records'
import { createChatPage, type ChatStore } from './chatPage'
import { COULD_NOT_PREPARE, preparePhoto, type Drawing } from './photos'

const chat = (id: number, bid: number, fields: Partial<ChatSession> = {}) => Object.assign(new ChatSession(), { id, bid, ...fields })

function setUp(answers: { create?: boolean; reply?: boolean } = {}) {
  const calls: string[] = []
  const store: ChatStore = reactive({
    mcpChatSessions: new Map([[1, chat(1, 2)], [2, chat(2, 4)], [3, chat(3, 4)]]),
    submittingCreateChatSession: false,
    API_CREATE_CHAT_SESSION: async (b: number, text: string, images: readonly string[]) => (calls.push(`create ${b} ${text} ${images.join(',')}`), answers.create ?? true),
    API_REPLY_CHAT_MESSAGE: async (s: number, text: string, images: readonly string[]) => (calls.push(`reply ${s} ${text} ${images.join(',')}`), answers.reply ?? true),
  })
  const uploads: { file: File; resolve(path: string): void; reject(): void }[] = []
  const released: string[] = []
  let failures = 0
  const page = createChatPage({
    store: () => store,
    upload: (file) => new Promise((resolve, reject) => uploads.push({ file, resolve, reject: () => reject(new Error('HTTP 500')) })),
    previewOf: (file) => `blob:${file.name}`,
    release: (p) => void released.push(p),
    uploadFailed: () => void failures++,
  })
  return { page, s: page.state, store, calls, uploads, released, failures: () => failures }
}

const image = (name: string, type = 'image/jpeg') => new File([new Uint8Array(4)], name, { type })

describe('choosing and opening', () => {
  it('opens the newest conversation of the chosen business and starts afresh on another', async () => {
    const { page, s } = setUp()
    page.choose(4)
    await nextTick()
    expect(s.openId).toBe(3)
    expect(page.conversations.value.map((c) => c.id)).toEqual([3, 2])
    page.newChat()
    page.choose(2)
    await nextTick()
    expect([s.openId, s.newMode]).toEqual([1, false])
  })
})

describe('sending', () => {
  it('starts a conversation and opens it once it shows up, with the photos sent', async () => {
    const { page, s, store, calls, uploads } = setUp()
    page.choose(4)
    page.newChat()
    const adding = page.addFiles([image('meter.jpg'), new File(['x'], 'notes.txt', { type: 'text/plain' })])
    s.text = '  How much was billed?  '
    expect(page.canSend.value).toBe(false)
    expect(await page.send()).toBe(false)
    uploads[0].resolve('/uploads/4/mcp-1-a.webp')
    await adding
    expect(uploads).toHaveLength(1)
    expect(await page.send()).toBe(true)
    expect(calls).toEqual(['create 4 How much was billed? /uploads/4/mcp-1-a.webp'])
    expect([s.text, s.photos.length, s.newMode]).toEqual(['', 0, true])
    store.mcpChatSessions.set(9, chat(9, 4, { processing: true }))
    await nextTick()
    expect([s.newMode, s.openId, s.sentPreviews.get(9)]).toEqual([false, 9, ['blob:meter.jpg']])
    // a processing conversation takes no reply
    s.text = 'more'
    expect(page.canSend.value).toBe(false)
  })

  it('gives the text and photos back when a reply fails, without overwriting what was typed since', async () => {
    const { page, s, calls, uploads } = setUp({ reply: false })
    page.choose(2)
    await nextTick()
    const adding = page.addFiles([image('shelf.png')])
    uploads[0].resolve('/uploads/2/mcp-2-b.webp')
    await adding
    s.text = 'Is this stocked?'
    expect(await page.send()).toBe(false)
    expect(calls).toEqual(['reply 1 Is this stocked? /uploads/2/mcp-2-b.webp'])
    expect([s.text, s.photos.map((p) => p.path)]).toEqual(['Is this stocked?', ['/uploads/2/mcp-2-b.webp']])
  })

  it('drops a photo whose upload fails, and frees previews not uploaded', async () => {
    const { page, s, uploads, released, failures } = setUp()
    page.choose(2)
    const adding = page.addFiles([image('a.jpg'), image('b.jpg')])
    uploads[0].reject()
    page.removePhoto(s.photos.find((p) => p.preview === 'blob:b.jpg')!.key)
    uploads[1].resolve('/uploads/2/x.webp')
    await adding
    expect([s.photos.length, failures(), released.sort()]).toEqual([0, 1, ['blob:a.jpg', 'blob:b.jpg']])
  })
})

describe('preparing photos', () => {
  function drawing(width: number, height: number, type = 'image/webp'): Drawing & { drawn: number[][] } {
    const drawn: number[][] = []
    return {
      drawn,
      decode: async () => ({ width, height, source: {} as CanvasImageSource }),
      canvas: (w, h) => ({
        context: {
          drawImage: (_s: unknown, x: number, y: number, dw: number, dh: number) => void drawn.push([w, h, dw, dh]),
          getImageData: (_x: number, _y: number, gw: number, gh: number) => ({ data: new Uint8ClampedArray(gw * gh * 4) }),
        } as unknown as CanvasRenderingContext2D,
        toBlob: async (t, q) => new Blob([`${t} ${q}`], { type }),
      }),
    }
  }

  it('scales the longer side to 1,600 and encodes WebP at 0.86; a small photo keeps its size', async () => {
    const big = drawing(4000, 3000)
    const blob = await preparePhoto(new Blob(), big)
    expect([big.drawn, await blob.text()]).toEqual([[[1600, 1200, 1600, 1200]], 'image/webp 0.86'])
    const small = drawing(400, 300)
    await preparePhoto(new Blob(), small)
    expect(small.drawn).toEqual([[400, 300, 400, 300]])
  })

  it('writes the pixels as a lossless WebP where the canvas yields another type, and fails when that cannot be done', async () => {
    const png = drawing(400, 300, 'image/png')
    const seen: number[][] = []
    png.lossless = (rgba, w, h) => (seen.push([rgba.length, w, h]), new Uint8Array([82, 73, 70, 70]))
    const blob = await preparePhoto(new Blob(), png)
    expect([blob.type, seen]).toEqual(['image/webp', [[400 * 300 * 4, 400, 300]]])
    png.lossless = () => {
      throw new Error('bad image size')
    }
    await expect(preparePhoto(new Blob(), png)).rejects.toThrow(COULD_NOT_PREPARE)
  })
})
