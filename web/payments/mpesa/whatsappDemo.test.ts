import { describe, expect, it } from 'vitest'
import { addSentMessage, attachmentOf, contactForPhone, contactMessages, deviceContacts, fillDemoMessaging, initials, relativeTime, type MessagingMaps } from './whatsappDemo'

const NOW = Date.UTC(2026, 2, 15, 9, 0, 0)
const maps = (): MessagingMaps => {
  const m = { whatsappDevices: new Map(), whatsappContacts: new Map(), whatsappMessages: new Map() }
  fillDemoMessaging(m, NOW)
  return m
}

describe('messaging demo', () => {
  it.each<[string, number | null, string]>([
    ['empty', null, 'Never'],
    ['30 seconds', 0.5, 'Just now'],
    ['59 minutes', 59, '59m ago'],
    ['5 hours', 300, '5h ago'],
  ])('relative time of %s ago', (_name, minutes, text) => {
    expect(relativeTime(minutes === null ? '' : new Date(NOW - minutes * 60_000).toISOString(), NOW)).toBe(text)
  })

  it('takes at most two initials', () => {
    expect([initials('Grace Wambui'), initials('unit b2 tenant'), initials('  Amina ')]).toEqual(['GW', 'UB', 'A'])
  })

  it('searches a device’s contacts by lower-cased name or by phone', () => {
    const m = maps()
    expect(deviceContacts(m, 1, 'GRACE').map((c) => c.name)).toEqual(['Grace Wambui'])
    expect(deviceContacts(m, 1, '0884').map((c) => c.name)).toEqual(['Peter Ochieng'])
    expect(deviceContacts(m, 2, '').length).toBe(1)
  })

  it('sends non-blank text as the last message, and reuses the contact of a known phone', () => {
    const m = maps()
    const grace = m.whatsappContacts.get(1)!
    expect(addSentMessage(m, grace, '   ', NOW)).toBeNull()
    const sent = addSentMessage(m, grace, 'Karibu tena', NOW + 1000)!
    expect([sent.msgid, sent.direction, grace.message, contactMessages(m, 1).at(-1)?.id]).toEqual([`mock_${NOW + 1000}`, 1, 'Karibu tena', sent.id])
    expect(contactForPhone(m, 1, '+254722415903', NOW).id).toBe(1)
    const fresh = contactForPhone(m, 1, '+254700000999', NOW)
    expect([fresh.name, fresh.customer, m.whatsappContacts.has(fresh.id)]).toEqual(['+254700000999', 0, true])
  })

  it.each([
    [{ name: 'a.png', type: 'image/png' }, { type: 1, content: '[Image: a.png]', mime: 'image/png' }],
    [{ name: 'b.pdf', type: 'application/pdf' }, { type: 2, content: '[b.pdf]', mime: 'application/pdf' }],
    [{ name: 'c.ogg', type: 'audio/ogg' }, { type: 3, content: '[c.ogg]', mime: 'audio/ogg' }],
    [{ name: 'd.mp4', type: 'video/mp4' }, { type: 4, content: '[d.mp4]', mime: 'video/mp4' }],
    [{ name: 'e.bin', type: '' }, { type: 2, content: '[e.bin]', mime: 'application/octet-stream' }],
  ])('attaches %j', (file, expected) => {
    expect(attachmentOf(file)).toEqual(expected)
  })
})
