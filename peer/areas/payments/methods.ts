// Saving a payment method: checks, the next id and a configuration for a new
// method, and the PIN-like account fields sealed apart from the record, so
// that the method goes out with them empty. An empty secret field keeps the
// sealed value; a category without accounts clears all four.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import { BUILT_IN_CATEGORY_NAMES, PaymentMethodCategory as C, PaymentProvider, ProviderConfig } from '../../../web/payments/records'
import { ReplyError } from '../../messageService'
import type { AreaRequest } from '../area'
import { idOf, textOf } from '../../requestFields'
import { NO_SUCH_METHOD } from './requests'
import { dropMethodSecret, sealMethodSecret, type SecretField } from './methodSecrets'

export const METHOD_NAME = 'Enter a payment method name of 2 to 80 characters.'
export const METHOD_DESCRIPTION = 'The description is limited to 160 characters.'
export const METHOD_ACCOUNT = 'Account fields are limited to 100 characters each.'
export const METHOD_DIRECTION = 'Choose at least one of money in or money out.'
export const METHOD_CATEGORY = 'Choose a known payment method category.'
export const METHOD_PHONE = 'No such SMS phone.'
export const METHOD_SIM = 'Choose SIM 0 to 4.'

const SECRET_FIELDS: readonly SecretField[] = ['account3', 'account4']
const ACCOUNT_KEYS = ['account1', 'account2', 'account3', 'account4'] as const
type AccountKey = (typeof ACCOUNT_KEYS)[number]

/** Cash, credit, card and crypto methods have no SMS phone, SIM or account fields. */
export const takesAccounts = (category: number): boolean =>
  category !== C.METHOD_CASH && category !== C.METHOD_CREDIT && category !== C.METHOD_VISA && category !== C.METHOD_CRYPTO

/** The account fields that hold a PIN, which no reply carries: the fourth, and an agent's third (its second PIN). */
export const holdsPin = (category: number, key: AccountKey): boolean => key === 'account4' || (key === 'account3' && category === C.METHOD_MPESA_AGENT)

function knownCategory(ctx: AreaRequest, category: number): boolean {
  const held = ctx.records('categories')
  return held.size > 0 ? held.has(String(category)) : BUILT_IN_CATEGORY_NAMES.has(category)
}

/** The method the request describes, checked; secret fields still hold what was typed. */
function checked(req: SFSObject, ctx: AreaRequest): PaymentProvider {
  const m = Object.assign(new PaymentProvider(), {
    id: idOf(req, 'id'), category: idOf(req, 'category'), device: idOf(req, 'device'), sim: idOf(req, 'sim'),
    debit: req.getBool('debit') === true, credit: req.getBool('credit') === true,
    name: textOf(req, 'name').trim(), description: textOf(req, 'description').trim(),
  })
  for (const key of ACCOUNT_KEYS) m[key] = textOf(req, key).trim()
  if (m.name.length < 2 || m.name.length > 80) throw new ReplyError(METHOD_NAME)
  if (m.description.length > 160) throw new ReplyError(METHOD_DESCRIPTION)
  if (ACCOUNT_KEYS.some((key) => m[key].length > 100)) throw new ReplyError(METHOD_ACCOUNT)
  if (!m.credit && !m.debit) throw new ReplyError(METHOD_DIRECTION)
  if (!knownCategory(ctx, m.category)) throw new ReplyError(METHOD_CATEGORY)
  if (!takesAccounts(m.category)) {
    Object.assign(m, { device: 0, sim: 0, account1: '', account2: '', account3: '', account4: '' })
  } else {
    if (m.device !== 0 && !ctx.records('devices').has(String(m.device))) throw new ReplyError(METHOD_PHONE)
    if (m.sim < 0 || m.sim > 4) throw new ReplyError(METHOD_SIM)
  }
  return m
}

function nextId(records: Map<string, SFSObject>): number {
  let max = 0
  for (const k of records.keys()) max = Math.max(max, Number(k) || 0)
  return max + 1
}

export function savePaymentMethod(req: SFSObject, ctx: AreaRequest): void {
  const m = checked(req, ctx)
  const methods = ctx.records('providerModels')
  const stored = m.id === 0 ? undefined : methods.get(String(m.id))
  if (m.id !== 0 && !stored) throw new ReplyError(NO_SUCH_METHOD)
  m.id ||= nextId(methods)
  m.created = stored ? new PaymentProvider().decode(stored).created : formatDateTime(new Date())

  // Secrets are sealed apart; the record keeps their fields empty.
  const withAccounts = takesAccounts(m.category)
  for (const field of SECRET_FIELDS) {
    if (!withAccounts || !holdsPin(m.category, field)) {
      dropMethodSecret(ctx.business, m.id, field)
    } else if (m[field] !== '') {
      sealMethodSecret(ctx.business, m.id, field, m[field])
      m[field] = ''
    }
  }
  for (const key of ACCOUNT_KEYS) if (holdsPin(m.category, key)) m[key] = ''

  const configs = ctx.records('providerConfigs')
  const config = configs.has(String(m.id)) ? new ProviderConfig().decode(configs.get(String(m.id))!) : Object.assign(new ProviderConfig(), { id: m.id })
  config.sim = m.sim
  // The configuration's PINs are the service's own and never leave it.
  Object.assign(config, { pin: '', pin2: '' })
  ctx.save('providerModels', [[m.id, m.encode()]])
  ctx.save('providerConfigs', [[m.id, config.encode()]])
}
