// A point-of-sale store on a recording connection and a fake environment:
// requests are kept (as JSON and as sent) for the test to answer, toasts and
// queued print jobs are recorded, and receipts printed are collected.
import { SFSObject, parseJsonToSfs, sfsToJsonText } from '../../foundation/sfs/index'
import { MessageCode } from '../../foundation/messageCodes'
import { createBusinessRegistry } from '../../foundation/business/registry'
import { ModuleType, StoreOp, type OnFailed, type OnSuccess } from '../../foundation/business/types'
import { memoryStorage } from '../../foundation/boot/storage'
import { DeviceType } from '../../foundation/device/deviceType'
import type { PageOrientation, PageSize } from '../../foundation/print/printerState'
import { createPosBusiness, type PosBusiness, type PosEnvironment } from '../../pos/core/posStore'
import type { ReceiptPrintHost } from '../../pos/core/receipts/receiptPrint'

export interface SentRequest {
  code: number
  json: Record<string, unknown>
  message: SFSObject
  onSuccess?: OnSuccess
  onFailed?: OnFailed
}

export interface PosFixtureOptions {
  /** When false, every request fails to leave (GLOBAL_REQUEST returns 0). */
  connected?: boolean
  deviceType?: DeviceType
  now?: Date
  stored?: Record<string, string>
  businessId?: number
  /** Print receipts through the real path with this host instead of collecting them. */
  receiptHost?: Partial<ReceiptPrintHost>
}

export function posFixture(options: PosFixtureOptions = {}) {
  const connected = options.connected ?? true
  const now = options.now ?? new Date(2026, 0, 15, 12, 0)
  const id = options.businessId ?? 2
  const sent: SentRequest[] = []
  const toasts: string[] = []
  const printed: { name: string; filename: string; pageSize: PageSize; orientation: PageOrientation; data: unknown }[] = []
  const storage = memoryStorage(options.stored)
  const ctx = {
    now: () => now.getTime(),
    sendMessageRequest(code: number, message: SFSObject, onSuccess?: OnSuccess, onFailed?: OnFailed) {
      if (!connected) return 0
      sent.push({ code, json: JSON.parse(sfsToJsonText(message)) as Record<string, unknown>, message, onSuccess, onFailed })
      return sent.length
    },
  }
  const env: PosEnvironment = {
    notifier: () => ({
      postNotificationSuccess: (title, message) => void toasts.push(`success:${title}:${message}`),
      postNotificationError: (title, message) => void toasts.push(`error:${title}:${message}`),
      postConfirmNotification: (_type, title, _message, onConfirm) => {
        toasts.push(`confirm:${title}`)
        onConfirm()
      },
    }),
    storage: () => storage,
    deviceType: () => options.deviceType ?? DeviceType.DEVICE_WEB,
    now: () => now,
    printDocument: (name, filename, pageSize, orientation, data) => void printed.push({ name, filename, pageSize, orientation, data }),
    receiptHost: () => ({
      document: null,
      announceActivity: () => {},
      sendToPrinter: async () => {},
      setTimeout: () => 0,
      ...options.receiptHost,
    }),
  }
  const registry = createBusinessRegistry(ctx)
  const created = createPosBusiness(ctx, env)
  Object.assign(created.model, { id, type: ModuleType.SUITE_USER_POS })
  registry.register(id, created)
  const store = registry.getBusiness(id) as PosBusiness

  const receipts: unknown[] = []
  if (!options.receiptHost) {
    store.processReceiptPrint = async (r: unknown) => {
      receipts.push(r)
    }
  }

  /** Applies sync updates to the store as the service pushes them. */
  const push = (...updates: { k: string; o?: number; p: unknown }[]) =>
    registry.processMessage(
      MessageCode.MESSAGE_STORE_SYNC,
      id,
      parseJsonToSfs(JSON.stringify({ b: id, updates: updates.map((u) => ({ b: id, o: StoreOp.STORE_UPSERT, ...u })) })),
    )

  /** Answers a request (the last one unless an index is given) with a reply object. */
  const reply = (fields: Record<string, unknown> = {}, index = sent.length - 1) => sent[index].onSuccess?.(parseJsonToSfs(JSON.stringify(fields)))
  /** Fails a request with the service's text. */
  const fail = (text: string, index = sent.length - 1) => sent[index].onFailed?.(text)

  return { store, sent, toasts, printed, storage, receipts, push, reply, fail, registry, env }
}
