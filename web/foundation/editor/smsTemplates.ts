// Helpers of the SMS template components. Placeholders ("{name}") are
// filled by the service when it sends; the client only previews them.
import type { SmsTemplate } from '../records/foundation'
import type { CrudEditorState } from './crudEditor'

export const SMS_TEMPLATE_NAME_MAX = 80
export const SMS_TEMPLATE_MESSAGE_MAX = 720

export const DEFAULT_PLACEHOLDERS: readonly string[] = ['name', 'unit', 'building', 'balance', 'date', 'phone']

/** Values the preview puts in place of the placeholders. */
export const SAMPLE_VALUES: Readonly<Record<string, string>> = {
  name: 'Jane Wanjiru',
  unit: 'A1',
  building: 'Riverside Court',
  balance: '5,000.00',
  account: 'W-1001',
  date: '25 Oct 2026',
  phone: '0712 345 678',
}

const PLACEHOLDER = /\{([a-z]+)\}/g

/** The distinct placeholder names of a message, in order of first appearance. */
export function placeholdersIn(message: string): string[] {
  const seen = new Set<string>()
  for (const match of message.matchAll(PLACEHOLDER)) seen.add(match[1])
  return [...seen]
}

/** The message with every placeholder that has a sample value replaced; others stay as written. */
export function previewMessage(message: string, samples: Readonly<Record<string, string>> = SAMPLE_VALUES): string {
  return message.replace(PLACEHOLDER, (whole, name: string) => (Object.hasOwn(samples, name) ? samples[name] : whole))
}

export type TemplateSource =
  | readonly SmsTemplate[]
  | ReadonlyMap<unknown, SmsTemplate>
  | Readonly<Record<string, SmsTemplate>>
  | null
  | undefined

/** The templates of a list, map or keyed object, sorted by name. */
export function templatesByName(source: TemplateSource): SmsTemplate[] {
  let list: SmsTemplate[]
  if (!source) list = []
  else if (Array.isArray(source)) list = [...source]
  else if (source instanceof Map) list = [...source.values()]
  else list = Object.values(source as Record<string, SmsTemplate>)
  return list.sort((a, b) => a.name.localeCompare(b.name))
}

/** What the panel needs of a business store: its SMS templates and their record editor. */
export interface SmsTemplateStore {
  smsTemplates: ReadonlyMap<unknown, SmsTemplate>
  smsTemplateEditor: CrudEditorState<SmsTemplate>
  isSavingSmsTemplate: boolean
  OPEN_SMS_TEMPLATE_EDITOR_CREATE(): void
  OPEN_SMS_TEMPLATE_EDITOR_EDIT(key: number | string): void
  CLOSE_SMS_TEMPLATE_EDITOR(): void
  API_SAVE_SMS_TEMPLATE(): void
  API_DELETE_SMS_TEMPLATE(key: number | string): void
}

