// The customers page's deposit requests on a recording connection: what
// each sends, its toasts, the question before a delete, and what a failure
// or a request that never left reports.
import { describe, expect, it } from 'vitest'
import type { CrudNotifier } from '../../foundation/editor/index'
import { posFixture } from '../../testing/pos/posFixture'
import { canAddDeposit, createDepositRequests, DELETE_DEPOSIT_MESSAGE, DELETE_DEPOSIT_TITLE } from './depositRequests'
import { NOT_CONNECTED } from '../../foundation/business/requestOutcome'

function setup(connected = true) {
  const f = posFixture({ connected })
  const toasts: string[] = []
  const questions: { title: string; message: string; yes: () => void; no: () => void }[] = []
  const notifier: CrudNotifier = {
    postNotificationSuccess: (t, m) => void toasts.push(`success:${t}:${m}`),
    postNotificationError: (t, m) => void toasts.push(`error:${t}:${m}`),
    postConfirmNotification: (_type, title, message, yes, no) => void questions.push({ title, message, yes, no }),
  }
  const outcomes: boolean[] = []
  return { f, toasts, questions, outcomes, deposits: createDepositRequests(f.store, () => notifier), settled: (ok: boolean) => void outcomes.push(ok) }
}

describe('deposit requests', () => {
  it.each([
    [{ amount: 100, method: 2, notes: '' }, true],
    [{ amount: 0, method: 2, notes: '' }, false],
    [{ amount: Number.NaN, method: 2, notes: '' }, false],
    [{ amount: 100, method: 0, notes: '' }, false],
  ])('add is ready for %j: %s', (form, ready) => {
    expect(canAddDeposit(form)).toBe(ready)
  })

  it('adds a deposit with notes cut at 128 characters, and says so; a failure keeps the form open', () => {
    const { f, toasts, outcomes, deposits, settled } = setup()
    deposits.addDeposit(12, { amount: 1500.5, method: 2, notes: 'n'.repeat(130) }, settled)
    expect(f.sent[0]).toMatchObject({ code: 2014, json: { cid: 12, amount: 1500.5, method: 2, notes: 'n'.repeat(128), b: 2 } })
    f.reply({})
    deposits.addDeposit(12, { amount: 20, method: 2, notes: '' }, settled)
    f.fail('No such method')
    expect(deposits.addDeposit(12, { amount: 0, method: 2, notes: '' }, settled)).toBe(0)
    expect([toasts, outcomes, f.sent.length]).toEqual([['success:Deposit Added:Successfully added deposit of Ksh1500.50', 'error:Deposit Error:No such method'], [true, false], 2])
  })

  it('deletes only after the question is answered yes, and restores without asking', () => {
    const { f, toasts, questions, deposits } = setup()
    deposits.deleteDeposit(7)
    expect([questions.map((q) => [q.title, q.message]), f.sent.length]).toEqual([[[DELETE_DEPOSIT_TITLE, DELETE_DEPOSIT_MESSAGE]], 0])
    questions[0].no()
    expect(f.sent.length).toBe(0)
    deposits.deleteDeposit(7)
    questions[1].yes()
    expect(f.sent[0].json).toEqual({ id: 7, deleted: true, b: 2 })
    f.reply({})
    deposits.restoreDeposit(7)
    expect(f.sent[1].json).toEqual({ id: 7, deleted: false, b: 2 })
    f.fail('Gone')
    expect(toasts).toEqual(['success:Deposit Deleted:Deposit has been marked as deleted.', 'error:Restore Error:Gone'])
  })

  it('reports a request that never left', () => {
    const { toasts, outcomes, deposits, settled } = setup(false)
    deposits.restoreDeposit(7, settled)
    expect([toasts, outcomes]).toEqual([[`error:Restore Error:${NOT_CONNECTED}`], [false]])
  })
})
