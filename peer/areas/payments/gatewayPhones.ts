// The two SMS gateway phones of the demo payments business (one at the
// supermarket's till, one in the apartments' office) and the messages they
// hold: the payment confirmations of their last few days and a few texts
// the phones sent.
import { kshTightMoney } from '../../../web/foundation/format/money'
import { SmsGatewayDevice, SmsMessage, SMS_SENT_BY_PHONE, type PaymentTransaction } from '../../../web/payments/records'
import { PaymentMode, PaymentStatus } from '../../../web/payments/enums'
import { formatDateTime } from '../../../web/foundation/format/date'
import { PAYBILL, TILL, dayAt, timestampWithoutPin } from './transactions'

export const TILL_PHONE = 1
export const OFFICE_PHONE = 2

/** The phone that reports each method's payments. */
export const PHONE_OF: Record<number, number> = { [TILL]: TILL_PHONE, [PAYBILL]: OFFICE_PHONE }

/** Days of confirmations each phone still holds. */
const SMS_DAYS = 3

export function gatewayPhones(madeAt: Date): SmsGatewayDevice[] {
  const seen = (minutes: number) => formatDateTime(new Date(madeAt.getTime() - minutes * 60_000))
  return [
    Object.assign(new SmsGatewayDevice(), { id: TILL_PHONE, sim: 1, uptime: 3 * 86_400 + 4_210, status: 1, simCount: 2, batteryLevel: 82, name: 'Duka Kuu till phone', lastSeen: seen(1) }),
    Object.assign(new SmsGatewayDevice(), { id: OFFICE_PHONE, sim: 1, uptime: 26 * 3_600, status: 1, simCount: 1, batteryLevel: 47, name: 'Riverside office phone', lastSeen: seen(4) }),
  ]
}

/** "14/3/26 at 9:15 AM", as the confirmations write it. */
function smsTime(d: Date): string {
  const h = d.getHours() % 12 || 12
  return `${d.getDate()}/${d.getMonth() + 1}/${String(d.getFullYear()).slice(2)} at ${h}:${String(d.getMinutes()).padStart(2, '0')} ${d.getHours() < 12 ? 'AM' : 'PM'}`
}

/** "YYYY-MM-DD HH:MM:SS" as a local time. */
function localTime(text: string): Date {
  const [date, time] = text.split(' ')
  const [y, m, d] = date.split('-').map(Number)
  const [hh, mm, ss] = time.split(':').map(Number)
  return new Date(y, m - 1, d, hh, mm, ss)
}

/** The messages of both phones, keyed as the store keys them ("<phone>-<message id>"), oldest first. */
export function gatewayMessages(madeAt: Date, transactions: readonly PaymentTransaction[]): [string, SmsMessage][] {
  const from = formatDateTime(dayAt(madeAt, SMS_DAYS - 1, 0, 0))
  const messages: SmsMessage[] = []
  const balance: Record<number, number> = { [TILL]: 31_400, [PAYBILL]: 208_000 }
  for (const t of transactions) {
    if (t.status !== PaymentStatus.PAYMENT_COMPLETED || t.completed < from) continue
    const at = localTime(t.completed)
    const credit = t.mode === PaymentMode.PAYMENT_MODE_CREDIT
    balance[t.provider] += credit ? t.amount : -t.amount
    const body = credit
      ? `${t.reference} Confirmed. ${kshTightMoney(t.amount)} received from ${t.name} ${t.phone} on ${smsTime(at)}` +
        (t.provider === PAYBILL ? ` for account ${t.account}.` : '.') +
        ` New Account balance is ${kshTightMoney(balance[t.provider])}.`
      : `${t.reference} Confirmed. ${kshTightMoney(t.amount)} transferred to bank account ${t.account} on ${smsTime(at)}. New Account balance is ${kshTightMoney(balance[t.provider])}.`
    // The message reaches the phone within seconds of the payment.
    const timestamp = timestampWithoutPin(at.getTime())
    messages.push(Object.assign(new SmsMessage(), { deviceId: PHONE_OF[t.provider], timestamp, subtype: 1, subId: 1, sender: 'MPESA', body }))
  }
  // What the phones sent: a balance enquiry from the office, a thank-you from the till.
  const sent = (deviceId: number, at: Date, sender: string, body: string) =>
    Object.assign(new SmsMessage(), { deviceId, timestamp: timestampWithoutPin(at.getTime()), subtype: SMS_SENT_BY_PHONE, subId: 1, sender, body })
  for (const m of [
    sent(OFFICE_PHONE, dayAt(madeAt, 1, 18, 5), 'MPESA', 'BAL'),
    sent(TILL_PHONE, dayAt(madeAt, 0, 7, 2), '0712000101', 'Asante kwa kununua Duka Kuu. Karibu tena!'),
  ]) {
    if (m.timestamp <= madeAt.getTime()) messages.push(m)
  }
  messages.sort((a, b) => a.timestamp - b.timestamp)
  const unreadFrom = messages.length - 4
  return messages.map((m, i): [string, SmsMessage] => {
    Object.assign(m, { id: i + 1, isRead: i < unreadFrom ? 1 : 0 })
    return [`${m.deviceId}-${m.id}`, m]
  })
}
