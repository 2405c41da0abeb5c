// The settings form's rules: the save's idle time and roll time, the working
// copy, and the providers chosen as a text of ids, there and back.
import { describe, expect, it } from 'vitest'
import { PosSettings } from '../core/records/index'
import { checkSave, chooseProvider, chosenProviders, idleSeconds, paymentsMethodsPath, providerLabel, shiftEnd, workingCopy } from './posSettingsForm'

describe('the save checks', () => {
  it.each([
    [-5, 60],
    ['abc', 60],
    [Number.NaN, 60],
    [Number.POSITIVE_INFINITY, 60],
    ['', 60],
    [null, 60],
    [12.7, 12],
    ['45', 45],
    [0, 0],
  ])('an idle time of %o is saved as %i', (value, saved) => {
    expect(idleSeconds(value)).toBe(saved)
  })

  it.each([
    ['24:00', null],
    ['7:30', null],
    ['07:60', null],
    ['07:30:00', null],
    ['07:30', '07:30'],
    [' 23:05 ', '23:05'],
    ['', '23:59'],
    ['   ', '23:59'],
  ])('a roll time of %o is kept as %o', (value, kept) => {
    expect(shiftEnd(value)).toBe(kept)
  })

  it('refuses a bad roll time with its toast texts and sends nothing', () => {
    const copy = Object.assign(new PosSettings(), { shiftEndtime: '7:30' })
    expect(checkSave(copy)).toEqual({ ok: false, title: 'Invalid auto-roll time', text: 'Choose a valid time in HH:MM format.' })
  })

  it('sends the checked values and leaves the form as edited', () => {
    const copy = Object.assign(new PosSettings(), { shiftEndtime: '', staffIdleLogoutSeconds: '' as unknown as number, businessName: 'Duka' })
    const checked = checkSave(copy)
    expect(checked.ok && [checked.settings.shiftEndtime, checked.settings.staffIdleLogoutSeconds, checked.settings.businessName]).toEqual(['23:59', 60, 'Duka'])
    expect([copy.shiftEndtime, copy.staffIdleLogoutSeconds]).toEqual(['', ''])
  })
})

describe('the working copy', () => {
  it('shares nothing with the synced record, and an empty roll time reads as 23:59', () => {
    const synced = Object.assign(new PosSettings(), { shiftEndtime: '', logoUrl: 'x.png', numOfReceipts: 2, stockTranferEnabled: true })
    const copy = workingCopy(synced)
    copy.businessName = 'edited'
    expect([synced.businessName, copy.shiftEndtime, copy.logoUrl, copy.numOfReceipts, copy.stockTranferEnabled]).toEqual(['', '23:59', 'x.png', 2, true])
  })
})

describe('payment providers as text', () => {
  it.each([
    ['3, ,5', [3, 5]],
    [' 3 , 5 ', [3, 5]],
    ['', []],
    ['3,abc,4.5,5x,,7', [3, 7]],
    ['5,3,5', [5, 3]],
  ])('%o names %o', (text, ids) => {
    expect(chosenProviders(text)).toEqual(ids)
  })

  it('unchecking 3 of "3, ,5" stores "5"; checking adds at the end, once', () => {
    expect(chooseProvider('3, ,5', 3, false)).toBe('5')
    expect(chooseProvider('5', 9, true)).toBe('5,9')
    expect(chooseProvider('5,9', 9, true)).toBe('5,9')
    expect(chooseProvider('oops', 2, true)).toBe('2')
  })

  it.each([[[]], [[3]], [[3, 5, 12]], [[12, 3]]])('round trips %o through the text', (ids) => {
    let text = ''
    for (const id of ids) text = chooseProvider(text, id, true)
    expect(chosenProviders(text)).toEqual(ids)
    for (const id of ids) text = chooseProvider(text, id, false)
    expect(text).toBe('')
  })

  it('labels a provider with its description when it has one, and links the payments business', () => {
    expect([providerLabel({ name: 'Till', description: 'Lipa na M-Pesa' }), providerLabel({ name: 'Cash', description: '' })]).toEqual(['Till (Lipa na M-Pesa)', 'Cash'])
    expect([paymentsMethodsPath(1), paymentsMethodsPath(0)]).toEqual(['/payments/1/methods', null])
  })
})
