// The map a synced collection keeps its records in.
//
// Vue hands a record out as a reactive proxy when something reads it through
// the (reactive) collection, and only through that proxy can a page, a
// computed or a watcher come to depend on the record's fields. The map notes
// every record it hands out (by get, iteration or forEach, which is how Vue's
// collection proxy reads it), so that a sync re-sending thousands of held
// records writes through Vue only those that were ever handed out, and the
// rest as plain objects that nothing can be watching yet. Whoever reads such
// a record later reads the new values.
//
// Likewise for keys: a page can wait for a record that is not there yet only
// by asking for its key (get or has, which Vue's proxy passes on as has), so
// a new record under a key never asked for can be added without Vue, as long
// as the batch's last addition goes through Vue and tells every list once.

const handedOut = new WeakSet<object>()

function noting<T>(inner: IterableIterator<T>, value: (item: T) => object): IterableIterator<T> {
  return {
    next() {
      const r = inner.next()
      if (!r.done) handedOut.add(value(r.value))
      return r
    },
    // `this`, not the object itself: Vue's collection proxy wraps the iterator
    // in an object inheriting from it, and iterating that must reach its next()
    [Symbol.iterator]() {
      return this
    },
  }
}

const entryValue = <K, V extends object>(e: [K, V]) => e[1]
const itself = <V extends object>(v: V) => v

export class RecordMap<K, V extends object> extends Map<K, V> {
  /** Keys asked for, present or not. */
  private asked: Set<K> | null = null

  override has(key: K): boolean {
    ;(this.asked ??= new Set()).add(key)
    return super.has(key)
  }

  override get(key: K): V | undefined {
    const v = super.get(key)
    if (v !== undefined) handedOut.add(v)
    return v
  }

  override forEach(callback: (value: V, key: K, map: Map<K, V>) => void, thisArg?: unknown): void {
    super.forEach((v, k) => {
      handedOut.add(v)
      callback.call(thisArg, v, k, this)
    })
  }

  override values(): MapIterator<V> {
    return noting(super.values(), itself) as MapIterator<V>
  }

  override entries(): MapIterator<[K, V]> {
    return noting(super.entries(), entryValue) as MapIterator<[K, V]>
  }

  override [Symbol.iterator](): MapIterator<[K, V]> {
    return this.entries()
  }

  /** The record under key, for the sync's own reading: not noted as handed out. */
  peek(key: K): V | undefined {
    return super.get(key)
  }

  /** Adds a record under a key never asked for, without Vue; false (nothing done) for a key asked for. */
  addQuietly(key: K, record: V): boolean {
    if (this.asked?.has(key)) return false
    super.set(key, record)
    return true
  }
}

/** Whether anything may depend on the record's fields: false only for a record of a RecordMap never handed out. */
export function mayBeWatched(map: Map<unknown, object>, record: object): boolean {
  return !(map instanceof RecordMap) || handedOut.has(record)
}
