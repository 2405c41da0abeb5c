// The page side of the shell's command bridge. Loaded on first use only,
// so pages outside the shell never fetch it.

interface ShellPageObject {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>
}

const NOT_IN_SHELL = 'The desktop shell is not available.'

/** Calls a shell command; resolves with its JSON value, rejects with its error text. */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const shell = (globalThis as { __TILLRO_SHELL__?: ShellPageObject }).__TILLRO_SHELL__
  if (!shell) return Promise.reject(NOT_IN_SHELL)
  return shell.invoke(cmd, args) as Promise<T>
}
