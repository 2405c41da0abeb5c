// The old desktop host: a Qt web view that offers a bridge object over Qt
// WebChannel. This program's shell does not offer it; the client only speaks
// to it when the page finds the channel's transport (`DEVICE_DESKTOP`).
// Calls the bridge does not offer are skipped.

type Callback<T> = (value: T) => void

interface QtSignal<T extends unknown[]> {
  connect(fn: (...args: T) => void): void
}

/** The bridge's members this client uses; the host decides what they do. */
export interface DesktopBridge {
  // session and build, as properties the channel mirrors
  userId?: number
  token?: string
  businessId?: number
  appId?: number
  version?: string
  platform?: string
  build?: number
  kioskMode?: boolean
  pageTabId?: string
  kioskModeChanged?: QtSignal<[boolean]>
  printRequested?: QtSignal<[string]>
  printFinished?: QtSignal<[string]>
  processWebPayload?(payload: string): void
  checkForUpdates?(version: string): void
  maintenanceStatusUpdate?(underMaintenance: boolean): void
  logoutDesktop?(): void
  saveNavigate?(path: string): void
  restoreNavigate?(done: Callback<string>): void
}

interface QWebChannelCtor {
  new (transport: unknown, ready: (channel: { objects: Record<string, unknown> }) => void): unknown
}

const CHANNEL_SCRIPT = 'qrc:///qtwebchannel/qwebchannel.js'

/** Loads the channel script and resolves with the host's bridge, or null when either fails. */
export function loadDesktopBridge(doc: Document = document, win = window as unknown as Record<string, unknown>): Promise<DesktopBridge | null> {
  return new Promise((resolve) => {
    const script = doc.createElement('script')
    script.src = CHANNEL_SCRIPT
    script.onerror = () => resolve(null)
    script.onload = () => {
      try {
        const Ctor = win.QWebChannel as QWebChannelCtor | undefined
        const transport = (win.qt as { webChannelTransport?: unknown } | undefined)?.webChannelTransport
        if (!Ctor || !transport) return resolve(null)
        new Ctor(transport, (channel) => resolve((channel.objects.bridge as DesktopBridge) ?? null))
      } catch {
        resolve(null)
      }
    }
    doc.head.appendChild(script)
  })
}
