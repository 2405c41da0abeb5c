// The generic record editor and the SMS template components built on it.
export * from './crudNames'
export * from './crudEditor'
export * from './smsTemplates'
export { default as SmsTemplatePicker } from './SmsTemplatePicker.vue'
export { default as SmsTemplatesPanel } from './SmsTemplatesPanel.vue'
export { default as SmsCentrePanel } from './SmsCentrePanel.vue'
export * from './smsCentre'
