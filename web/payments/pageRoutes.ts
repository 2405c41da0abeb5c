// The payments pages other businesses show under their own paths.
import { pageRoute } from '../foundation/areas/registry'

export const paybillRoutes = (path = 'paybills') =>
  pageRoute(path, 'PaybillManager', () => import('./paybills/PaybillManager.vue'), [
    pageRoute('provider/:providerId', 'PaybillView', () => import('./paybills/PaybillView.vue')),
  ])

export const paymentClaimRoutes = (path: string) =>
  pageRoute(path, 'PaymentsManager', () => import('./claims/PaymentsManager.vue'), [
    pageRoute('provider/:providerId', 'PaymentsView', () => import('./claims/PaymentsView.vue')),
  ])
