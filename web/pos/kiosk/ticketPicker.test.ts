import { describe, expect, it } from 'vitest'
import { PosCustomer, PosProduct } from '../core/records/index'
import { customerMatches, pickerProducts, productInitials } from './ticketPicker'

const product = (id: number, name: string, sku: string, enabled = true) => Object.assign(new PosProduct(), { id, name, sku, enabled })

describe('the product picker', () => {
  const products = [product(1, 'Sugar 2kg', 'SUG-2'), product(2, 'Brown Bread', 'BRD-600'), product(3, 'Ghee 500g', 'GHE', false), product(4, 'bread rolls', 'ROL')]
  it.each<[string, string, number[]]>([
    ['every product on sale, by name in any case', '', [4, 2, 1]],
    ['by name, any case', 'BREAD', [4, 2]],
    ['by SKU', 'sug-', [1]],
    ['never a withdrawn product', 'ghee', []],
  ])('lists %s', (_name, search, ids) => {
    expect(pickerProducts(products, search).map((p) => p.id)).toEqual(ids)
  })

  it('shows initials of the first two words', () => {
    expect([productInitials('Fresh Milk 500ml'), productInitials('mandazi'), productInitials('  ')]).toEqual(['FM', 'M', '?'])
  })
})

describe('the ticket\'s customer search', () => {
  it('matches name, phone or id, and leaves deleted customers out', () => {
    const c = (id: number, name: string, phone: string, deleted = false) => Object.assign(new PosCustomer(), { id, name, phone, deleted })
    const all = [c(5, 'Grace Wambui', '0711678901'), c(15, 'Peter Otieno', '0722000015'), c(6, 'Grace Old', '0700', true)]
    expect(customerMatches(all, 'grace').map((x) => x.id)).toEqual([5])
    expect(customerMatches(all, '0722').map((x) => x.id)).toEqual([15])
    expect(customerMatches(all, '15').map((x) => x.id)).toEqual([15])
  })
})
