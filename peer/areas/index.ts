// Every area of the stand-in, installed into each stand-in before it listens.
import type { AreaHost } from './area'
import { installPaymentsArea } from './payments/index'
import { installPosArea } from './pos/index'
import { installPortalArea } from './portal/index'
import { installRentalsArea } from './rentals/index'
import { installAdminArea } from './admin/index'
import { installUtilityArea } from './utility/index'
import { installOperationsArea } from './operations/index'

export function installAreas(peer: AreaHost): void {
  installPaymentsArea(peer)
  installPosArea(peer)
  installPortalArea(peer)
  installRentalsArea(peer)
  installAdminArea(peer)
  installUtilityArea(peer)
  installOperationsArea(peer)
}
