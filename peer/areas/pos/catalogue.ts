// What the demo supermarket sells and who it sells to: six categories of
// ten products each (sizes in the names, goods sold by the kilogram and the
// litre, a few disabled, out of stock or running low), its customers, its
// suppliers and its SMS templates.

export interface CatalogueCategory {
  id: number
  name: string
  icon: string
}

export const CATEGORIES: readonly CatalogueCategory[] = [
  { id: 1, name: 'Dairy & Eggs', icon: '🥛' },
  { id: 2, name: 'Bakery', icon: '🍞' },
  { id: 3, name: 'Dry Foods', icon: '🌾' },
  { id: 4, name: 'Beverages', icon: '🥤' },
  { id: 5, name: 'Household', icon: '🧴' },
  { id: 6, name: 'Fresh Produce', icon: '🥬' },
]

export interface CatalogueProduct {
  id: number
  category: number
  name: string
  /** Selling price per base unit. */
  sell: number
  /** "pcs", "kg" or "l". */
  unit: string
  /** Stock on hand now, in the base unit. */
  stock: number
  /** Average sold a day, in the base unit. */
  daily: number
  /** Supplier id. */
  supplier: number
  /** Withdrawn from sale: offered nowhere and not sold this month. */
  disabled?: boolean
}

// [id, name, sell, unit, stock now, sold a day, supplier, disabled]
type Row = [number, string, number, string, number, number, number, boolean?]

const ROWS: Record<number, Row[]> = {
  1: [
    [101, 'Fresh Milk 500ml', 65, 'pcs', 48, 14, 1],
    [102, 'Fresh Milk 1L', 120, 'pcs', 22, 6, 1],
    [103, 'Yoghurt Strawberry 250ml', 70, 'pcs', 3, 4, 1],
    [104, 'Mala 500ml', 75, 'pcs', 18, 3, 1],
    [105, 'Butter 250g', 280, 'pcs', 9, 1, 1],
    [106, 'Cheddar Cheese 200g', 450, 'pcs', 0, 1, 1],
    [107, 'Eggs Tray 30pcs', 450, 'pcs', 12, 2, 2],
    [108, 'Eggs Loose', 17, 'pcs', 90, 20, 2],
    [109, 'Ghee 500g', 520, 'pcs', 6, 0.5, 1, true],
    [110, 'Long Life Milk 1L', 140, 'pcs', 30, 3, 1],
  ],
  2: [
    [201, 'White Bread 400g', 60, 'pcs', 35, 16, 3],
    [202, 'Brown Bread 600g', 85, 'pcs', 4, 5, 3],
    [203, 'Mandazi', 10, 'pcs', 60, 30, 3],
    [204, 'Chapati', 20, 'pcs', 40, 18, 3],
    [205, 'Croissant', 80, 'pcs', 10, 3, 3],
    [206, 'Queen Cakes 6pcs', 120, 'pcs', 8, 2, 3],
    [207, 'Doughnut', 50, 'pcs', 0, 4, 3],
    [208, 'Buns 4pcs', 70, 'pcs', 14, 3, 3],
    [209, 'Baguette 250g', 150, 'pcs', 5, 1, 3, true],
    [210, 'Birthday Cake 1kg', 1800, 'pcs', 2, 0.2, 3],
  ],
  3: [
    [301, 'Sugar', 180, 'kg', 64.5, 9, 4],
    [302, 'Maize Flour 2kg', 190, 'pcs', 40, 8, 4],
    [303, 'Wheat Flour 2kg', 210, 'pcs', 25, 4, 4],
    [304, 'Rice Pishori', 220, 'kg', 48, 6, 4],
    [305, 'Cooking Oil 2L', 520, 'pcs', 14, 2, 4],
    [306, 'Salt 1kg', 40, 'pcs', 30, 2, 4],
    [307, 'Beans Rosecoco', 200, 'kg', 0.7, 3, 4],
    [308, 'Green Grams', 240, 'kg', 15, 1.5, 4],
    [309, 'Tea Leaves 500g', 300, 'pcs', 20, 2, 4],
    [310, 'Spaghetti 400g', 110, 'pcs', 0, 2, 4],
  ],
  4: [
    [401, 'Soda 500ml', 60, 'pcs', 72, 15, 5],
    [402, 'Soda 2L', 190, 'pcs', 16, 3, 5],
    [403, 'Mineral Water 500ml', 40, 'pcs', 96, 12, 5],
    [404, 'Mineral Water 1.5L', 80, 'pcs', 30, 5, 5],
    [405, 'Mango Juice 1L', 230, 'pcs', 12, 2, 5],
    [406, 'Energy Drink 250ml', 120, 'pcs', 0.00005, 2, 5],
    [407, 'Drinking Chocolate 200g', 350, 'pcs', 7, 0.5, 4],
    [408, 'Instant Coffee 100g', 450, 'pcs', 9, 0.5, 4],
    [409, 'Lemonade 1L', 180, 'pcs', 10, 1, 5, true],
    [410, 'Milk Shake 300ml', 150, 'pcs', 11, 2, 1],
  ],
  5: [
    [501, 'Bar Soap 800g', 160, 'pcs', 25, 3, 4],
    [502, 'Toilet Paper 10pcs', 450, 'pcs', 14, 2, 4],
    [503, 'Detergent Powder 1kg', 320, 'pcs', 18, 2, 4],
    [504, 'Dishwashing Liquid 750ml', 210, 'pcs', 4, 1, 4],
    [505, 'Bleach 1L', 180, 'pcs', 10, 1, 4],
    [506, 'Matchbox 10pcs', 40, 'pcs', 50, 3, 4],
    [507, 'Candles 6pcs', 120, 'pcs', 0, 1, 4],
    [508, 'Charcoal', 60, 'kg', 80, 10, 4],
    [509, 'Paraffin', 160, 'l', 45.5, 6, 4],
    [510, 'Toothpaste 100ml', 150, 'pcs', 16, 1.5, 4],
  ],
  6: [
    [601, 'Tomatoes', 120, 'kg', 22, 6, 2],
    [602, 'Onions', 100, 'kg', 30, 5, 2],
    [603, 'Potatoes', 90, 'kg', 55, 8, 2],
    [604, 'Sukuma Wiki Bunch', 20, 'pcs', 25, 10, 2],
    [605, 'Cabbage', 60, 'pcs', 12, 3, 2],
    [606, 'Bananas', 110, 'kg', 3.5, 4, 2],
    [607, 'Avocado', 30, 'pcs', 20, 6, 2],
    [608, 'Oranges', 150, 'kg', 14, 2, 2],
    [609, 'Carrots', 100, 'kg', 9, 2, 2],
    [610, 'Mangoes', 40, 'pcs', 0, 3, 2, true],
  ],
}

export const PRODUCTS: readonly CatalogueProduct[] = Object.entries(ROWS).flatMap(([category, rows]) =>
  rows.map(([id, name, sell, unit, stock, daily, supplier, disabled]) => ({ id, category: Number(category), name, sell, unit, stock, daily, supplier, disabled })),
)

/**
 * Bottles that carry the maker's barcode instead of a shop code; one code is
 * the start of the other, as happens between a maker's sizes, so a scanner
 * must take the whole code and not the first product whose code holds it.
 */
export const MAKER_CODES: ReadonlyMap<number, string> = new Map([
  [401, '4001234'],
  [402, '400123'],
])

/** The stock-keeping code: category, then a running number (also the barcode); a maker's code where the goods carry one. */
export const skuOf = (p: Pick<CatalogueProduct, 'id'>): string => MAKER_CODES.get(p.id) ?? `DK-${String(p.id).padStart(4, '0')}`

/** Buying price: three quarters of the selling price, in whole shillings. */
export const buyOf = (p: Pick<CatalogueProduct, 'sell'>): number => Math.round(p.sell * 0.75)

export const WALK_IN = 1

export const CUSTOMERS: readonly [number, string, string, string][] = [
  [2, 'Jane Wanjiru', '0712345678', 'Kilimani, Nairobi'],
  [3, 'Peter Ochieng', '0722456789', 'South B, Nairobi'],
  [4, 'Amina Hassan', '0733567890', 'Eastleigh, Nairobi'],
  [5, 'Grace Wambui', '0711678901', 'Kasarani, Nairobi'],
  [6, 'Kevin Kiplagat', '0700789012', 'Langata, Nairobi'],
  [7, 'Mary Atieno', '0799890123', 'Umoja, Nairobi'],
  [8, 'John Kamau', '0713901234', 'Ruaka, Kiambu'],
  [9, 'Faith Njeri', '0724012345', 'Githurai, Nairobi'],
  [10, 'Brian Otieno', '0735123456', 'Donholm, Nairobi'],
  [11, 'Lucy Chebet', '0716234567', 'Kahawa West, Nairobi'],
  [12, 'Samuel Mwangi', '0727345678', 'Thika Road, Nairobi'],
  [13, 'Esther Akinyi', '0738456789', 'Buruburu, Nairobi'],
  [14, 'Daniel Kiprono', '0719567890', 'Rongai, Kajiado'],
  [15, 'Ruth Wairimu', '0720678901', 'Kikuyu, Kiambu'],
  [16, 'Joseph Mutua', '0731789012', 'Embakasi, Nairobi'],
  [17, 'Mercy Achieng', '0742890123', 'Kibera, Nairobi'],
  [18, 'David Njoroge', '0753901234', 'Westlands, Nairobi'],
  [19, 'Sarah Nduta', '0764012345', 'Kileleshwa, Nairobi'],
  [20, 'Hassan Abdi', '0775123456', 'South C, Nairobi'],
  [21, 'Caroline Jepkoech', '0786234567', 'Karen, Nairobi'],
  [22, 'Patrick Omondi', '0797345678', 'Kayole, Nairobi'],
  [23, 'Nancy Wangari', '0708456789', 'Zimmerman, Nairobi'],
  [24, 'George Kariuki', '0719567801', 'Kitengela, Kajiado'],
  [25, 'Irene Moraa', '0720678912', 'Pipeline, Nairobi'],
  [26, 'Victor Kimani', '0731789023', 'Ngong Road, Nairobi'],
]

export const SUPPLIERS: readonly [number, string][] = [
  [1, 'Highland Dairy Co-op'],
  [2, 'Wakulima Fresh Produce'],
  [3, 'Jiko Bakers'],
  [4, 'Pwani Distributors'],
  [5, 'Kilele Beverages'],
]

export const SMS_TEMPLATES: readonly [number, string, string][] = [
  [1, 'Balance reminder', 'Dear {name}, your balance at Duka Kuu is KES {balance}. Karibu tena!'],
  [2, 'Thank you', 'Asante {name} for shopping at Duka Kuu Supermarket on {date}.'],
  [3, 'Offer', 'Hi {name}, fresh milk and bread offers this weekend at Duka Kuu. Call {phone}.'],
]
