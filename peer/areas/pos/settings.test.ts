// The service's own rules for the shop's settings: the roll time as a time
// of day and the idle sign-out time, each at its bounds and one past, and
// the settings page's answer beside the service's.
import { describe, expect, it } from 'vitest'
import { idleSeconds, shiftEnd } from '../../../web/pos/backoffice/posSettingsForm'
import { DEFAULT_IDLE_SECONDS, DEFAULT_ROLL_TIME, idleTime, rollTime } from './settings'

describe('the roll time the service keeps', () => {
  it.each([
    ['00:00', '00:00'],
    ['23:59', '23:59'],
    ['24:00', null],
    ['23:60', null],
    ['19:05', '19:05'],
    [' 07:30 ', '07:30'],
    ['', DEFAULT_ROLL_TIME],
    ['   ', DEFAULT_ROLL_TIME],
    ['7:30', null],
    ['07:30:00', null],
    ['07.30', null],
    ['٠٧:٣٠', null],
  ])('%j keeps %j', (sent, kept) => {
    expect(rollTime(sent)).toBe(kept)
    expect(shiftEnd(sent)).toBe(kept)
  })
})

describe('the idle sign-out time the service keeps', () => {
  it.each([
    [0, 0],
    [1, 1],
    [59.9, 59],
    [3600, 3600],
    [-0.5, DEFAULT_IDLE_SECONDS],
    [-1, DEFAULT_IDLE_SECONDS],
    [Number.NaN, DEFAULT_IDLE_SECONDS],
    [Number.POSITIVE_INFINITY, DEFAULT_IDLE_SECONDS],
  ])('%d seconds keeps %d', (sent, kept) => {
    expect(idleTime(sent)).toBe(kept)
    expect(idleSeconds(sent)).toBe(kept)
  })
})
