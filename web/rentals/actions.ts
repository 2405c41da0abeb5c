// The rental requests pages send through the rental store. Each sets its
// in-flight flag, sends, clears the flag on either outcome and reports in a
// toast under its title: the listed text on success, the service's error
// on failure. Collections change only by the service's pushes.
import { SFSObject } from '../foundation/sfs/index'
import { MessageCode } from '../foundation/messageCodes'
import { PageOrientation, PageSize } from '../foundation/print/printerState'
import type { BusinessStore } from '../foundation/business/store'
import type { SaveDocumentRequest, SaveOutcome } from '../foundation/desktop/downloadToast'
import { RentPayment, RentalBuilding, RentalUnit, RepairRequest, TenantForm, type RepairStatusChange, type TenantSmsKind, type UnitSettings, type UnitTenantRef } from './records'
import type { RentalFlag, RentalState } from './state'
import { sendWithOutcome } from '../foundation/business/requestOutcome'

export const XLSX_MIME = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet'

/** Where the actions report and what they hand documents to. */
export interface RentalEnv {
  postNotificationSuccess(title: string, message: string): void
  postNotificationError(title: string, message: string): void
  printDocument(name: string, filename: string, pageSize: PageSize, pageOrientation: PageOrientation, data: unknown): void
  /** The shell's document save and what became of it; "no-shell" outside the shell. */
  saveDocument(request: SaveDocumentRequest): Promise<SaveOutcome>
  /** The browser's download of bytes under a name. */
  downloadFile(bytes: Uint8Array, fileName: string, mimeType: string): void
}

export type RentalActionsStore = Pick<BusinessStore, 'GLOBAL_REQUEST'> & RentalState

interface Outcome {
  title: string
  success: string | ((reply: SFSObject) => string)
  flag?: RentalFlag
  /**
   * Runs on success, before the toast; answering false keeps the success
   * toast back (what followed the reply failed and has said so itself).
   */
  then?: (reply: SFSObject) => void | boolean | Promise<void | boolean>
  /** Runs when the request failed or never left, after the flag falls. */
  failed?: () => void
}

/** The last segment of a path, as a browser download names its file. */
export const lastPathSegment = (name: string): string => name.split(/[\\/]/).filter((p) => p !== '').pop() ?? name

/** The receipt's job data, as `PRINT_PAYMENT_RECEIPT` takes it. */
export interface RentalReceiptInput {
  receiptNumber: string
  date: string
  time: string
  customerName: string
  customerAddress: string
  customerPhone: string
  customerAccount: string
  amount: number
  /** Printed only when given: the page knows no balance after a past payment. */
  balanceAfter?: number
  paymentMethod: string
  buildingName: string
  unitName: string
}

export function createRentalActions(store: RentalActionsStore, env: () => RentalEnv) {
  function send(code: number, body: SFSObject, outcome: Outcome): number {
    const { flag } = outcome
    if (flag) store[flag] = true
    return sendWithOutcome(store, env, code, body, {
      title: outcome.title,
      success: outcome.success,
      done: () => {
        if (flag) store[flag] = false
      },
      succeeded: outcome.then,
      failed: outcome.failed,
    })
  }

  /** A record's encoding with "uid" beside its own fields (replacing a "uid" it has). */
  function withUid(record: { encode(): SFSObject }, uid: number): SFSObject {
    const o = record.encode()
    o.putLong('uid', uid)
    return o
  }

  /**
   * Hands the workbook to the shell, or to the browser's download when there
   * is no shell or the shell's save failed. False after a failed save: the
   * download toast has said what went wrong, so no success is claimed.
   */
  async function saveReport(reply: SFSObject): Promise<boolean> {
    const fileName = reply.getUtfString('filename') ?? ''
    const bytes = reply.getByteArray('report') ?? new Uint8Array(0)
    let outcome: SaveOutcome
    try {
      outcome = await env().saveDocument({ fileName, data: bytes, mimeType: XLSX_MIME })
    } catch {
      outcome = 'failed'
    }
    if (outcome !== 'saved') env().downloadFile(bytes, lastPathSegment(fileName), XLSX_MIME)
    return outcome !== 'failed'
  }

  return {
    API_CREATE_TENANT(): number {
      return send(MessageCode.MESSAGE_ADMIN_TENANT_CREATE, store.formCreateTenant.encode(), {
        title: 'Create Tenant',
        success: 'Tenant created succesfully!',
        flag: 'submittingCreateTenant',
        then: () => void (store.formCreateTenant = new TenantForm()),
      })
    },

    API_UPDATE_TENANT(tenantId: number): number {
      return send(MessageCode.MESSAGE_ADMIN_PROFILE_UPDATE, withUid(store.formUpdateTenant, tenantId), {
        title: 'Update Tenant',
        success: 'Tenant updated succesfully!',
        flag: 'submittingUpdateTenant',
      })
    },

    API_VACATE_TENANT(ref: UnitTenantRef): number {
      return send(MessageCode.MESSAGE_ADMIN_TENANT_VACATE, ref.encode(), { title: 'Tenant Vacate', success: 'Tenant vacated succesfully!', flag: 'submittingVacateTenant' })
    },

    API_VACATE_TENANT_NOTICE(tenantId: number, reason: string, date: string): number {
      const body = new SFSObject()
      body.putLong('uid', tenantId)
      body.putUtfString('expiry', date)
      body.putUtfString('reason', reason)
      return send(MessageCode.MESSAGE_ADMIN_NOTICE_ISSUE, body, {
        title: 'Vacate Notice Issue',
        success: 'Tenant notice issued succesfully!',
        flag: 'submittingNotice',
        then: () => {
          store.formNoticeDate = ''
          store.formNoticeReason = ''
        },
      })
    },

    API_VACATE_CANCEL_TENANT_NOTICE(tenantId: number): number {
      const body = new SFSObject()
      body.putLong('uid', tenantId)
      return send(MessageCode.MESSAGE_ADMIN_NOTICE_CANCEL, body, { title: 'Vacate Notice Cancel', success: 'Tenant notice cancelled succesfully!', flag: 'cancellingNotice' })
    },

    API_CREATE_PAYMENT(): number {
      return send(MessageCode.MESSAGE_ADMIN_PAYMENT_CREATE, store.formCreatePayment.encode(), {
        title: 'Create Payment',
        success: 'Payment created succesfully!',
        flag: 'submittingCreatePayment',
        then: () => void (store.formCreatePayment = new RentPayment()),
      })
    },

    API_UPDATE_PAYMENT(): number {
      return send(MessageCode.MESSAGE_ADMIN_PAYMENT_UPDATE, store.formUpdatePayment.encode(), { title: 'Update Payment', success: 'Payment updated succesfully!', flag: 'submittingUpdatePayment' })
    },

    API_UPDATE_UNIT(settings: UnitSettings): number {
      return send(MessageCode.MESSAGE_ADMIN_UNIT_UPDATE, settings.encode(), { title: 'Update Unit', success: 'Unit upated succesfully!', flag: 'submittingUpdateUnit' })
    },

    API_CREATE_UPDATE_BUSINESS(): number {
      const editing = store.editingBusinessId > 0
      const body = editing ? withUid(store.formUpdateBusiness, store.editingBusinessId) : store.formCreateBusiness.encode()
      return send(MessageCode.MESSAGE_ADMIN_BUSINESS_UPDATE, body, {
        title: editing ? 'Update Business' : 'Create Business',
        success: editing ? 'Business updated succesfully!' : 'Business created succesfully!',
        flag: 'submittingUpdateBusiness',
        then: () => {
          store.formCreateBusiness = new RentalBuilding()
          store.formUpdateBusiness = new RentalBuilding()
          store.premisesView = 'list'
        },
      })
    },

    API_CREATE_UPDATE_UNIT(): number {
      const editing = store.editingUnitId > 0
      const body = editing ? withUid(store.formUpdateUnit, store.editingUnitId) : store.formCreateUnit.encode()
      return send(MessageCode.MESSAGE_ADMIN_UNIT_UPDATE, body, {
        title: editing ? 'Update Unit' : 'Create Unit',
        success: editing ? 'Unit updated succesfully!' : 'Unit created succesfully!',
        flag: 'submittingUpdateUnit',
        then: () => {
          store.formCreateUnit = Object.assign(new RentalUnit(), { bid: store.editingBusinessId, enabled: true })
          store.formUpdateUnit = new RentalUnit()
          store.unitsView = 'list'
        },
      })
    },

    API_CREATE_UPDATE_MAINTENANCE(): number {
      const editing = store.editingMaintenanceId > 0
      // An edit names the repair under "uid"; the service keeps the repair's tenant.
      const body = editing ? withUid(store.formUpdateMaintenance, store.editingMaintenanceId) : store.formCreateMaintenance.encode()
      return send(MessageCode.MESSAGE_ADMIN_REPAIR_UPDATE, body, {
        title: editing ? 'Update Repair' : 'Create Repair',
        success: editing ? 'Repair updated succesfully!' : 'Repair created succesfully!',
        flag: 'submittingUpdateRepair',
        then: () => {
          store.formCreateMaintenance = new RepairRequest()
          store.formUpdateMaintenance = new RepairRequest()
          store.maintenanceView = 'list'
        },
      })
    },

    API_REPAIR_UPDATE(change: RepairStatusChange): number {
      return send(MessageCode.MESSAGE_ADMIN_REPAIR_UPDATE, change.encode(), { title: 'Maintenance Update', success: 'Maintenance updated succesfully!', flag: 'submittingUpdateRepair' })
    },

    API_TENANT_SMS(kind: TenantSmsKind, tenantId: number): number {
      const body = new SFSObject()
      body.putInt('action', kind)
      body.putLong('uid', tenantId)
      return send(MessageCode.MESSAGE_ADMIN_TENANT_SMS, body, { title: 'Tenant Sms', success: 'Tenant SMS queued successfully!', flag: 'submittingTenantSms' })
    },

    /** Sends one message to the tenants; `settled` hears whether the service took it. */
    API_BULK_SMS(message: string, tenantIds: readonly number[], settled?: (ok: boolean) => void): number {
      const body = new SFSObject()
      body.putLongArray('users', [...tenantIds])
      body.putUtfString('message', message)
      return send(MessageCode.MESSAGE_ADMIN_TENANT_BULK_SMS, body, {
        title: 'Tenant Bulk Sms',
        success: 'SMS queued successfully!',
        flag: 'submittingBulkTenantSms',
        then: () => settled?.(true),
        failed: () => settled?.(false),
      })
    },

    API_SMS_REMINDER(): number {
      return send(MessageCode.MESSAGE_ADMIN_TENANT_RENT_REMINDER, new SFSObject(), { title: 'Rent Reminder', success: 'Reminders sent succesfully!', flag: 'submittingSmsReminder' })
    },

    API_SMS_OVERDUE(): number {
      return send(MessageCode.MESSAGE_ADMIN_TENANT_LATE_REMINDER, new SFSObject(), { title: 'Overdue Reminder', success: 'Reminders sent succesfully!', flag: 'submittingSmsOverdue' })
    },

    API_KRA_EXCEL_REPORT(request: { month: number; year: number; bid: number }): number {
      const body = new SFSObject()
      body.putInt('month', request.month)
      body.putInt('year', request.year)
      body.putLong('bid', request.bid)
      return send(MessageCode.MESSAGE_ADMIN_TENANT_KRA_EXCEL_REPORT, body, {
        title: 'KRA Report',
        success: (reply) => `Report generated successfully!${reply.getUtfString('filename') ?? ''}`,
        flag: 'submittingTenantKraExcelReport',
        then: saveReport,
      })
    },

    PRINT_PAYMENT_RECEIPT(data: RentalReceiptInput): void {
      const job = {
        receiptNumber: data.receiptNumber,
        date: data.date,
        time: data.time,
        companyName: 'Rental Payment Receipt',
        companyAddress: '',
        companyPhone: '',
        customerName: data.customerName,
        customerAddress: data.customerAddress,
        customerPhone: data.customerPhone,
        customerAccount: data.customerAccount,
        amount: data.amount,
        balanceAfter: data.balanceAfter,
        paymentMethod: data.paymentMethod,
        buildingName: data.buildingName,
        unitName: data.unitName,
      }
      env().printDocument('rentalPaymentReceipt', `RENTAL_RECEIPT_${data.receiptNumber}.pdf`, PageSize.A4, PageOrientation.Portrait, job)
      env().postNotificationSuccess('Print Queued', 'Payment receipt sent to printer')
    },
  }
}

export type RentalActions = ReturnType<typeof createRentalActions>
