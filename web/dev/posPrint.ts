// Entry of the point-of-sale documents page: every print template of the
// point of sale with sample data, each on its paper's width, for development
// and for the screenshot test. Not part of the app's build.
import { createApp } from 'vue'
import '../styles.css'
import PosPrintPage from './PosPrintPage.vue'

createApp(PosPrintPage).mount('#app')
