// The collections the service syncs to a water utility business: its
// customers, meter readings, customer payments and SMS templates.
import { recordCollection } from '../foundation/business/store'
import { SmsTemplate, UtilityCustomer, UtilityCustomerPayment, UtilityReading } from './records'

/** The synced collections of a utility business, declared once. */
export function utilityCollections() {
  return {
    utilityCustomers: recordCollection(() => new UtilityCustomer()),
    utilityReadings: recordCollection(() => new UtilityReading()),
    utilityCustomerPayments: recordCollection(() => new UtilityCustomerPayment()),
    smsTemplates: recordCollection(() => new SmsTemplate()),
  }
}
