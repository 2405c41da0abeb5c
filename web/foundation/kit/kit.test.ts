// @vitest-environment jsdom
// Runs under TZ=Africa/Nairobi; "today" below is 1 March 2026, 09:07 local.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { defineComponent, h, nextTick, ref } from 'vue'
import DateTimeInput from './DateTimeInput.vue'
import { enteredValue, shownValue, type DateTimeMode } from './dateTimeInput'
import { toDateOnly } from '../format/date'
import { mergeClasses } from './mergeClasses'
import { buttonVariants } from './buttonVariants'
import Button from './Button.vue'
import KeypadKey from './KeypadKey.vue'
import NavItem from './NavItem.vue'
import PasswordInput from './PasswordInput.vue'
import TileButton from './TileButton.vue'
import Toggle from './Toggle.vue'
import Checkbox from './Checkbox.vue'
import Input from './Input.vue'
import Textarea from './Textarea.vue'
import EmptyState from './EmptyState.vue'
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from './card'
import { Tabs, TabsContent, TabsList, TabsTrigger } from './tabs'
import { ToggleGroup, ToggleGroupItem } from './toggleGroup'
import Badge from './Badge.vue'
import Spinner from './Spinner.vue'
import Pager from './Pager.vue'
import { RefreshCw, Save } from 'lucide-vue-next'

// Wrappers are typed loosely (VueWrapper<any>): plain tsc sees .vue files without their props.
const NOW = new Date(2026, 2, 1, 9, 7, 30)

beforeEach(() => {
  vi.useFakeTimers({ now: NOW, toFake: ['Date'] })
})
afterEach(() => {
  vi.useRealTimers()
})

describe('DateTimeInput: the shown value', () => {
  it.each<[string, DateTimeMode, string]>([
    ['', 'date', '2026-03-01'],
    ['   ', 'time', '09:07'],
    ['', 'datetime', '2026-03-01T09:07'],
    ['2026-03-05 14:30:00', 'date', '2026-03-05'],
    ['2026-03-05', 'date', '2026-03-05'],
    ['2026-03-05 14:30:00', 'time', '14:30'],
    ['2026-03-05', 'time', '00:00'],
    ['2026-03-05 7', 'time', '7:00'],
    ['2026-03-05 14:30:00', 'datetime', '2026-03-05T14:30'],
    ['2026-03-05T14:30:59', 'datetime', '2026-03-05T14:30'],
    ['2026-03-05T', 'datetime', '2026-03-05T00:00'],
    ['2026-03-05', 'datetime', '2026-03-05T00:00'],
    [' 08:15:00', 'datetime', '2026-03-01T08:15'],
    // a plain day stays blank when blank
    ['', 'day', ''],
    ['2026-03-05', 'day', '2026-03-05'],
    ['2026-03-05 14:30:00', 'day', '2026-03-05'],
    // a plain time of day stays blank when blank and shows as held
    ['', 'clock', ''],
    ['08:00', 'clock', '08:00'],
    // a date-time that may be blank stays blank, and shows only a whole one
    ['', 'moment', ''],
    ['2026-01-05 08:30:00', 'moment', '2026-01-05T08:30'],
    ['2026-01-05T08:30:15', 'moment', '2026-01-05T08:30'],
    ['2026-01-05', 'moment', ''],
    ['not a date', 'moment', ''],
  ])('%j in %s mode shows %j', (value, mode, shown) => {
    expect(shownValue(value, mode, toDateOnly)).toBe(shown)
  })
})

describe('DateTimeInput: the value sent back', () => {
  it.each<[string, DateTimeMode, string, string]>([
    // current value, mode, entered, emitted
    ['2026-03-01 14:30:00', 'date', '2026-03-05', '2026-03-05 14:30:00'],
    ['2026-03-01', 'date', '2026-03-05', '2026-03-05 00:00:00'],
    ['', 'date', '2026-03-05', '2026-03-05 00:00:00'],
    ['2026-03-01 14:30:00', 'date', '', '2026-03-01 14:30:00'],
    ['', 'time', '09:15', '2026-03-01 09:15:00'],
    ['2026-02-27 14:30:45', 'time', '09:15', '2026-02-27 09:15:00'],
    ['2026-02-27 14:30:45', 'time', '09:15:33', '2026-02-27 09:15:00'],
    ['2026-02-27', 'time', '09:15', '2026-03-01 09:15:00'],
    ['', 'datetime', '2026-03-05T18:45', '2026-03-05 18:45:00'],
    ['2026-02-27 14:30:45', 'datetime', '2026-03-05T18:45:12', '2026-03-05 18:45:00'],
    ['', 'datetime', 'T18:45', '2026-03-01 18:45:00'],
    ['', 'datetime', '2026-03-05', '2026-03-05 00:00:00'],
    ['', 'day', '2026-03-05', '2026-03-05'],
    ['2026-03-01', 'day', '', ''],
    ['08:00', 'clock', '10:15', '10:15'],
    ['08:00', 'clock', '', ''],
    ['', 'moment', '2026-01-05T08:30', '2026-01-05 08:30:00'],
    ['2026-01-01 10:00:00', 'moment', '2026-01-05T08:30:15', '2026-01-05 08:30:15'],
    ['2026-01-05 08:30:00', 'moment', '', ''],
    ['', 'moment', 'T18:45', ''],
    ['', 'moment', '2026-01-05', ''],
  ])('from %j in %s mode, %j emits %j', (current, mode, entered, emitted) => {
    expect(enteredValue(entered, mode, current)).toBe(emitted)
  })
})

describe('DateTimeInput component', () => {
  it.each<[DateTimeMode, string, string, string, string]>([
    // mode, input type, model value, entered, emitted
    ['date', 'date', '2026-03-01 14:30:00', '2026-03-05', '2026-03-05 14:30:00'],
    ['time', 'time', '', '09:15', '2026-03-01 09:15:00'],
    ['datetime', 'datetime-local', '2026-03-01 14:30:00', '2026-03-02T08:00', '2026-03-02 08:00:00'],
    ['day', 'date', '', '2026-03-02', '2026-03-02'],
    ['clock', 'time', '08:00', '10:15', '10:15'],
    ['moment', 'datetime-local', '2026-03-01 14:30:00', '', ''],
  ])('%s mode: a %s input that sends the service form', async (mode, type, modelValue, entered, emitted) => {
    const w: VueWrapper<any> = mount(DateTimeInput, { props: { mode, modelValue } })
    const input = w.find('input')
    expect(input.attributes('type')).toBe(type)
    expect((input.element as HTMLInputElement).value).toBe(shownValue(modelValue, mode, toDateOnly))
    await input.setValue(entered)
    expect(w.emitted('update:modelValue')).toEqual([[emitted]])
    await input.trigger('change')
    expect(w.emitted('change')).toHaveLength(2) // setValue fires one change too
    w.unmount()
  })

  it('follows v-model and can be disabled', async () => {
    const model = ref('2026-03-01 14:30:00')
    const disabled = ref(false)
    const w: VueWrapper<any> = mount(
      defineComponent(() => () =>
        h(DateTimeInput, {
          mode: 'date',
          disabled: disabled.value,
          modelValue: model.value,
          'onUpdate:modelValue': (v: string) => (model.value = v),
        }),
      ),
    )
    const input = w.find('input')
    expect(input.attributes('disabled')).toBeUndefined()
    await input.setValue('2026-04-10')
    expect(model.value).toBe('2026-04-10 14:30:00')
    model.value = '2026-05-20 08:00:00'
    await nextTick()
    expect((input.element as HTMLInputElement).value).toBe('2026-05-20')
    disabled.value = true
    await nextTick()
    expect(input.attributes('disabled')).toBeDefined()
    w.unmount()
  })
})

describe('mergeClasses and the button variants', () => {
  it('joins class values and lets the later Tailwind class win', () => {
    expect(mergeClasses('px-4 py-2', ['text-sm', { hidden: false, block: true }], undefined, 'px-2')).toBe(
      'py-2 text-sm block px-2',
    )
    const overridden = mergeClasses(buttonVariants(), 'bg-red-600').split(' ')
    expect(overridden).toContain('bg-red-600')
    expect(overridden).not.toContain('bg-primary')
    expect(overridden).toContain('hover:bg-primary/90')
  })

  it.each([
    [{}, ['bg-primary', 'h-9']],
    [{ variant: 'destructive' as const, size: 'sm' as const }, ['bg-destructive', 'h-8']],
    [{ variant: 'outline' as const, size: 'lg' as const }, ['border', 'h-10']],
    [{ variant: 'ghost' as const, size: 'icon' as const }, ['hover:bg-accent', 'size-9']],
    [{ variant: 'link' as const, size: 'icon-sm' as const }, ['hover:underline', 'size-8']],
    [{ variant: 'secondary' as const, size: 'icon-lg' as const }, ['bg-secondary', 'size-10']],
  ])('buttonVariants(%j) has %j', (options, classes) => {
    const got = buttonVariants(options).split(' ')
    for (const c of classes) expect(got).toContain(c)
  })
})

describe('kit components', () => {
  it('Button marks its slot, merges the caller class last and renders as another tag', () => {
    const w: VueWrapper<any> = mount(Button, { props: { variant: 'outline', size: 'sm' }, attrs: { class: 'px-8' }, slots: { default: 'Go' } })
    const el = w.find('[data-slot="button"]')
    expect(el.element.tagName).toBe('BUTTON')
    expect(el.classes()).toContain('px-8')
    expect(el.classes()).not.toContain('px-3')
    const a = mount(Button, { props: { as: 'a' }, attrs: { href: '#x' }, slots: { default: 'Link' } })
    expect(a.find('[data-slot="button"]').element.tagName).toBe('A')
  })

  it('inside a form only the control that says "submit" submits it', async () => {
    const submits: string[] = []
    const secret = ref('')
    const w: VueWrapper<any> = mount(
      defineComponent(() => () =>
        h('form', { onSubmit: (e: Event) => (e.preventDefault(), submits.push('submitted')) }, [
          h(Button, { 'data-testid': 'button' }, () => 'Plain'),
          h(KeypadKey, { 'data-testid': 'key' }, () => '7'),
          h(NavItem, { 'data-testid': 'nav' }, () => 'Sales'),
          h(TileButton, { 'data-testid': 'tile' }, () => 'Shop'),
          h(Toggle, { 'data-testid': 'toggle' }, () => 'Staff'),
          h(PasswordInput, { modelValue: secret.value, 'onUpdate:modelValue': (v: string) => (secret.value = v), subject: 'PIN' }),
          h(Button, { type: 'submit', 'data-testid': 'submit' }, () => 'Sign In'),
        ]),
      ),
      { attachTo: document.body },
    )
    for (const id of ['button', 'key', 'nav', 'tile', 'toggle']) await w.get(`[data-testid="${id}"]`).trigger('click')
    await w.get('button[aria-label="Show PIN"]').trigger('click')
    expect(w.get('input').attributes('type')).toBe('text')
    expect(submits).toEqual([])
    await w.get('[data-testid="submit"]').trigger('click')
    expect(submits).toEqual(['submitted'])
    // a link drawn as a button gets no type
    expect(mount(Button, { props: { as: 'a' }, slots: { default: 'x' } }).find('a').attributes('type')).toBeUndefined()
    w.unmount()
  })

  it('a toggle shows whether it is pressed and asks to change it; a side-navigation entry marks the current one', async () => {
    const t: VueWrapper<any> = mount(Toggle, { props: { modelValue: true, variant: 'tile' }, slots: { default: 'Shop' } })
    const el = t.get('[data-slot="toggle"]')
    expect([el.attributes('aria-pressed'), el.attributes('data-state')]).toEqual(['true', 'on'])
    await el.trigger('click')
    expect(t.emitted('update:modelValue')).toEqual([[false]])
    const nav: VueWrapper<any> = mount(NavItem, { props: { active: true, level: 'nested' }, slots: { default: 'Cashier' } })
    expect([nav.get('[data-slot="nav-item"]').attributes('data-active'), nav.get('[data-slot="nav-item"]').attributes('data-level')]).toEqual(['', 'nested'])
    await nav.setProps({ active: false })
    expect(nav.get('[data-slot="nav-item"]').attributes('data-active')).toBeUndefined()
  })

  it('Checkbox shows its indicator when checked', async () => {
    const w: VueWrapper<any> = mount(Checkbox, { props: { modelValue: false } })
    expect(w.find('[data-slot="checkbox"]').exists()).toBe(true)
    expect(w.find('[data-slot="checkbox-indicator"]').exists()).toBe(false)
    await w.setProps({ modelValue: true })
    expect(w.find('[data-slot="checkbox-indicator"]').exists()).toBe(true)
    await w.find('[data-slot="checkbox"]').trigger('click')
    expect(w.emitted('update:modelValue')).toEqual([[false]])
  })

  it('Input and Textarea work with v-model, or alone from a default value', async () => {
    const input = mount(Input, { props: { defaultValue: 'start' } })
    expect((input.find('input').element as HTMLInputElement).value).toBe('start')
    await input.find('input').setValue('typed')
    expect((input.find('input').element as HTMLInputElement).value).toBe('typed')
    expect(input.find('[data-slot="input"]').exists()).toBe(true)

    const text = ref('a')
    const area = mount(
      defineComponent(() => () => h(Textarea, { modelValue: text.value, 'onUpdate:modelValue': (v: string | number | undefined) => (text.value = String(v)) })),
    )
    await area.find('textarea').setValue('line 1\nline 2')
    expect(text.value).toBe('line 1\nline 2')
    expect(area.find('[data-slot="textarea"]').exists()).toBe(true)
  })

  it('EmptyState and Card show their texts as text', () => {
    const empty = mount(EmptyState, { props: { title: '<i>No sales</i>', message: 'Nothing yet' } })
    expect(empty.find('h3').text()).toBe('<i>No sales</i>')
    expect(empty.find('i').exists()).toBe(false)
    const card = mount(
      defineComponent(() => () =>
        h(Card, null, () => [
          h(CardHeader, null, () => [h(CardTitle, null, () => 'Title'), h(CardDescription, null, () => 'Desc')]),
          h(CardContent, null, () => 'Body'),
        ]),
      ),
    )
    for (const slot of ['card', 'card-header', 'card-title', 'card-description', 'card-content']) {
      expect(card.find(`[data-slot="${slot}"]`).exists()).toBe(true)
    }
    expect(card.find('[data-slot="card-title"]').element.tagName).toBe('H3')
  })

  it('Tabs show the chosen panel and mark their parts', async () => {
    const w: VueWrapper<any> = mount(
      defineComponent(() => () =>
        h(Tabs, { defaultValue: 'a' }, () => [
          h(TabsList, null, () => [h(TabsTrigger, { value: 'a' }, () => 'A'), h(TabsTrigger, { value: 'b' }, () => 'B')]),
          h(TabsContent, { value: 'a' }, () => 'Panel A'),
          h(TabsContent, { value: 'b' }, () => 'Panel B'),
        ]),
      ),
      { attachTo: document.body },
    )
    for (const slot of ['tabs', 'tabs-list', 'tabs-trigger', 'tabs-content']) {
      expect(w.find(`[data-slot="${slot}"]`).exists()).toBe(true)
    }
    expect(w.text()).toContain('Panel A')
    expect(w.text()).not.toContain('Panel B')
    const b = w.findAll('[data-slot="tabs-trigger"]')[1]
    await b.trigger('mousedown', { button: 0 })
    expect(w.text()).toContain('Panel B')
    expect(b.attributes('data-state')).toBe('active')
    w.unmount()
  })

  it.each<[string, Record<string, unknown>, { disabled: boolean; busy: boolean; spinner: boolean; turning: boolean }]>([
    ['idle with an icon', { icon: Save }, { disabled: false, busy: false, spinner: false, turning: false }],
    ['busy: the spinner takes the icon\'s place', { icon: Save, busy: true }, { disabled: true, busy: true, spinner: true, turning: false }],
    ['busy without an icon', { busy: true }, { disabled: true, busy: true, spinner: true, turning: false }],
    ['busy, the icon turns', { icon: RefreshCw, busy: true, busyIcon: 'turn' }, { disabled: true, busy: true, spinner: false, turning: true }],
    ['disabled but not busy', { icon: RefreshCw, busyIcon: 'turn', disabled: true }, { disabled: true, busy: false, spinner: false, turning: false }],
  ])('a busy button: %s', (_name, props, expected) => {
    const w: VueWrapper<any> = mount(Button, { props, slots: { default: 'Save' } })
    const el = w.get('[data-slot="button"]')
    expect({
      disabled: el.attributes('disabled') !== undefined,
      busy: el.attributes('aria-busy') === 'true',
      spinner: w.find('[data-slot="spinner"]').exists(),
      turning: w.findAll('svg.animate-spin').length > 0 && !w.find('[data-slot="spinner"]').exists(),
    }).toEqual(expected)
    expect(w.findAll('svg')).toHaveLength(props.icon || props.busy ? 1 : 0)
    expect(w.text()).toBe('Save')
  })

  it('a spinner is announced only when it has a label', () => {
    const quiet = mount(Spinner).get('svg')
    expect([quiet.attributes('aria-hidden'), quiet.attributes('aria-label')]).toEqual(['true', undefined])
    const told = mount(Spinner, { props: { label: 'Loading' } }).get('svg')
    expect([told.attributes('aria-hidden'), told.attributes('aria-label')]).toEqual([undefined, 'Loading'])
  })

  it('a badge names its tone, neutral when none is given', () => {
    expect(mount(Badge, { slots: { default: 'Draft' } }).get('[data-slot="badge"]').attributes('data-tone')).toBe('neutral')
    const paid = mount(Badge, { props: { tone: 'success' }, slots: { default: 'Paid' } }).get('[data-slot="badge"]')
    expect([paid.attributes('data-tone'), paid.classes()]).toEqual(['success', expect.arrayContaining(['bg-emerald-50', 'rounded-full'])])
  })

  function group(props: Record<string, unknown>, model: { value: unknown }) {
    return mount(
      defineComponent(() => () =>
        h(ToggleGroup, { ...props, modelValue: model.value as string | string[], 'onUpdate:modelValue': (v: unknown) => (model.value = v) }, () =>
          ['a', 'b', 'c'].map((v) => h(ToggleGroupItem, { value: v, disabled: v === 'c' }, () => v.toUpperCase())),
        ),
      ),
    )
  }
  const states = (w: VueWrapper<any>, attr: string) => w.findAll('[data-slot="toggle-group-item"]').map((b) => b.attributes(attr))

  it('a toggle group keeps one choice: another replaces it, the chosen one stays chosen, a disabled one cannot be chosen', async () => {
    const model = ref<unknown>('a')
    const w: VueWrapper<any> = group({ label: 'Period' }, model)
    expect([w.get('[data-slot="toggle-group"]').attributes('role'), w.get('[data-slot="toggle-group"]').attributes('aria-label')]).toEqual(['group', 'Period'])
    expect(states(w, 'aria-pressed')).toEqual(['true', 'false', 'false'])
    const items = w.findAll('[data-slot="toggle-group-item"]')
    await items[1].trigger('click')
    expect(model.value).toBe('b')
    await items[1].trigger('click')
    expect(model.value).toBe('b')
    await items[2].trigger('click')
    expect(model.value).toBe('b')
    expect(states(w, 'data-state')).toEqual(['off', 'on', 'off'])
    expect(items.map((b) => b.attributes('type'))).toEqual(['button', 'button', 'button'])
  })

  it('a toggle group of several choices adds and removes them; as tabs it marks the selected tab', async () => {
    const model = ref<unknown>(['b'])
    const w: VueWrapper<any> = group({ multiple: true }, model)
    const items = w.findAll('[data-slot="toggle-group-item"]')
    await items[0].trigger('click')
    expect(model.value).toEqual(['b', 'a'])
    await items[1].trigger('click')
    expect(model.value).toEqual(['a'])

    const tab = ref<unknown>('a')
    const tabs: VueWrapper<any> = group({ tabs: true, look: 'track' }, tab)
    expect(tabs.get('[data-slot="toggle-group"]').attributes('role')).toBe('tablist')
    expect(states(tabs, 'role')).toEqual(['tab', 'tab', 'tab'])
    expect(states(tabs, 'aria-selected')).toEqual(['true', 'false', 'false'])
    expect(states(tabs, 'aria-pressed')).toEqual([undefined, undefined, undefined])
  })

  const texts = (w: VueWrapper<any>, form: string) => w.get(`[data-pager-form="${form}"]`).findAll('button').map((b) => b.text() || b.attributes('aria-label'))

  it.each<[string, { page: number; pages: number; total: number } & Record<string, unknown>, { forms: string[]; wide?: string[]; narrow?: string[] }]>([
    ['wide: First, arrows, numbers with gaps, Last', { page: 5, pages: 10, total: 200 }, { forms: ['wide'], wide: ['First', 'Previous page', '1', '4', '5', '6', '10', 'Next page', 'Last'] }],
    ['wide with its own buttons', { page: 2, pages: 10, total: 200, buttons: [1, 2, 3, '...', 10] }, { forms: ['wide'], wide: ['First', 'Previous page', '1', '2', '3', '10', 'Next page', 'Last'] }],
    ['phone: Previous and Next', { page: 2, pages: 3, total: 45, isMobile: true }, { forms: ['narrow'], narrow: ['Previous', 'Next'] }],
    ['by the screen width: both forms, each for its widths', { page: 1, pages: 3, total: 45, narrowBelow: 'md' }, { forms: ['narrow', 'wide'] }],
  ])('a pager, %s', (_name, props, expected) => {
    const w: VueWrapper<any> = mount(Pager, { props })
    expect(w.findAll('[data-pager-form]').map((f) => f.attributes('data-pager-form'))).toEqual(expected.forms)
    if (expected.wide) expect(texts(w, 'wide')).toEqual(expected.wide)
    if (expected.narrow) expect(texts(w, 'narrow')).toEqual(expected.narrow)
  })

  it('a pager by the screen width hides each form outside its widths', () => {
    const w: VueWrapper<any> = mount(Pager, { props: { page: 1, pages: 3, total: 45, narrowBelow: 'md' } })
    expect(w.get('[data-pager-form="narrow"]').classes()).toEqual(expect.arrayContaining(['flex', 'md:hidden']))
    expect(w.get('[data-pager-form="wide"]').classes()).toEqual(expect.arrayContaining(['hidden', 'md:flex']))
  })

  it('a pager asks only for pages that exist and are not the current one; the first and last turn off at the ends', async () => {
    const w: VueWrapper<any> = mount(Pager, { props: { page: 1, pages: 3, total: 45 } })
    const button = (name: string) => w.findAll('button').find((b) => (b.text() || b.attributes('aria-label')) === name)!
    expect(['First', 'Previous page', 'Next page', 'Last'].map((n) => button(n).attributes('disabled') !== undefined)).toEqual([true, true, false, false])
    expect(button('1').attributes('aria-current')).toBe('page')
    for (const n of ['1', 'Previous page', 'Next page', '3', 'Last']) await button(n).trigger('click')
    expect(w.emitted('go')).toEqual([[2], [3], [3]])
  })

  it.each<[number, number, string]>([
    [1, 0, '1 / 1'],
    [2, 3, '2 / 3'],
  ])('a compact pager on page %i of %i says %j and has only the arrows', (page, pages, text) => {
    const w: VueWrapper<any> = mount(Pager, { props: { page, pages, total: 0, compact: true } })
    expect(w.get('[data-testid="pager-page"]').text()).toBe(text)
    expect(w.findAll('button').map((b) => b.attributes('aria-label'))).toEqual(['Previous page', 'Next page'])
  })

  it('a pager with page sizes offers them and sets only one of them', async () => {
    const size = ref(20)
    const w: VueWrapper<any> = mount(
      defineComponent(() => () => h(Pager, { page: 1, pages: 3, total: 45, sizes: [10, 20, 50], size: size.value, 'onUpdate:size': (v?: number) => (size.value = v ?? 0) })),
      { attachTo: document.body },
    )
    const trigger = w.get('[data-testid="pager-size"]')
    const select = w.findComponent({ name: 'Select' }) as VueWrapper<any>
    expect([trigger.attributes('aria-label'), select.props('modelValue')]).toEqual(['Rows per page', '20'])
    select.vm.$emit('update:modelValue', '50')
    select.vm.$emit('update:modelValue', '7')
    expect(size.value).toBe(50)
    w.unmount()
  })
})
