// What the areas' SMS centres share: the message limit, placeholders added
// at the end without passing it, the recipients line, and "Select All" over
// the rows shown.
import { SMS_TEMPLATE_MESSAGE_MAX } from './smsTemplates'

export const MAX_SMS_LENGTH = SMS_TEMPLATE_MESSAGE_MAX

/** The message with a placeholder added at its end, unless that would pass the limit. */
export function appendPlaceholder(message: string, placeholder: string): string {
  const next = message + placeholder
  return next.length > MAX_SMS_LENGTH ? message : next
}

export const recipientsText = (n: number): string => `${n} recipient${n === 1 ? '' : 's'} selected`

/** "Select All": removes the shown rows when all of them are selected, else adds them; rows not shown stay as they were. */
export function toggleShownIds(selected: ReadonlySet<number>, shown: readonly { id: number }[]): Set<number> {
  const next = new Set(selected)
  const all = shown.length > 0 && shown.every((r) => selected.has(r.id))
  for (const r of shown) {
    if (all) next.delete(r.id)
    else next.add(r.id)
  }
  return next
}
