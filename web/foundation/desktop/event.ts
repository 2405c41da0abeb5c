// The page side of the shell's event bridge. Loaded on first use only.

export interface ShellEvent<T = unknown> {
  event: string
  id: number
  payload: T
}

export type UnlistenFn = () => void

interface ShellPageObject {
  listen(event: string, handler: (e: ShellEvent) => void): Promise<() => unknown>
}

const NOT_IN_SHELL = 'The desktop shell is not available.'

/** Follows a shell event; resolves with the function that stops following it. */
export async function listen<T = unknown>(event: string, handler: (e: ShellEvent<T>) => void): Promise<UnlistenFn> {
  const shell = (globalThis as { __TILLRO_SHELL__?: ShellPageObject }).__TILLRO_SHELL__
  if (!shell) throw NOT_IN_SHELL
  const stop = await shell.listen(event, handler as (e: ShellEvent) => void)
  return () => {
    void Promise.resolve(stop()).catch(() => {})
  }
}
