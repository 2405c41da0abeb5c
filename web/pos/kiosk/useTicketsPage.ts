// The tickets pages' controller wired to the running client: the signed-in
// user, the staff list of the system business, the payment methods, the
// page's own toast (one at a time, a newer one replacing it) and timers.
import { onMounted, onUnmounted, ref } from 'vue'
import { useTlrState } from '../../foundation/state/tlrState'
import { isAdminUser } from '../../foundation/shell/permissions'
import type { PaymentProvider, StaffUser } from '../../foundation/records/index'
import type { PosBusiness } from '../core/posStore'
import { createTicketsPage, type Notice } from './ticketsPage'

const NO_USERS: ReadonlyMap<number, StaffUser> = new Map()

export function useTicketsPage(pos: PosBusiness, providers: () => ReadonlyMap<number, PaymentProvider>, phone: boolean) {
  const store = useTlrState()
  const notice = ref<(Notice & { key: number }) | null>(null)
  let key = 0
  const page = createTicketsPage(pos, {
    user: () => ({ id: store.business.adminUser.id, isAdmin: isAdminUser(store.business.adminUser.level), name: store.business.adminUser.username }),
    users: () => (store.business.getBusiness(0) as unknown as { allUsers?: Map<number, StaffUser> } | undefined)?.allUsers ?? NO_USERS,
    providers,
    notice: (n) => (notice.value = { ...n, key: ++key }),
    setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
    phone,
  })
  onMounted(() => page.mount())
  onUnmounted(() => page.unmount())
  return { page, notice, dismiss: () => (notice.value = null), isAdmin: () => isAdminUser(store.business.adminUser.level) }
}

export type TicketsPageHandle = ReturnType<typeof useTicketsPage>
