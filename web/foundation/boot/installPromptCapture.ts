// Keeps the browser's install prompt for the install card instead of letting
// the browser show its own.

export const INSTALL_AVAILABLE_EVENT = 'velto-install-available'

export function captureInstallPrompt(win: Window = window): void {
  win.addEventListener('beforeinstallprompt', (event) => {
    event.preventDefault()
    ;(win as unknown as { __veltoInstallPrompt?: Event }).__veltoInstallPrompt = event
    win.dispatchEvent(new Event(INSTALL_AVAILABLE_EVENT))
  })
}
