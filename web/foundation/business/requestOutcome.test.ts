// The request path every store action takes: each way a request can end
// (answered, refused with the service's text, never sent, failing to be
// sent at all) runs exactly one outcome, clears the busy flag first and
// reports under the action's title.
import { describe, expect, it } from 'vitest'
import { SFSObject } from '../sfs/index'
import { NOT_CONNECTED, sendRequest, sendWithOutcome, type OutcomeNotifier, type RequestOutcome, type RequestStore } from './requestOutcome'

type Ending = 'ok' | 'refused' | 'refused without text' | 'not connected' | 'thrown'

/** A store whose request ends as told: answered or refused at once, not sent, or throwing while it is encoded. */
function storeThat(ending: Ending): RequestStore & { sent: number[] } {
  const sent: number[] = []
  return {
    sent,
    GLOBAL_REQUEST(code, _body, onSuccess, onFailed) {
      if (ending === 'thrown') throw new Error('The amount is too large to send.')
      if (ending === 'not connected') return 0
      sent.push(code)
      if (ending === 'ok') {
        const reply = new SFSObject()
        reply.putUtfString('receipt', 'R-12')
        onSuccess?.(reply)
      } else onFailed?.(ending === 'refused' ? 'The till is closed.' : null)
      return 7
    },
  }
}

function recorder() {
  const log: string[] = []
  const notifier: OutcomeNotifier = {
    postNotificationSuccess: (title, message) => void log.push(`success:${title}:${message}`),
    postNotificationError: (title, message) => void log.push(`error:${title}:${message}`),
  }
  return { log, notifier: () => notifier }
}

describe('sendRequest', () => {
  it.each<[Ending, number, string]>([
    ['ok', 7, 'ok R-12'],
    ['refused', 7, 'failed The till is closed.'],
    ['refused without text', 7, 'failed '],
    ['not connected', 0, `failed ${NOT_CONNECTED}`],
    ['thrown', 0, 'failed The amount is too large to send.'],
  ])('%s: returns %s and runs one outcome (%s)', (ending, id, outcome) => {
    const seen: string[] = []
    const returned = sendRequest(storeThat(ending), 501, new SFSObject(), (reply) => void seen.push(`ok ${reply.getUtfString('receipt')}`), (error) => void seen.push(`failed ${error}`))
    expect([returned, seen]).toEqual([id, [outcome]])
  })
})

describe('sendWithOutcome', () => {
  const base = (log: string[], extra: Partial<RequestOutcome> = {}): RequestOutcome => ({
    title: 'Close Till',
    success: 'Till closed',
    done: () => void log.push('done'),
    succeeded: (reply) => void log.push(`succeeded ${reply.getUtfString('receipt')}`),
    failed: (error) => void log.push(`failed ${error}`),
    ...extra,
  })

  it.each<[Ending, string[]]>([
    ['ok', ['done', 'succeeded R-12', 'success:Close Till:Till closed']],
    ['refused', ['done', 'failed The till is closed.', 'error:Close Till:The till is closed.']],
    ['refused without text', ['done', 'failed ', 'error:Close Till:']],
    ['not connected', ['done', `failed ${NOT_CONNECTED}`, `error:Close Till:${NOT_CONNECTED}`]],
    ['thrown', ['done', 'failed The amount is too large to send.', 'error:Close Till:The amount is too large to send.']],
  ])('%s: the flag falls first, then the outcome, then the toast', (ending, expected) => {
    const { log, notifier } = recorder()
    sendWithOutcome(storeThat(ending), notifier, 501, new SFSObject(), base(log))
    expect(log).toEqual(expected)
  })

  it.each<[string, Partial<RequestOutcome>, Ending, string[]]>([
    ['an errors-only action says nothing on success', { success: undefined }, 'ok', ['done', 'succeeded R-12']],
    ['a success text read from the reply', { success: (reply) => `Receipt ${reply.getUtfString('receipt')}` }, 'ok', ['done', 'succeeded R-12', 'success:Close Till:Receipt R-12']],
    ['a failure title of its own', { failureTitle: 'Till Error' }, 'refused', ['done', 'failed The till is closed.', 'error:Till Error:The till is closed.']],
    ['a follow-up that failed holds the success toast back', { succeeded: () => false }, 'ok', ['done']],
    ['a refusal without a reason gets the action\'s own text', { unexplained: NOT_CONNECTED }, 'refused without text', ['done', 'failed ', `error:Close Till:${NOT_CONNECTED}`]],
    ['a refusal with a reason keeps it', { unexplained: NOT_CONNECTED }, 'refused', ['done', 'failed The till is closed.', 'error:Close Till:The till is closed.']],
  ])('%s', (_case, extra, ending, expected) => {
    const { log, notifier } = recorder()
    sendWithOutcome(storeThat(ending), notifier, 501, new SFSObject(), base(log, extra))
    expect(log).toEqual(expected)
  })

  it.each([
    ['a follow-up that resolves', true, ['done', 'saved', 'success:Close Till:Till closed']],
    ['a follow-up that resolves false', false, ['done', 'saved']],
  ])('%s: the toast waits for it', async (_case, go, expected) => {
    const { log, notifier } = recorder()
    let finish!: (v: boolean) => void
    sendWithOutcome(storeThat('ok'), notifier, 501, new SFSObject(), base(log, { succeeded: () => new Promise<boolean>((r) => (finish = r)) }))
    expect(log).toEqual(['done'])
    log.push('saved')
    finish(go)
    await Promise.resolve()
    await Promise.resolve()
    expect(log).toEqual(expected)
  })
})
