// Entry of the kit page: every component of the kit on one page, for
// development and for the screenshot test. Not part of the app's build.
import { createApp } from 'vue'
import { createPinia } from 'pinia'
import '../styles.css'
import KitPage from './KitPage.vue'
import { useTlrState } from '@/foundation/state/tlrState'

const pinia = createPinia()
const app = createApp(KitPage)
app.use(pinia)
useTlrState(pinia).device.appReady = true
app.mount('#app')
