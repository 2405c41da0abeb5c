// A part of the client fetched on first need rather than with the entry
// script: the areas register their stores and print templates this way, so
// the sign-in page never waits for any area's code.

/** A value behind a dynamic import, fetched once and then held. */
export class Lazy<T> {
  private value: T | undefined
  private done = false
  private pending: Promise<T> | null = null

  constructor(private readonly fetch: () => Promise<T>) {}

  /** Whether the value has arrived. */
  get loaded(): boolean {
    return this.done
  }

  /** The value once it has arrived. */
  get(): T | undefined {
    return this.value
  }

  /**
   * Fetches the value, once however many ask meanwhile. A failed fetch is not
   * held: the next call tries again.
   */
  load(): Promise<T> {
    if (this.done) return Promise.resolve(this.value as T)
    this.pending ??= this.fetch().then(
      (value) => {
        this.value = value
        this.done = true
        this.pending = null
        return value
      },
      (error: unknown) => {
        this.pending = null
        throw error
      },
    )
    return this.pending
  }
}

/** `lazy(() => import('./area/store').then((m) => m.createStore))`. */
export function lazy<T>(fetch: () => Promise<T>): Lazy<T> {
  return new Lazy(fetch)
}
