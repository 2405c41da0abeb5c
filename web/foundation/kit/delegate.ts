import { computed, type ComputedRef } from 'vue'

/**
 * The component's props without the named ones, kept reactive: kit wrappers
 * hand everything but their own `class` on to the primitive underneath.
 */
export function withoutProps<T extends object, K extends keyof T>(props: T, ...keys: K[]): ComputedRef<Omit<T, K>> {
  return computed(() => {
    const rest = { ...props } as T
    for (const key of keys) delete rest[key]
    return rest as Omit<T, K>
  })
}
