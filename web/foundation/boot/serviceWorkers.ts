// Outside the desktop shell: retire the old root-scope worker and register
// the app-scope one. Inside the shell no worker is registered or removed.
// Every failure is ignored; the page works without a worker.

interface Registration {
  scope: string
  active?: { scriptURL: string } | null
  waiting?: { scriptURL: string } | null
  installing?: { scriptURL: string } | null
  unregister(): Promise<boolean>
}

export interface WorkerContainer {
  getRegistrations(): Promise<readonly Registration[]>
  register(url: string, options: { scope: string }): Promise<unknown>
}

export async function manageServiceWorkers(origin: string, container: WorkerContainer | undefined, inShell: boolean): Promise<void> {
  if (inShell || !container) return
  try {
    const registrations = await container.getRegistrations()
    for (const r of registrations) {
      const script = (r.active ?? r.waiting ?? r.installing)?.scriptURL ?? ''
      if (r.scope === origin + '/' && script.endsWith('/sw.js')) {
        try {
          await r.unregister()
        } catch {
          // an old worker that will not go keeps serving only the root scope
        }
      }
    }
  } catch {
    // listing refused: still try to register ours
  }
  try {
    await container.register('/app/sw.js', { scope: '/app/' })
  } catch {
    // no offline copy this time
  }
}
