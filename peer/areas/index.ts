// Every area of the stand-in, installed into each stand-in before it listens.
import type { AreaHost } from './area'
import { installPaymentsArea } from './payments/index'
import { installPosArea } from './pos/index'
import { installPortalArea } from './portal/index'
import { installAdminArea } from './admin/index'

export function installAreas(peer: AreaHost): void {
  installPaymentsArea(peer)
  installPosArea(peer)
  installPortalArea(peer)
  installAdminArea(peer)
}
