// The messaging page runs on demo data kept in the payments store's maps:
// the devices, contacts and messages made here (dated relative to now), and
// what the page does with them. Nothing is sent or saved anywhere; the
// tokens are visibly fake.
import type { WhatsAppContact, WhatsAppDevice, WhatsAppMessage } from '../whatsapp'
import { formatTimeShort } from '../../foundation/format/date'

export interface MessagingMaps {
  whatsappDevices: Map<number, WhatsAppDevice>
  whatsappContacts: Map<number, WhatsAppContact>
  whatsappMessages: Map<number, WhatsAppMessage>
}

const iso = (now: number, minutesAgo: number) => new Date(now - minutesAgo * 60_000).toISOString()

/** Fills empty maps with the demo devices, contacts and messages; maps already holding records stay as they are. */
export function fillDemoMessaging(maps: MessagingMaps, now: number = Date.now()): void {
  if (maps.whatsappDevices.size > 0) return
  const device = (d: Partial<WhatsAppDevice> & { id: number }): WhatsAppDevice => ({
    business: 1, phone: '', name: '', status: 1, token: `demo-token-${d.id}`, webhook: '', lastseen: iso(now, 0), created: iso(now, 60 * 24 * 40), ...d,
  })
  for (const d of [
    device({ id: 1, phone: '+254700111222', name: 'Duka Kuu Front Desk', status: 1, lastseen: iso(now, 0.5) }),
    device({ id: 2, phone: '+254700333444', name: 'Riverside Office', status: 1, lastseen: iso(now, 42) }),
    device({ id: 3, phone: '+254700555666', name: 'Car Wash Bay', status: 2, lastseen: iso(now, 60 * 5) }),
    device({ id: 4, phone: '+254700777888', name: 'Old Phone', status: 0, lastseen: '' }),
  ]) maps.whatsappDevices.set(d.id, d)

  const contact = (c: Partial<WhatsAppContact> & { id: number; device: number; name: string; phone: string }): WhatsAppContact => ({
    business: 1, customer: 0, ctype: '', photo: '', message: '', time: '', unread: 0, created: iso(now, 60 * 24 * 30), updated: iso(now, 10), ...c,
  })
  for (const c of [
    contact({ id: 1, device: 1, name: 'Grace Wambui', phone: '+254722415903', ctype: 'pos', customer: 12 }),
    contact({ id: 2, device: 1, name: 'Peter Ochieng', phone: '+254711308842', ctype: 'pos', customer: 7 }),
    contact({ id: 3, device: 1, name: 'Amina Hassan', phone: '+254733027714' }),
    contact({ id: 4, device: 2, name: 'Unit B2 Tenant', phone: '+254798116620', ctype: 'rental', customer: 4 }),
  ]) maps.whatsappContacts.set(c.id, c)

  let id = 0
  const say = (contactId: number, direction: number, content: string, minutesAgo: number) => {
    const c = maps.whatsappContacts.get(contactId)!
    const created = iso(now, minutesAgo)
    const m: WhatsAppMessage = {
      id: ++id, device: c.device, contact: contactId, direction, type: 0, content, media: '', mime: '', thumb: '', msgid: `demo_${id}`, status: 1, replyTo: null, created, read: direction === 1,
    }
    maps.whatsappMessages.set(m.id, m)
    Object.assign(c, { message: content, time: created, unread: direction === 0 ? c.unread + 1 : 0 })
  }
  say(1, 0, 'Habari, is my order ready?', 95)
  say(1, 1, 'Yes, it is packed. Karibu!', 90)
  say(1, 0, 'Asante, I will pass by at 5.', 12)
  say(2, 0, 'Do you have 2kg flour?', 60 * 26)
  say(4, 0, 'The water tap in B2 is leaking.', 60 * 3)
  say(4, 1, 'Thank you, the plumber comes at 2pm.', 60 * 2)
}

export const DEVICE_STATUS = ['Disabled', 'Connected', 'Error'] as const
export const deviceStatusText = (status: number) => DEVICE_STATUS[status] ?? 'Unknown'

/** "Never", "Just now", "<m>m ago", "<h>h ago", else the local date. */
export function relativeTime(isoText: string, now: number = Date.now()): string {
  if (!isoText) return 'Never'
  const t = new Date(isoText).getTime()
  if (Number.isNaN(t)) return 'Never'
  const minutes = Math.floor((now - t) / 60_000)
  if (minutes < 1) return 'Just now'
  if (minutes < 60) return `${minutes}m ago`
  const hours = Math.floor(minutes / 60)
  if (hours < 24) return `${hours}h ago`
  return new Date(t).toLocaleDateString()
}

/** A message or chat time: hour and minute, 12-hour form with two digits. */
export const clockTime = (isoText: string) => (isoText ? formatTimeShort(isoText) : '')

/** The first letters of the name's words, upper-cased, at most two. */
export const initials = (name: string) => name.trim().split(/\s+/).filter(Boolean).slice(0, 2).map((w) => w[0].toUpperCase()).join('')

/** A device's contacts whose lower-cased name holds the lower-cased search, or whose phone holds it. */
export function deviceContacts(maps: MessagingMaps, device: number, search: string): WhatsAppContact[] {
  const term = search.toLowerCase()
  return [...maps.whatsappContacts.values()]
    .filter((c) => c.device === device && (c.name.toLowerCase().includes(term) || c.phone.includes(search)))
    .sort((a, b) => (b.time || '').localeCompare(a.time || '') || a.id - b.id)
}

export function contactMessages(maps: MessagingMaps, contact: number): WhatsAppMessage[] {
  return [...maps.whatsappMessages.values()].filter((m) => m.contact === contact).sort((a, b) => a.created.localeCompare(b.created) || a.id - b.id)
}

/** Adds a sent message to the contact (ids are milliseconds, moved on past any taken); null for blank text. */
export function addSentMessage(maps: MessagingMaps, contact: WhatsAppContact, content: string, now: number, media: Partial<Pick<WhatsAppMessage, 'type' | 'media' | 'mime' | 'thumb'>> = {}): WhatsAppMessage | null {
  if (content.trim() === '') return null
  let id = now
  while (maps.whatsappMessages.has(id)) id++
  const at = new Date(now).toISOString()
  const m: WhatsAppMessage = {
    id, device: contact.device, contact: contact.id, direction: 1, type: 0, content, media: '', mime: '', thumb: '', msgid: `mock_${now}`, status: 1, replyTo: null, created: at, read: true, ...media,
  }
  maps.whatsappMessages.set(id, m)
  Object.assign(contact, { message: content, time: at })
  return m
}

/** What an attached file becomes: its message type, text and MIME. */
export function attachmentOf(file: { name: string; type: string }): { type: number; content: string; mime: string } {
  const mime = file.type || 'application/octet-stream'
  if (mime.startsWith('image/')) return { type: 1, content: `[Image: ${file.name}]`, mime }
  const type = mime === 'application/pdf' ? 2 : mime.startsWith('audio/') ? 3 : mime.startsWith('video/') ? 4 : 2
  return { type, content: `[${file.name}]`, mime }
}

/** The device's contact with exactly this phone, else a new local one named by the phone. */
export function contactForPhone(maps: MessagingMaps, device: number, phone: string, now: number): WhatsAppContact {
  for (const c of maps.whatsappContacts.values()) if (c.device === device && c.phone === phone) return c
  let id = now
  while (maps.whatsappContacts.has(id)) id++
  const at = new Date(now).toISOString()
  const c: WhatsAppContact = { id, device, business: 1, phone, customer: 0, ctype: '', name: phone, photo: '', message: '', time: '', unread: 0, created: at, updated: at }
  maps.whatsappContacts.set(id, c)
  return c
}
