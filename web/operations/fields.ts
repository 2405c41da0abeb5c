// Form fields of the operations pages bound to a record's number fields:
// a box that shows nothing for 0 and stores numbers only.
import { computed, type WritableComputedRef } from 'vue'

/** A text model over `target()[key]`: 0 shows empty; text that is not a number stores 0. */
export function numberText<T extends object>(target: () => T | undefined, key: { [K in keyof T]: T[K] extends number ? K : never }[keyof T]): WritableComputedRef<string> {
  return computed({
    get: () => {
      const v = target()?.[key] as number | undefined
      return v ? String(v) : ''
    },
    set: (text: string | number) => {
      const t = target()
      if (!t) return
      const n = Number(String(text).trim() || '0')
      ;(t[key] as number) = Number.isFinite(n) ? n : 0
    },
  })
}

/** A select's model over a number field. */
export function numberChoice<T extends object>(target: () => T | undefined, key: { [K in keyof T]: T[K] extends number ? K : never }[keyof T]): WritableComputedRef<number> {
  return computed({
    get: () => (target()?.[key] as number | undefined) ?? 0,
    set: (v: unknown) => {
      const t = target()
      const n = Number(v)
      if (t && Number.isFinite(n)) (t[key] as number) = n
    },
  })
}
