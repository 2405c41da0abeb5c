// Sync application: pushes arrive as JSON text, go through the registry, and
// change the stores' collections in place.
import { describe, expect, it, vi } from 'vitest'
import { computed, isReactive, toRaw, watch } from 'vue'
import { parseJsonToSfs, type SFSObject } from '../sfs/index'
import { MessageCode } from '../messageCodes'
import { PaymentProvider, SmsTemplate } from '../records/index'
import { createBusinessRegistry } from './registry'
import { defineBusinessStore, dictCollection, recordCollection, recordCollectionByText } from './store'
import { StoreOp } from './types'

const NOW = 1_767_225_600_000

function setup() {
  const changes: [string, number, number][] = []
  const ctx = { sendMessageRequest: () => 0, now: () => NOW }
  const make = (id: number) => {
    const store = defineBusinessStore(ctx, {
      collections: {
        templates: recordCollection(() => new SmsTemplate(), (op, s) => changes.push(['templates', op, s.model.id])),
        byCode: recordCollectionByText(() => new SmsTemplate()),
        settings: dictCollection(() => new PaymentProvider(), (op, s) => changes.push(['settings', op, s.model.id])),
      },
    })
    store.model.id = id
    return store
  }
  const registry = createBusinessRegistry(ctx)
  const s3 = make(3)
  const s7 = make(7)
  registry.register(3, s3)
  registry.register(7, s7)
  const push = (envelope: number, updates: unknown[]) =>
    registry.processMessage(
      MessageCode.MESSAGE_STORE_SYNC,
      envelope,
      parseJsonToSfs(JSON.stringify({ c: 16, b: envelope, updates })),
    )
  // Stores inside the registry are the reactive ones the pages see.
  return { registry, s3: registry.getBusiness(3) as typeof s3, s7: registry.getBusiness(7) as typeof s7, push, changes }
}

const tpl = (id: number, name: string, message = 'Habari') => ({ id, name, message })
const up = (b: number, k: string, p: unknown, o: number = StoreOp.STORE_UPSERT) => ({ b, k, o, p })

describe('sync pushes', () => {
  it.each([
    {
      name: 'numeric keys are held as numbers; a remove by the same text key deletes',
      batches: [[up(3, 'templates', { '17': tpl(17, 'Rent due') })], [up(3, 'templates', { '17': {} }, StoreOp.STORE_REMOVE)]],
      after: [[[17, 'Rent due']], []],
    },
    {
      name: 'two upserts then a clear in one batch leave the collection empty',
      batches: [[up(3, 'templates', { '1': tpl(1, 'A') }), up(3, 'templates', { '2': tpl(2, 'B') }), up(3, 'templates', {}, StoreOp.STORE_CLEAR)]],
      after: [[]],
    },
    {
      name: 'a remove of keys not held, and of a key that is not a number, changes nothing',
      batches: [[up(3, 'templates', { '1': tpl(1, 'A') })], [up(3, 'templates', { '2': {}, x: {} }, StoreOp.STORE_REMOVE)]],
      after: [[[1, 'A']], [[1, 'A']]],
    },
    {
      name: 'keys that are not whole numbers are skipped, not stored under NaN or 0',
      batches: [[up(3, 'templates', { abc: tpl(5, 'X'), '': tpl(6, 'Y'), '1.5': tpl(7, 'Z'), '8': tpl(8, 'ok') })]],
      after: [[[8, 'ok']]],
    },
    {
      name: 'an unknown operation changes nothing',
      batches: [[up(3, 'templates', { '1': tpl(1, 'A') })], [up(3, 'templates', { '1': {} }, 16)]],
      after: [[[1, 'A']], [[1, 'A']]],
    },
  ])('$name', ({ batches, after }) => {
    const { s3, push } = setup()
    batches.forEach((updates, i) => {
      push(3, updates)
      expect([...s3.templates].map(([k, r]) => [k, r.name]), `after batch ${i + 1}`).toEqual(after[i])
    })
  })

  it('routes by the update\'s business id; the envelope only has to name a loaded business', () => {
    const { s3, s7, push } = setup()
    push(3, [up(7, 'templates', { '1': tpl(1, 'for seven') }), up(3, 'templates', { '2': tpl(2, 'for three') })])
    expect([...s7.templates.keys()]).toEqual([1])
    expect([...s3.templates.keys()]).toEqual([2])
    expect(s7.lastUpdateTimestamp).toBe(NOW)

    // An envelope naming no loaded business drops the whole batch.
    push(99, [up(3, 'templates', { '5': tpl(5, 'dropped') })])
    expect(s3.templates.has(5)).toBe(false)
  })

  it('skips updates for unknown businesses and collections and applies the rest', () => {
    const { s3, push, changes } = setup()
    push(3, [
      up(42, 'templates', { '1': tpl(1, 'nobody') }),
      up(3, 'nosuch', { '1': tpl(1, 'nowhere') }),
      up(3, 'constructor', { '1': {} }),
      up(3, 'templates', { '9': tpl(9, 'kept') }),
    ])
    expect([...s3.templates.keys()]).toEqual([9])
    // The update for an unknown collection still marks the business as online.
    expect(s3.lastUpdateTimestamp).toBe(NOW)
    expect(changes).toEqual([['templates', StoreOp.STORE_UPSERT, 3]])
  })

  it('updates held records in place, so views holding them follow; decoding fills missing fields with empties', async () => {
    const { s3, push } = setup()
    push(3, [up(3, 'templates', { '4': tpl(4, 'Old', 'Karibu') })])
    const held = s3.templates.get(4)!
    expect(isReactive(held)).toBe(true)
    const shown = computed(() => `${held.name}/${held.message}`)
    expect(shown.value).toBe('Old/Karibu')
    push(3, [up(3, 'templates', { '4': { id: 4, name: 'New' } })])
    expect(s3.templates.get(4)).toBe(held)
    expect(shown.value).toBe('New/')
  })

  it.each([
    ['get', (m: Map<number, SmsTemplate>) => m.get(4)!],
    ['values()', (m: Map<number, SmsTemplate>) => [...m.values()].find((r) => r.id === 4)!],
    ['entries()', (m: Map<number, SmsTemplate>) => [...m.entries()].find(([k]) => k === 4)![1]],
    ['for-of over the map', (m: Map<number, SmsTemplate>) => { for (const [k, r] of m) if (k === 4) return r; throw new Error('absent') }],
    ['forEach', (m: Map<number, SmsTemplate>) => { let found: SmsTemplate | undefined; m.forEach((r, k) => { if (k === 4) found = r }); return found! }],
    ['a cleared and refilled collection', (m: Map<number, SmsTemplate>) => m.get(4)!, true],
  ])('a held record read by %s is reactive and follows a re-send; records never read are written plainly and read new', (_way, read, clearFirst = false) => {
    const { s3, push } = setup()
    if (clearFirst) push(3, [up(3, 'templates', {}, StoreOp.STORE_CLEAR)])
    push(3, [up(3, 'templates', { '4': tpl(4, 'Old', 'Karibu'), '5': tpl(5, 'Unread') })])
    const held = read(s3.templates)
    expect(isReactive(held)).toBe(true)
    const seen: string[] = []
    watch(() => held.name, (v) => seen.push(v), { flush: 'sync' })
    push(3, [up(3, 'templates', { '4': tpl(4, 'New', 'Karibu'), '5': tpl(5, 'Changed unread') })])
    expect(seen).toEqual(['New'])
    const later = s3.templates.get(5)!
    const shown = computed(() => later.name)
    expect(shown.value).toBe('Changed unread')
    push(3, [up(3, 'templates', { '5': tpl(5, 'Read since') })])
    expect([shown.value, s3.templates.get(4)]).toEqual(['Read since', held])
  })

  it.each([
    ['the awaited key first', [9, 10, 11]],
    ['the awaited key in the middle', [1, 9, 12]],
    ['the awaited key last', [1, 2, 9]],
  ])('new records of one update keep their order and reach a list and a page awaiting one by get or has (%s)', (_name, keys) => {
    const { s3, push } = setup()
    push(3, [up(3, 'templates', { '5': tpl(5, 'Held') })])
    const awaited = computed(() => s3.templates.get(9)?.name ?? 'absent')
    const present = computed(() => s3.templates.has(9))
    const list = computed(() => [...s3.templates.values()].map((r) => r.id))
    const size = computed(() => s3.templates.size)
    expect([awaited.value, present.value, list.value, size.value]).toEqual(['absent', false, [5], 1])
    push(3, [up(3, 'templates', Object.fromEntries(keys.map((k) => [String(k), tpl(k, `T${k}`)])))])
    expect([awaited.value, present.value, list.value, size.value]).toEqual(['T9', true, [5, ...keys], 4])
    push(3, [up(3, 'templates', { '3': tpl(3, 'T3'), '4': tpl(4, 'T4') })])
    expect([list.value.slice(-2), size.value]).toEqual([[3, 4], 6])
  })

  it('re-sending a held record notifies only for the fields that changed', () => {
    const { s3, push } = setup()
    push(3, [up(3, 'templates', { '4': tpl(4, 'Same', 'Karibu') })])
    const held = s3.templates.get(4)!
    const seen: string[] = []
    watch(() => held.name, (v) => seen.push(`name:${v}`), { flush: 'sync' })
    watch(() => held.message, (v) => seen.push(`message:${v}`), { flush: 'sync' })
    push(3, [up(3, 'templates', { '4': tpl(4, 'Same', 'Karibu') })])
    expect(seen).toEqual([])
    push(3, [up(3, 'templates', { '4': tpl(4, 'Same', 'Lipa sasa') })])
    expect(seen).toEqual(['message:Lipa sasa'])
    expect(s3.templates.get(4)).toBe(held)
  })

  it('text-keyed collections keep the keys as they came', () => {
    const { s3, push } = setup()
    push(3, [up(3, 'byCode', { '007': tpl(7, 'a'), KES: tpl(1, 'b') })])
    expect([...s3.byCode.keys()]).toEqual(['007', 'KES'])
  })

  it('a dictionary collection is changed in place by an upsert and reset by a remove or clear', () => {
    const { s3, push, changes } = setup()
    const before = toRaw(s3.settings)
    const seen: string[] = []
    watch(() => s3.settings.name, (v) => seen.push(v), { flush: 'sync' })
    push(3, [up(3, 'settings', { id: 1, name: 'Till', credit: 'true', account2: 'tillaspaybill' })])
    expect(toRaw(s3.settings)).toBe(before)
    expect([s3.settings.name, s3.settings.credit, s3.settings.account2, s3.settings.account1]).toEqual(['Till', true, 'tillaspaybill', ''])
    for (const op of [StoreOp.STORE_REMOVE, StoreOp.STORE_CLEAR]) {
      push(3, [up(3, 'settings', { id: 1, name: 'Till' })])
      push(3, [up(3, 'settings', {}, op)])
      expect(toRaw(s3.settings)).not.toBe(before)
      expect(s3.settings.encode().getUtfString('name')).toBe('')
      expect(s3.settings.id).toBe(0)
    }
    expect(seen).toEqual(['Till', '', 'Till', ''])
    expect(changes.filter((c) => c[0] === 'settings').map((c) => c[1])).toEqual([2, 2, 4, 2, 8])
  })

  it('a failing change handler does not stop the rest of the batch', () => {
    const ctx = { sendMessageRequest: () => 0, now: () => NOW }
    const registry = createBusinessRegistry(ctx)
    const store = defineBusinessStore(ctx, {
      collections: {
        bad: recordCollection(() => new SmsTemplate(), () => {
          throw new Error('handler fault')
        }),
        good: recordCollection(() => new SmsTemplate()),
      },
    })
    store.model.id = 2
    registry.register(2, store)
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {})
    registry.processMessage(16, 2, parseJsonToSfs(JSON.stringify({ c: 16, b: 2, updates: [up(2, 'bad', { '1': tpl(1, 'a') }), up(2, 'good', { '1': tpl(1, 'b') })] })))
    errors.mockRestore()
    expect(store.good.get(1)?.name).toBe('b')
    expect(store.bad.get(1)?.name).toBe('a')
  })

  it('passes other pushes to the named store, which ignores what it does not handle', () => {
    const { registry, s3 } = setup()
    const seen: [number, SFSObject][] = []
    s3.processMessage = (code, msg) => seen.push([code, msg])
    const otp = parseJsonToSfs('{"c":6,"b":3}')
    registry.processMessage(MessageCode.MESSAGE_OTP, 3, otp)
    registry.processMessage(MessageCode.MESSAGE_OTP, 8, otp)
    expect(seen).toEqual([[6, otp]])
    // The base store's own handler ignores everything.
    expect(() => registry.processMessage(MessageCode.MESSAGE_OTP, 0, otp)).not.toThrow()
  })

  it('hands a pushed version announcement from the system business to the handshake', () => {
    const { registry } = setup()
    const got: SFSObject[] = []
    registry.onVersionPush = (m) => got.push(m)
    const msg = parseJsonToSfs('{"c":1,"b":0,"web":{"version":"9.14.5"}}')
    registry.processMessage(MessageCode.MESSAGE_VERSION, 0, msg)
    expect(got).toEqual([msg])
  })
})
