// Web storage that never throws: a refused or full storage reads as empty
// and ignores writes, so start-up never stops on it.

export interface SafeStorage {
  get(key: string): string | null
  set(key: string, value: string): void
  remove(key: string): void
}

export function safeStorage(storage: () => Storage | null | undefined = () => globalThis.localStorage): SafeStorage {
  const s = () => {
    try {
      return storage() ?? null
    } catch {
      return null
    }
  }
  return {
    get(key) {
      try {
        return s()?.getItem(key) ?? null
      } catch {
        return null
      }
    },
    set(key, value) {
      try {
        s()?.setItem(key, value)
      } catch {
        // storage full or refused: the value lives for this page only
      }
    },
    remove(key) {
      try {
        s()?.removeItem(key)
      } catch {
        // nothing to do: the key may stay, the slice is cleared anyway
      }
    },
  }
}

/** A storage in memory, for tests and for hosts without web storage. */
export function memoryStorage(initial: Record<string, string> = {}): SafeStorage & { data: Map<string, string> } {
  const data = new Map(Object.entries(initial))
  return {
    data,
    get: (k) => data.get(k) ?? null,
    set: (k, v) => void data.set(k, v),
    remove: (k) => void data.delete(k),
  }
}
