// The M-Pesa business: no collections of its own; its pages read the
// payments and payroll businesses.
import type { BusinessStoreContext } from '../foundation/business/types'
import { defineBusinessStore } from '../foundation/business/store'
import { MPESA_SIDEBAR } from './sidebars'

export function createMpesaBusiness(ctx: BusinessStoreContext) {
  return defineBusinessStore(ctx, {
    extend: (store) => ({
      makeAdminRoutes() {
        store.adminRoutes = MPESA_SIDEBAR.map((r) => ({ ...r }))
      },
    }),
  })
}

export type MpesaBusiness = ReturnType<typeof createMpesaBusiness>
