// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { nextTick } from 'vue'
import { createPinia, setActivePinia, type Pinia } from 'pinia'
import { useTlrState } from '../state/tlrState'
import NotificationManager from './NotificationManager.vue'
import NotificationToast from './NotificationToast.vue'
import ConfirmToast from './ConfirmToast.vue'

// Wrappers are typed loosely (VueWrapper<any>): plain tsc sees .vue files without their props.
let pinia: Pinia
let wrapper: VueWrapper | undefined

beforeEach(() => {
  vi.useFakeTimers({ now: new Date(2026, 2, 1, 9, 0, 0) })
  pinia = createPinia()
  setActivePinia(pinia)
})

afterEach(() => {
  wrapper?.unmount()
  wrapper = undefined
  vi.useRealTimers()
})

function mountManager(ready = true) {
  const state = useTlrState()
  state.device.appReady = ready
  wrapper = mount(NotificationManager, { global: { plugins: [pinia] } })
  return { state, wrapper }
}

const toastTitles = (w: VueWrapper) => w.findAll('[data-testid="notification-toast"] h2').map((h) => h.text())
const confirmTitles = (w: VueWrapper) => w.findAll('[data-testid="confirm-toast"] h2').map((h) => h.text())

async function advance(ms: number) {
  vi.advanceTimersByTime(ms)
  await nextTick()
}

describe('NotificationManager', () => {
  it('shows three toasts one after another, each for about a second', async () => {
    const { state, wrapper } = mountManager()
    state.comm.postNotificationSuccess('Saved', 'one')
    state.comm.postNotificationWarning('Careful', 'two')
    state.comm.postNotificationError('Failed', 'three')
    await nextTick()

    const seen: string[][] = []
    for (const title of ['Saved', 'Careful', 'Failed']) {
      seen.push(toastTitles(wrapper))
      expect(toastTitles(wrapper)).toEqual([title])
      // a fresh countdown for each: still there just before the second is up
      await advance(980)
      expect(toastTitles(wrapper)).toEqual([title])
      await advance(40)
    }
    expect(seen).toEqual([['Saved'], ['Careful'], ['Failed']])
    expect(toastTitles(wrapper)).toEqual([])
    expect(state.comm.notifications).toEqual([])
  })

  it('shows the type, title and message as text, and lets Dismiss end a toast early', async () => {
    const { state, wrapper } = mountManager()
    state.comm.postNotification('info', '<b>Hello</b>', '<img src=x onerror=alert(1)>')
    state.comm.postNotificationSuccess('Next', '')
    await nextTick()
    const toast = wrapper.find('[data-testid="notification-toast"]')
    expect(toast.attributes('data-type')).toBe('info')
    expect(toast.find('h2').text()).toBe('<b>Hello</b>')
    expect(toast.find('p').text()).toBe('<img src=x onerror=alert(1)>')
    expect(toast.find('img').exists()).toBe(false)

    await advance(200)
    await toast.find('button').trigger('click')
    expect(toastTitles(wrapper)).toEqual(['Next'])
    // the next one counts its own second from when it showed
    await advance(980)
    expect(toastTitles(wrapper)).toEqual(['Next'])
  })

  it('shows a confirmation at once beside a toast, and runs OK once', async () => {
    const { state, wrapper } = mountManager()
    const calls: string[] = []
    state.comm.postNotificationSuccess('Saved', 'one')
    await nextTick()
    await advance(300)

    state.comm.postConfirmNotification('warning', 'Delete Category?', 'Are you sure you want to delete?', () => calls.push('ok 1'), () => calls.push('cancel 1'))
    state.comm.postConfirmNotification('question', 'Second?', 'again', () => calls.push('ok 2'), () => calls.push('cancel 2'))
    await nextTick()
    expect(toastTitles(wrapper)).toEqual(['Saved'])
    expect(confirmTitles(wrapper)).toEqual(['Delete Category?'])
    const first = wrapper.find('[data-testid="confirm-toast"]')
    expect(first.attributes('data-type')).toBe('warning')
    expect(first.findAll('button').map((b) => b.text())).toEqual(['Cancel', 'OK'])

    // Two clicks before the page redraws: the first answers, the second
    // must not reach the confirmation behind it.
    const ok = first.find('[data-testid="confirm-ok"]')
    await Promise.all([ok.trigger('click'), ok.trigger('click')])
    expect(calls).toEqual(['ok 1'])
    expect(confirmTitles(wrapper)).toEqual(['Second?'])

    await wrapper.find('[data-testid="confirm-cancel"]').trigger('click')
    expect(calls).toEqual(['ok 1', 'cancel 2'])
    expect(confirmTitles(wrapper)).toEqual([])

    // confirmations never expire; the toast went after its second
    await advance(1000)
    expect(toastTitles(wrapper)).toEqual([])
  })

  it('runs a continuation before the next confirmation shows, even one that throws', async () => {
    const { state, wrapper } = mountManager()
    let shownDuringContinuation: string[] = []
    state.comm.postConfirmNotification('error', 'Broken', 'x', () => {
      shownDuringContinuation = confirmTitles(wrapper)
      throw new Error('continuation failed')
    }, () => {})
    state.comm.postConfirmNotification('info', 'After', 'y', () => {}, () => {})
    await nextTick()
    const errors: unknown[] = []
    wrapper.vm.$.appContext.config.errorHandler = (e) => void errors.push(e)
    await wrapper.find('[data-testid="confirm-ok"]').trigger('click')
    expect(shownDuringContinuation).toEqual(['Broken'])
    expect(errors).toHaveLength(1)
    expect(confirmTitles(wrapper)).toEqual(['After'])
  })

  it('draws nothing until the app is ready, and keeps what was queued', async () => {
    const { state, wrapper } = mountManager(false)
    state.comm.postNotificationError('Failed', 'x')
    state.comm.postConfirmNotification('question', 'Sure?', 'y', () => {}, () => {})
    await nextTick()
    await advance(5000)
    expect(wrapper.html()).not.toContain('Failed')
    expect(state.comm.notifications).toHaveLength(1)
    state.device.appReady = true
    await nextTick()
    expect(toastTitles(wrapper)).toEqual(['Failed'])
    expect(confirmTitles(wrapper)).toEqual(['Sure?'])
  })
})

describe('NotificationToast', () => {
  it('counts down from 100 % and dismisses itself at 0', async () => {
    const w: VueWrapper<any> = mount(NotificationToast, { props: { title: 'T', message: 'M', type: 'success', isVisible: true, autoDismissMs: 1000 } })
    const width = () => (w.find('[data-testid="toast-countdown"]').element as HTMLElement).style.width
    expect(width()).toBe('100%')
    vi.advanceTimersByTime(496)
    await nextTick()
    expect(parseFloat(width())).toBeCloseTo(50.4, 5)
    vi.advanceTimersByTime(496)
    await nextTick()
    expect(w.emitted('dismiss')).toBeUndefined()
    vi.advanceTimersByTime(16)
    expect(w.emitted('dismiss')).toHaveLength(1)
    vi.advanceTimersByTime(1000)
    expect(w.emitted('dismiss')).toHaveLength(1)
    w.unmount()
  })

  it('has no bar and never dismisses itself without a countdown; hiding stops the timer', async () => {
    const w: VueWrapper<any> = mount(NotificationToast, { props: { title: 'T', message: 'M', isVisible: true, autoDismissMs: 0 } })
    expect(w.find('[data-testid="toast-countdown"]').exists()).toBe(false)
    expect(w.find('[data-testid="notification-toast"]').attributes('data-type')).toBe('info')
    vi.advanceTimersByTime(60_000)
    expect(w.emitted('dismiss')).toBeUndefined()

    await w.setProps({ autoDismissMs: 500 })
    await w.setProps({ isVisible: false })
    await w.setProps({ isVisible: true })
    await w.setProps({ isVisible: false })
    vi.advanceTimersByTime(10_000)
    expect(w.emitted('dismiss')).toBeUndefined()
    expect(vi.getTimerCount()).toBe(0)
    w.unmount()
  })
})

describe('ConfirmToast', () => {
  it.each([
    ['confirm', ['No', 'Yes']],
    ['destructive', ['Yes']],
    ['alert', ['Yes']],
  ])('variant %s shows the buttons %j', (variant, buttons) => {
    const w: VueWrapper<any> = mount(ConfirmToast, {
      props: { title: 'T', message: 'M', variant, isVisible: true, confirmText: 'Yes', cancelText: 'No' },
    })
    expect(w.findAll('button').map((b) => b.text())).toEqual(buttons)
    w.unmount()
  })

  it.each([
    ['confirm', 'confirm-cancel'],
    ['alert', 'confirm-ok'],
  ])('variant %s puts the keyboard focus on %s', async (variant, focused) => {
    const w: VueWrapper<any> = mount(ConfirmToast, { props: { title: 'T', message: 'M', variant, isVisible: true }, attachTo: document.body })
    await nextTick()
    expect(document.activeElement?.getAttribute('data-testid')).toBe(focused)
    w.unmount()
  })

  it('keeps line breaks only when asked, hides the icon when asked, and emits the answers', async () => {
    const w: VueWrapper<any> = mount(ConfirmToast, {
      props: { title: 'T', message: 'line 1\nline 2', isVisible: true, showIcon: false, preserveWhitespace: true },
    })
    const p = w.find('[data-testid="confirm-toast"] p')
    expect(p.classes()).toContain('whitespace-pre-line')
    expect(p.element.textContent).toBe('line 1\nline 2')
    expect(w.find('svg').exists()).toBe(false)
    await w.find('[data-testid="confirm-cancel"]').trigger('click')
    await w.find('[data-testid="confirm-ok"]').trigger('click')
    expect(Object.keys(w.emitted())).toEqual(expect.arrayContaining(['cancel', 'confirm']))
    await w.setProps({ preserveWhitespace: false, showIcon: true })
    expect(w.find('[data-testid="confirm-toast"] p').classes()).not.toContain('whitespace-pre-line')
    expect(w.find('svg').exists()).toBe(true)
    w.unmount()
  })
})
