// The web client's entry, once per page load: the areas' stores, router,
// branding, install prompt, the application with its store, and (outside
// the desktop shell) the service workers.
import { createApp } from 'vue'
import { createPinia } from 'pinia'
import App from './App.vue'
import './styles.css'
import { createAppRouter } from './foundation/boot/routes'
import { applyBranding } from './foundation/boot/branding'
import { tenant } from './foundation/boot/tenant'
import { captureInstallPrompt } from './foundation/boot/installPromptCapture'
import { manageServiceWorkers } from './foundation/boot/serviceWorkers'
import { scrollKeeper } from './foundation/boot/scrollKeeper'
import { isDesktopShell } from './foundation/device/deviceType'
import { useTlrState } from './foundation/state/tlrState'
import { desktopShell } from './foundation/desktop/index'
import { registerAreas } from './areas'

registerAreas()
const pinia = createPinia()

const router = createAppRouter({
  saveScroll: (path) => scrollKeeper.saveCurrent(path),
  restoreScroll: (path) => scrollKeeper.restoreCurrent(path),
  saveCurrentRoute: (path) => {
    const store = useTlrState(pinia)
    store.routeMemory.saveCurrentRoute(path, store.device.deviceType)
  },
})

if (typeof document !== 'undefined') applyBranding(document, tenant)
captureInstallPrompt(window)

const app = createApp(App)
app.use(router)
app.use(pinia)
app.use(desktopShell)
useTlrState(pinia).auth.setRouter(router)
app.mount('#app')

void manageServiceWorkers(window.location.origin, navigator.serviceWorker, isDesktopShell())
