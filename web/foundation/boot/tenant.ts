// The tenant configuration compiled into the client: the same document as
// the served /tenant.json, which the client itself never fetches.
import tenantDocument from '../../public/tenant.json'

export interface TenantConfig {
  slug: string
  app: { name: string; shortName: string; tagline?: string; descriptor?: string; themeColor: string }
  brand: {
    logoMark: string
    icon192: string
    colors: { primary: string; primaryDark?: string; secondary: string; accent: string; surface: string; ink?: string }
  }
  auth?: { title?: string; subtitle?: string; background?: string }
  api?: { wsUrl?: string; wsPath?: string; downloadBase?: string }
}

export const tenant: TenantConfig = tenantDocument as TenantConfig

export const DEFAULT_TAGLINE = 'Business Management Platform'
