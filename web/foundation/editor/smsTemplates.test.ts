// @vitest-environment jsdom
import { describe, expect, it } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { nextTick } from 'vue'
import { defineBusinessStore, recordCollection } from '../business/store'
import { SmsTemplate } from '../records/foundation'
import type { SFSObject } from '../sfs/index'
import { makeCrudEditor, newEditorState, type CrudNotifier } from './crudEditor'
import { placeholdersIn, previewMessage, SAMPLE_VALUES } from './smsTemplates'
import SmsTemplatePicker from './SmsTemplatePicker.vue'
import SmsTemplatesPanel from './SmsTemplatesPanel.vue'

const template = (id: number, name: string, message = '') => Object.assign(new SmsTemplate(), { id, name, message })

/** A store with an SMS template editor whose requests are only recorded. */
function templateStore() {
  const sent: SFSObject[] = []
  const confirmations: string[] = []
  const notifier: CrudNotifier = {
    postNotificationSuccess: () => {},
    postNotificationError: () => {},
    postConfirmNotification: (_type, title) => void confirmations.push(title),
  }
  const store = defineBusinessStore(
    { sendMessageRequest: (_c, m) => (sent.push(m), sent.length), now: () => 0 },
    {
      collections: { smsTemplates: recordCollection(() => new SmsTemplate()) },
      extend: (s) => ({
        smsTemplateEditor: newEditorState<SmsTemplate>(),
        isSavingSmsTemplate: false,
        isDeletingSmsTemplate: false,
        ...makeCrudEditor(
          s,
          { entityName: 'smsTemplates', stateKey: 'smsTemplates', editorKey: 'smsTemplateEditor', displayName: 'SMS Template', displayProperty: 'name', newFunc: () => new SmsTemplate() },
          () => notifier,
        ),
      }),
    },
  )
  return { store, sent, confirmations }
}

describe('placeholders', () => {
  it('previews sample values and leaves unknown placeholders as written', () => {
    expect(previewMessage('Hi {name}, pay {amount}')).toBe(`Hi ${SAMPLE_VALUES.name}, pay {amount}`)
    expect(previewMessage('{Name} {na me} {unit}{unit}')).toBe('{Name} {na me} A1A1')
  })

  it('lists distinct placeholders in order of first appearance', () => {
    expect(placeholdersIn('{unit} {name} {unit} {Bad} {date}')).toEqual(['unit', 'name', 'date'])
  })
})

describe('SmsTemplatePicker', () => {
  it('lists named templates by name and emits the chosen one', async () => {
    const templates = new Map([
      [1, template(1, 'Rent reminder')],
      [2, template(2, '')],
      [3, template(3, 'Balance follow-up')],
    ])
    const w: VueWrapper<any> = mount(SmsTemplatePicker, { props: { templates } })
    const buttons = w.findAll('button')
    expect(buttons.map((b) => b.text())).toEqual(['Balance follow-up', 'Rent reminder'])
    expect(w.text()).toContain('Saved Templates')
    expect(w.text()).toContain('Pick one, then select recipients and send.')
    await buttons[1].trigger('click')
    expect((w.emitted('select')![0][0] as SmsTemplate).id).toBe(1)
  })

  it.each([
    ['a list of unnamed templates', [template(1, '')]],
    ['an empty object', {}],
  ])('renders nothing for %s', (_label, templates) => {
    expect(mount(SmsTemplatePicker, { props: { templates } }).html()).not.toContain('Saved Templates')
  })

  it('disables its buttons when asked', () => {
    const w: VueWrapper<any> = mount(SmsTemplatePicker, { props: { templates: { a: template(1, 'A') }, disabled: true } })
    expect(w.find('button').attributes('disabled')).toBeDefined()
  })
})

describe('SmsTemplatesPanel', () => {
  it('edits a new template with its limits, counter, placeholders and preview', async () => {
    const { store, sent } = templateStore()
    const w: VueWrapper<any> = mount(SmsTemplatesPanel, { props: { store } })
    expect(w.text()).toContain('No templates yet. Add one so staff can send messages without retyping them.')
    expect(w.find('[data-testid="sms-template-editor"]').exists()).toBe(false)

    await w.find('[data-testid="sms-template-add"]').trigger('click')
    expect(w.text()).toContain('New Template')
    const name = w.find('#sms-template-name')
    const message = w.find('#sms-template-message')
    expect(name.attributes()).toMatchObject({ maxlength: '80', placeholder: 'e.g. Rent reminder, Balance follow-up' })
    expect(message.attributes()).toMatchObject({
      maxlength: '720',
      placeholder: 'Hello {name}, this is a reminder for {unit} at {building}.',
    })
    const save = () => w.find('[data-testid="sms-template-save"]')
    expect(save().attributes('disabled')).toBeDefined()
    expect(w.find('[data-testid="sms-template-preview"]').exists()).toBe(false)

    await name.setValue('  Reminder ')
    await message.setValue('Hi {name}, pay {amount}')
    expect(w.find('[data-testid="sms-template-counter"]').text()).toBe('23/720 characters')
    await w.findAll('button').find((b) => b.text() === '{unit}')!.trigger('click')
    expect(store.smsTemplateEditor.editingItem!.message).toBe('Hi {name}, pay {amount}{unit}')
    expect(w.find('[data-testid="sms-template-preview"]').text()).toBe(
      `Preview with sample values${previewMessage('Hi {name}, pay {amount}{unit}')}`,
    )
    expect(save().attributes('disabled')).toBeUndefined()

    await save().trigger('click')
    expect(sent).toHaveLength(1)
    expect(save().text()).toBe('Saving...')
    expect(save().attributes('disabled')).toBeDefined()

    await message.setValue('   ')
    store.isSavingSmsTemplate = false
    await nextTick()
    expect(save().attributes('disabled')).toBeDefined()

    await w.find('[data-testid="sms-template-cancel"]').trigger('click')
    expect(store.smsTemplateEditor.isVisible).toBe(false)
  })

  it('never lets a placeholder push the message past its limit', async () => {
    const { store } = templateStore()
    const w: VueWrapper<any> = mount(SmsTemplatesPanel, { props: { store } })
    store.OPEN_SMS_TEMPLATE_EDITOR_CREATE()
    store.smsTemplateEditor.editingItem!.message = 'x'.repeat(715)
    await nextTick()
    await w.findAll('button').find((b) => b.text() === '{name}')!.trigger('click')
    expect(store.smsTemplateEditor.editingItem!.message).toBe('x'.repeat(715))
    await w.findAll('button').find((b) => b.text() === '{unit}')!.trigger('click')
    expect(store.smsTemplateEditor.editingItem!.message).toBe('x'.repeat(715))
    store.smsTemplateEditor.editingItem!.message = 'x'.repeat(714)
    await nextTick()
    await w.findAll('button').find((b) => b.text() === '{unit}')!.trigger('click')
    expect(store.smsTemplateEditor.editingItem!.message).toHaveLength(720)
  })

  it('lists templates by name with their placeholders, and edits or deletes them', async () => {
    const { store, confirmations } = templateStore()
    store.smsTemplates.set(7, template(7, 'Water', 'Water off at {building}'))
    store.smsTemplates.set(3, template(3, 'Arrears', 'Dear {name},\nyou owe {balance}. {name}, please pay.'))
    const w: VueWrapper<any> = mount(SmsTemplatesPanel, { props: { store, title: 'Tenant messages' } })
    expect(w.text()).toContain('Tenant messages')
    const rows = w.findAll('[data-testid="sms-template-row"]')
    expect(rows.map((r) => r.find('span').text())).toEqual(['Arrears', 'Water'])
    expect(rows[0].findAll('.font-mono').map((c) => c.text())).toEqual(['{name}', '{balance}'])
    expect(rows[0].findAll('span')[1].element.textContent).toBe('Dear {name},\nyou owe {balance}. {name}, please pay.')

    await rows[0].findAll('button').find((b) => b.text() === 'Edit')!.trigger('click')
    expect(w.text()).toContain('Edit Template')
    expect(store.smsTemplateEditor.editingItem).not.toBe(store.smsTemplates.get(3))
    expect(store.smsTemplateEditor.editingItem!.name).toBe('Arrears')

    await rows[1].findAll('button').find((b) => b.text() === 'Delete')!.trigger('click')
    expect(confirmations).toEqual(['Delete SMS Template?'])
  })
})
