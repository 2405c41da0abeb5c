// Voice ordering's grammar and matching, as tables.
import { describe, expect, it } from 'vitest'
import { fuzzySearchCustomer, fuzzySearchProduct, levenshtein, parseCommand } from './voiceCommands'

describe('parseCommand', () => {
  it.each([
    ['Add two sodas.', { action: 'add', quantity: 2, item: 'sodas' }],
    ['add six apples', { action: 'add', quantity: 6, item: 'apples' }],
    ['at too bottles of water', { action: 'add', quantity: 2, item: 'bottles of water' }],
    ['plus the milk', { action: 'add', quantity: 1, item: 'milk' }],
    ['add 2 bread units', { action: 'add', quantity: 2, item: 'bread' }],
    ['3 sugar', { action: 'add', quantity: 3, item: 'sugar' }],
    ['add 1.5 rice', { action: 'add', quantity: 1.5, item: 'rice' }],
    ['Add 1,000 grams.', { action: 'add', quantity: 1000, item: 'grams' }],
    ['add 2. sugar', { action: 'add', quantity: 2, item: 'sugar' }],
    ['remove 3 breads', { action: 'remove', quantity: 3, item: 'breads' }],
    ['remove two breads', { action: 'remove', quantity: 2, item: 'breads' }],
    ['delete the milk', { action: 'remove', quantity: 1, item: 'the milk' }],
    ['minus 2 soda cans', { action: 'remove', quantity: 2, item: 'soda' }],
    ['clear all', { action: 'clear' }],
    ['Empty cart!', { action: 'clear' }],
    ["what's the total", { action: 'total' }],
    ['Total?', { action: 'total' }],
    ['checkout', { action: 'checkout' }],
    ['back', { action: 'cancel' }],
    ['Walk-in customer', { action: 'customer', customerName: 'cash' }],
    ['walkin', { action: 'customer', customerName: 'cash' }],
    ['select customer mary', { action: 'customer', customerName: 'mary' }],
    ['customer  Jane   Doe', { action: 'customer', customerName: 'jane doe' }],
    ['hello there', null],
    ['', null],
    ['add', null],
  ])('%j', (text, command) => expect(parseCommand(text)).toEqual(command))
})

describe('product matching', () => {
  const products = [
    { id: 7, name: 'Brown Bread' },
    { id: 3, name: 'Bread' },
    { id: 9, name: 'Milk' },
    { id: 2, name: 'Sugar 1kg', enabled: false },
  ]

  it.each([
    ['bread', 3, 'exact'],
    ['BREAD ', 3, 'exact, any case'],
    ['brown', 7, 'the name contains it'],
    ['brwn bread', 3, 'contained in the text'],
    ['breads', 3, 'contained in the text'],
    ['milky way', 9, 'a shared word'],
    ['mlk', 9, 'the spelling distance'],
    ['sugar', null, 'a disabled product is never found'],
    ['xyz', null, 'nothing close'],
  ])('%j finds %j (%s)', (text, id, _why) => expect(fuzzySearchProduct(text, products)?.id ?? null).toBe(id))

  it('weighs every edit as 1', () => {
    expect([levenshtein('mlk', 'milk'), levenshtein('kitten', 'sitting'), levenshtein('', 'abc')]).toEqual([1, 3, 3])
  })
})

describe('customer matching', () => {
  const customers = [
    { id: 4, name: 'Mary Wanjiru', phone: '0722111222' },
    { id: 2, name: 'John Otieno', phone: '0711333444' },
    { id: 5, name: 'Mary Akinyi', phone: '' },
  ]
  it.each([
    ['111222', 4, 'a phone fragment'],
    ['mary', 4, 'a name word, lowest id'],
    ['otieno', 2, 'a name word'],
    ['john otieno', 2, 'the whole name'],
    ['akinyis', 5, 'a word containing a name word'],
    ['peter', null, 'nobody'],
  ])('%j finds %j (%s)', (text, id, _why) => expect(fuzzySearchCustomer(text, customers)?.id ?? null).toBe(id))
})
