// The two queues every outcome and question of the pages goes through: toasts
// and confirmations, oldest first, which NotificationManager draws one at a
// time. The connection slice holds them (pages reach them as
// `comm.postNotificationSuccess(...)` and so on); what they are and how
// items are queued lives here.

export type NotificationType = 'success' | 'warning' | 'error' | 'info'

export interface Notification {
  title: string
  message: string
  type: NotificationType
}

export interface ConfirmNotification {
  type: NotificationType | 'question'
  variant: 'confirm'
  title: string
  message: string
  onConfirm: () => void
  onCancel: () => void
}

export interface NotificationQueues {
  notifications: Notification[]
  confirmNotifications: ConfirmNotification[]
}

/** Each operation appends to the end of its queue and returns nothing. */
export interface NotificationPosting {
  postNotification(type: NotificationType, title: string, message: string): void
  postNotificationSuccess(title: string, message: string): void
  postNotificationWarning(title: string, message: string): void
  postNotificationError(title: string, message: string): void
  postConfirmNotification(
    type: ConfirmNotification['type'],
    title: string,
    message: string,
    onConfirm: () => void,
    onCancel: () => void,
  ): void
}

export function emptyNotificationQueues(): NotificationQueues {
  return { notifications: [], confirmNotifications: [] }
}

/**
 * The posting operations for the queues that `holder` gives. It is asked at
 * every call, so the holder can be the reactive store slice built around
 * these very operations, and each push goes through that slice (and so
 * reaches what draws the queues).
 */
export function notificationPosting(holder: () => NotificationQueues): NotificationPosting {
  const postNotification = (type: NotificationType, title: string, message: string) => {
    holder().notifications.push({ type, title, message })
  }
  return {
    postNotification,
    postNotificationSuccess: (title, message) => postNotification('success', title, message),
    postNotificationWarning: (title, message) => postNotification('warning', title, message),
    postNotificationError: (title, message) => postNotification('error', title, message),
    postConfirmNotification: (type, title, message, onConfirm, onCancel) => {
      holder().confirmNotifications.push({ type, variant: 'confirm', title, message, onConfirm, onCancel })
    },
  }
}
