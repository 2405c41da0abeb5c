// The service's own rules for an SMS send: the pieces of the number list,
// the message length in code points and the number count, each at its
// bound and one past, with the SMS page's counting beside the service's.
import { describe, expect, it } from 'vitest'
import { MESSAGE_LIMIT as PAGE_MESSAGE_LIMIT, splitNumbers } from '../../../web/admin/smsView'
import { MAX_NUMBERS, MESSAGE_LIMIT, MESSAGE_TOO_LONG, NO_MESSAGE, NO_VALID_NUMBER, TOO_MANY_NUMBERS, checkSend, numberPieces } from './sms'

const numbers = (n: number) => Array.from({ length: n }, (_, i) => `07120${String(i).padStart(5, '0')}`).join(',')

describe('the pieces of a number list', () => {
  it.each([
    ['0712000001', ['0712000001']],
    ['0712000001,0712000002;0712000003|0712000004/0712000005', ['0712000001', '0712000002', '0712000003', '0712000004', '0712000005']],
    ['0712000001\r\n\n 0712000002 ', ['0712000001', '0712000002']],
    [',, ;\n', []],
    ['0712 000 001', ['0712 000 001']],
  ])('%j', (text, pieces) => {
    expect(numberPieces(text)).toEqual(pieces)
    expect(splitNumbers(text)).toEqual(pieces)
  })
})

describe('what a send may hold', () => {
  it('the page and the service allow messages of the same length', () => {
    expect(PAGE_MESSAGE_LIMIT).toBe(MESSAGE_LIMIT)
  })

  it.each([
    ['a message at the limit', numbers(1), 'x'.repeat(MESSAGE_LIMIT), null],
    ['a message one past the limit', numbers(1), 'x'.repeat(MESSAGE_LIMIT + 1), MESSAGE_TOO_LONG],
    ['emoji counted one each, at the limit', numbers(1), '😀'.repeat(MESSAGE_LIMIT), null],
    ['emoji one past the limit', numbers(1), '😀'.repeat(MESSAGE_LIMIT + 1), MESSAGE_TOO_LONG],
    ['a blank message', numbers(1), ' \n ', NO_MESSAGE],
    ['numbers at the limit', numbers(MAX_NUMBERS), 'Hi', null],
    ['numbers one past the limit', numbers(MAX_NUMBERS + 1), 'Hi', TOO_MANY_NUMBERS],
    ['no valid number', '0812000001 / 12', 'Hi', NO_VALID_NUMBER],
  ])('%s', (_name, phones, message, error) => {
    if (error === null) expect(checkSend(phones, message).numbers.length).toBeGreaterThan(0)
    else expect(() => checkSend(phones, message)).toThrow(error)
  })

  it('counts repeated and invalid numbers as skipped', () => {
    expect(checkSend('0712000001, +254712000001, 12345, 0112000002', 'Hi')).toEqual({ numbers: ['254712000001', '254112000002'], skipped: 2 })
  })
})
