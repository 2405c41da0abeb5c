// @vitest-environment jsdom
// The SMS centre panel the areas share: it drives the centre it is given
// (ticking rows, "Select All" over the rows shown, placeholders, Send), shows
// the area's own parts in their places, and lets nothing change while a send
// is on its way.
import { describe, expect, it } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { defineComponent, h, ref } from 'vue'
import SmsCentrePanel from './SmsCentrePanel.vue'
import { createSmsCentre } from './smsCentre'

function panel(rows = [{ id: 1, name: 'Amina' }, { id: 2, name: 'Brian' }]) {
  const sending = ref(false)
  const sent: [string, number[]][] = []
  const search = ref('')
  const centre = createSmsCentre({ sending: () => sending.value, send: (message, ids) => (sent.push([message, ids]), (sending.value = true)) })
  const w: VueWrapper<any> = mount(
    defineComponent(() => () =>
      h(
        SmsCentrePanel,
        {
          centre,
          audience: 'Send messages to tenants',
          templates: [],
          placeholders: ['{name}', '{date}'],
          recipients: rows,
          search: search.value,
          'onUpdate:search': (v: string) => (search.value = v),
          searchPlaceholder: 'Search recipients...',
          emptyText: 'No tenants found',
          messageId: 'sms-message',
        },
        {
          filters: () => h('span', { 'data-testid': 'area-filter' }, 'Building'),
          recipient: ({ recipient, selected }: { recipient: { name: string }; selected: boolean }) => h('span', `${recipient.name}${selected ? ' ✓' : ''}`),
        },
      ),
    ),
  )
  const get = (id: string) => w.get(`[data-testid="${id}"]`)
  const rowsShown = () => w.findAll('[data-testid="sms-recipient"]')
  return { w, centre, sending, sent, search, get, rowsShown }
}

describe('the SMS centre panel', () => {
  it("shows the area's words, filters and rows", () => {
    const { w, get, rowsShown } = panel()
    expect(w.text()).toContain('Send messages to tenants')
    expect(get('area-filter').text()).toBe('Building')
    expect(rowsShown().map((r) => r.text())).toEqual(['Amina', 'Brian'])
    expect(get('sms-select-all').text()).toBe('Select All (2)')
    expect(panel([]).w.text()).toContain('No tenants found')
  })

  it('ticks rows, selects all shown and unselects them again, and counts them', async () => {
    const { get, rowsShown } = panel()
    await rowsShown()[1].trigger('click')
    expect([rowsShown().map((r) => r.attributes('aria-checked')), get('sms-recipients').text()]).toEqual([['false', 'true'], '1 recipient selected'])
    expect(rowsShown()[1].text()).toBe('Brian ✓')
    await get('sms-select-all').trigger('click')
    expect([get('sms-select-all').attributes('aria-pressed'), get('sms-recipients').text()]).toEqual(['true', '2 recipients selected'])
    await get('sms-select-all').trigger('click')
    expect(get('sms-recipients').text()).toBe('0 recipients selected')
  })

  it('sends only with a message and a recipient, then every control waits', async () => {
    const { get, rowsShown, sent } = panel()
    expect(get('sms-send').attributes('disabled')).toBeDefined()
    await get('sms-message').setValue('Hello ')
    await get('placeholder-{name}').trigger('click')
    expect(get('sms-length').text()).toBe('12/720 characters')
    expect(get('sms-send').attributes('disabled')).toBeDefined()
    await rowsShown()[0].trigger('click')
    expect(get('sms-send').text()).toBe('Send Message (1)')
    await get('sms-send').trigger('click')
    expect(sent).toEqual([['Hello {name}', [1]]])
    expect(get('sms-send').text()).toBe('Sending...')
    const disabled = ['sms-message', 'sms-search', 'sms-select-all', 'sms-recipient', 'placeholder-{date}'].map((id) => get(id).attributes('disabled') !== undefined)
    expect(disabled).toEqual([true, true, true, true, true])
  })

  it('passes the search back to the area', async () => {
    const { get, search } = panel()
    await get('sms-search').setValue('block a')
    expect(search.value).toBe('block a')
  })
})
