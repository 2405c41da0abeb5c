// The messaging page's records. They live in the payments store only, filled
// from built-in demo data; the service never sends them.

export interface WhatsAppDevice {
  id: number
  business: number
  phone: string
  name: string
  /** 0 disabled, 1 connected, 2 error. */
  status: number
  token: string
  webhook: string
  /** ISO date-time. */
  lastseen: string
  created: string
}

export interface WhatsAppContact {
  id: number
  device: number
  business: number
  phone: string
  /** 0 for none. */
  customer: number
  /** "pos", "rental" or "". */
  ctype: string
  name: string
  /** Image address or "". */
  photo: string
  /** The last message's text. */
  message: string
  /** ISO date-time of the last message. */
  time: string
  unread: number
  created: string
  updated: string
}

export interface WhatsAppMessage {
  id: number
  device: number
  contact: number
  /** 0 received, 1 sent. */
  direction: number
  /** 0 text, 1 image, 2 document, 3 audio, 4 video. */
  type: number
  content: string
  /** Address of the media. */
  media: string
  mime: string
  thumb: string
  msgid: string
  status: number
  replyTo: number | null
  created: string
  read: boolean
}
