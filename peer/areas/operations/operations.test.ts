// The expenses and payroll businesses on the stand-in: an expense recorded
// and pushed, a favourite archived, an employee saved, employees paid, and
// a bulk disbursement checked entry by entry, by its total in cents and
// against the same batch sent again.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { peerPerTest, type Json } from '../../testing/testPeer'
import { seedDemoCompany } from '../../seed'
import { AGENT, CLIENT, TILL } from '../payments/index'
import { BAD_SOURCE, ID_NEEDED as EXPENSE_ID_NEEDED, NAMES_NEEDED, NOT_A_PAYING_METHOD, PAYBILL_NEEDED, UNKNOWN_CATEGORY } from './expenses'
import { BAD_PHONE, BAD_CHOICE, DUPLICATE_BATCH, EMPLOYEE_TWICE, ID_NEEDED, NOT_ACTIVE, PHONE_TWICE, TOTAL_MISMATCH, WRONG_METHOD } from './payroll'

const stand = peerPerTest()
const EXPENSES = 5
const PAYROLL = 6

async function client() {
  await stand.start({ company: seedDemoCompany(new Date(2026, 2, 15, 12, 0, 0)) })
  const c = await stand.signedIn(stand.peer, 2)
  return async (b: number, code: number, body: Json, name?: string) => {
    const frames = await c.request({ c: code, b, ...body })
    const pushed = frames.slice(0, -1).flatMap((f: Json) => (f.updates ?? []).filter((u: Json) => u.k === name).flatMap((u: Json) => Object.values(u.p)))
    return { error: frames[frames.length - 1].error as string | undefined, pushed: pushed as Json[] }
  }
}

const expense = (e: Json) => ({ model: { name: 'KPLC', amount: 500, category: 5, payment: CLIENT, subtype: 1, paybill: '888880', account: '3718', ...e }, preferredAgent: 0, autoConfirm: true })

describe('expenses on the stand-in', () => {
  it('records an expense through a method that pays out, pushing it before the reply', async () => {
    const send = await client()
    const ok = await send(EXPENSES, MessageCode.MESSAGE_ADMIN_EXPENSE_CREATE, expense({ preferredAgent: AGENT }), 'expenses')
    expect([ok.error, ok.pushed.map((e) => [e.name, e.amount, e.uid, e.bid])]).toEqual([undefined, [['KPLC', 500, 2, EXPENSES]]])
    for (const [change, error] of [
      [{ payment: TILL }, NOT_A_PAYING_METHOD],
      [{ category: 99 }, UNKNOWN_CATEGORY],
      [{ account: ' ' }, PAYBILL_NEEDED],
    ] as const) {
      expect((await send(EXPENSES, MessageCode.MESSAGE_ADMIN_EXPENSE_CREATE, expense(change))).error, JSON.stringify(change)).toBe(error)
    }
    const bad = { ...expense({}), preferredAgent: CLIENT }
    expect((await send(EXPENSES, MessageCode.MESSAGE_ADMIN_EXPENSE_CREATE, bad)).error).toBe(BAD_SOURCE)
  })

  it('adds a favourite with both names and the targets of its method, then archives one', async () => {
    const send = await client()
    const agentFav = { nickname: 'Loader', name: 'Joseph Kamau', payment: AGENT, phone: '0711328806', kid: '28814503', category: 4 }
    const made = await send(EXPENSES, MessageCode.MESSAGE_ADMIN_EXPENSE_FAVORITE_CREATE, { model: agentFav }, 'favorites')
    expect([made.error, made.pushed.map((f) => [f.id, f.status, f.nickname])]).toEqual([undefined, [[6, 0, 'Loader']]])
    expect((await send(EXPENSES, MessageCode.MESSAGE_ADMIN_EXPENSE_FAVORITE_CREATE, { model: { ...agentFav, nickname: ' ' } })).error).toBe(NAMES_NEEDED)
    expect((await send(EXPENSES, MessageCode.MESSAGE_ADMIN_EXPENSE_FAVORITE_CREATE, { model: { ...agentFav, kid: '' } })).error).toBe(EXPENSE_ID_NEEDED)
    const fav = { id: 3, nickname: 'Staff lunch', name: 'Mama Oliech Kitchen', payment: CLIENT, subtype: 0, phone: '0722614380', category: 1, status: 1 }
    const archived = await send(EXPENSES, MessageCode.MESSAGE_ADMIN_EXPENSE_FAVORITE_EDIT, { model: fav }, 'favorites')
    expect(archived.pushed.map((f) => [f.id, f.status, f.created])).toEqual([[3, 1, '2026-01-05 08:30:00']])
  })
})

describe('payroll on the stand-in', () => {
  it('saves employees with enums in range and pays active ones once each', async () => {
    const send = await client()
    const made = await send(PAYROLL, MessageCode.MESSAGE_ADMIN_PAYROLL_CREATE_UPDATE_EMPLOYEE, { employee: { id: 0, name: ' Zawadi Njeri ', pfrequency: 2, basesalary: 5000 } }, 'employees')
    expect(made.pushed.map((e) => [e.id, e.name, e.pfrequency])).toEqual([[10, 'Zawadi Njeri', 2]])
    expect((await send(PAYROLL, MessageCode.MESSAGE_ADMIN_PAYROLL_CREATE_UPDATE_EMPLOYEE, { employee: { id: 0, name: 'X', pfrequency: 4 } })).error).toBe(BAD_CHOICE)
    const pay = (users: Json[]) => send(PAYROLL, MessageCode.MESSAGE_ADMIN_PAYROLL_SEND_PAYMENTS, { users })
    expect((await pay([{ employeeId: 1, providerId: CLIENT, amount: 100 }, { employeeId: 2, providerId: AGENT, amount: 50.5 }])).error).toBeUndefined()
    expect((await pay([{ employeeId: 8, providerId: CLIENT, amount: 100 }])).error).toBe(NOT_ACTIVE)
    expect((await pay([{ employeeId: 1, providerId: TILL, amount: 100 }])).error).toBe(NOT_A_PAYING_METHOD)
    expect((await pay([{ employeeId: 1, providerId: CLIENT, amount: 1 }, { employeeId: 1, providerId: CLIENT, amount: 2 }])).error).toBe(EMPLOYEE_TWICE)
  })

  it('refuses a total off by a cent, a repeated phone and the same batch again', async () => {
    const send = await client()
    const batch = (change: Json = {}) => ({
      method: 5, providerId: CLIENT, providerSourceId: AGENT, expenseCategory: 4, description: 'Casuals', total: 1500.3,
      users: [{ phone: '0712345678', amount: 1000.1, kid: '' }, { phone: '0112345678', amount: 500.2, kid: '' }], ...change,
    })
    const disburse = (change?: Json) => send(PAYROLL, MessageCode.MESSAGE_ADMIN_PAYROLL_BULK_DISBURSE, batch(change))
    expect((await disburse({ total: 1500.29 })).error).toBe(TOTAL_MISMATCH)
    expect((await disburse({ total: 2000, users: [{ phone: '0712345678', amount: 1000, kid: '' }, { phone: '0712345678', amount: 1000, kid: '' }] })).error).toBe(PHONE_TWICE)
    expect((await disburse({ total: 1000, users: [{ phone: '0812345678', amount: 1000, kid: '' }] })).error).toBe(BAD_PHONE)
    expect((await disburse({ method: 4 })).error).toBe(WRONG_METHOD)
    expect((await disburse({ method: 4, providerId: AGENT, providerSourceId: 0 })).error).toBe(ID_NEEDED)
    expect((await disburse()).error).toBeUndefined()
    expect((await disburse()).error).toBe(DUPLICATE_BATCH)
    // Another amount is another batch.
    expect((await disburse({ total: 1500.4, users: [{ phone: '0712345678', amount: 1000.2, kid: '' }, { phone: '0112345678', amount: 500.2, kid: '' }] })).error).toBeUndefined()
  })
})
