// A receipt whose lines try the item layout on 80 mm paper: a short name,
// the name that used to part "(2 × 65)", a long name, a large quantity and
// amount, and a long ticket update. The documents page shows it, and the
// browser tests fill the receipt page with it.
import type { ReceiptData } from '@/pos/core/receipts/receiptData'

export const RECEIPT_LINE_SAMPLE: ReceiptData = {
  businessName: 'Duka Kuu Supermarket',
  businessAddress: 'Moi Avenue, Nairobi',
  businessPhone: '0722 000 111',
  receiptNumber: '10235',
  date: '15/01/2026',
  time: '02:09 PM',
  name: 'Jane Wanjiru',
  address: 'Table 4',
  products: [
    { name: 'Bread 400g', quantity: 1, unitPrice: 60, totalPrice: 60 },
    { name: 'Fresh Milk 500ml', quantity: 2, unitPrice: 65, totalPrice: 130 },
    { name: 'Kenya Dairy Full Cream Long Life Milk 1 Litre Carton, Pack of Twelve', quantity: 12, unitPrice: 1250.5, totalPrice: 15006 },
    { name: 'Sugar 1kg', quantity: 250000, unitPrice: 999999.99, totalPrice: 249999997500 },
  ],
  adjustmentLines: [{ type: '+', name: 'Grilled Tilapia with Ugali, Sukuma Wiki and Kachumbari', quantity: 24, unitPrice: 450, totalPrice: 10800 }],
  total: 250000023496,
  paymentMode: 2,
  mpesaAccount: '5123456',
  paymentDetails: ['Till No:5123456'],
  cashier: 'Akinyi',
}
