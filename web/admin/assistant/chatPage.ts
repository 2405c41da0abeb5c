// The chat page's own state and actions: the chosen business and open
// conversation, the new-conversation mode and its detection, the text box,
// and the photos being prepared, uploaded and sent. The store, the photo
// upload and the preview addresses come in, so tests drive it alone.
import { computed, reactive, watch } from 'vue'
import type { ChatSession } from './records'
import { conversationsOf } from './chatView'

export interface ChatStore {
  mcpChatSessions: Map<number, ChatSession>
  submittingCreateChatSession: boolean
  API_CREATE_CHAT_SESSION(businessId: number, text: string, images: readonly string[]): Promise<boolean>
  API_REPLY_CHAT_MESSAGE(session: number, text: string, images: readonly string[]): Promise<boolean>
}

export interface PendingPhoto {
  key: number
  preview: string
  uploading: boolean
  path: string
}

export interface ChatDeps {
  /** The integration store; null when the company has none. */
  store: () => ChatStore | null
  upload(file: File, businessId: number): Promise<string>
  previewOf(file: File): string
  release(preview: string): void
  uploadFailed(): void
}

export function createChatPage(deps: ChatDeps) {
  const state = reactive({
    business: 0,
    openId: 0,
    newMode: false,
    text: '',
    photos: [] as PendingPhoto[],
    /** Previews sent from this page, by conversation. */
    sentPreviews: new Map<number, string[]>(),
    /** Previews of the conversation being created, until it shows up. */
    keptPreviews: [] as string[],
    notedCount: -1,
    /** The narrow layout's view. */
    view: 'list' as 'list' | 'conversation',
  })
  let nextKey = 1

  const conversations = computed(() => {
    const store = deps.store()
    return store ? conversationsOf(store.mcpChatSessions.values(), state.business) : []
  })
  const open = computed(() => deps.store()?.mcpChatSessions.get(state.openId) ?? null)
  const uploading = computed(() => state.photos.some((p) => p.uploading))
  const canSend = computed(() => {
    const store = deps.store()
    if (!store || state.text.trim() === '' || uploading.value || store.submittingCreateChatSession) return false
    return state.newMode ? state.business !== 0 : open.value !== null && !open.value.processing
  })

  function dropPhotos(): void {
    for (const p of state.photos) if (p.uploading) deps.release(p.preview)
    state.photos = []
  }

  // A new conversation is recognised when the business's list grows past the count noted at sending.
  watch(
    () => conversations.value.length,
    (n) => {
      if (state.newMode && state.notedCount >= 0 && n > state.notedCount) {
        state.newMode = false
        state.notedCount = -1
        const newest = conversations.value[0]
        if (newest) {
          state.openId = newest.id
          state.sentPreviews.set(newest.id, state.keptPreviews)
          state.keptPreviews = []
          state.view = 'conversation'
        }
      }
    },
  )
  // Whenever conversations exist and none is open, the newest opens.
  watch(
    () => [conversations.value[0]?.id ?? 0, state.openId, state.newMode] as const,
    ([newest, openId, newMode]) => {
      if (!newMode && newest !== 0 && (openId === 0 || !conversations.value.some((s) => s.id === openId))) state.openId = newest
    },
    { immediate: true },
  )

  return {
    state,
    conversations,
    open,
    uploading,
    canSend,

    choose(business: number): void {
      if (business === state.business) return
      state.business = business
      state.openId = 0
      state.newMode = false
      state.notedCount = -1
      dropPhotos()
      state.openId = conversations.value[0]?.id ?? 0
    },

    openConversation(id: number): void {
      state.openId = id
      state.newMode = false
      state.view = 'conversation'
    },

    newChat(): boolean {
      if (deps.store()?.submittingCreateChatSession) return false
      state.newMode = true
      state.openId = 0
      state.text = ''
      state.view = 'conversation'
      return true
    },

    back(): void {
      state.view = 'list'
    },

    async addFiles(files: Iterable<File>): Promise<void> {
      const business = state.business
      const jobs: Promise<void>[] = []
      for (const file of files) {
        if (!file.type.startsWith('image/')) continue
        const photo: PendingPhoto = { key: nextKey++, preview: deps.previewOf(file), uploading: true, path: '' }
        state.photos.push(photo)
        const held = () => state.photos.find((p) => p.key === photo.key)
        jobs.push(
          deps.upload(file, business).then(
            (path) => {
              const p = held()
              if (!p) return
              p.path = path
              p.uploading = false
            },
            () => {
              const p = held()
              if (p) {
                state.photos = state.photos.filter((x) => x.key !== p.key)
                deps.release(p.preview)
              }
              deps.uploadFailed()
            },
          ),
        )
      }
      await Promise.all(jobs)
    },

    removePhoto(key: number): void {
      const p = state.photos.find((x) => x.key === key)
      if (!p) return
      state.photos = state.photos.filter((x) => x.key !== key)
      if (p.uploading || p.path === '') deps.release(p.preview)
    },

    /** Sends the text and the uploaded photos; a failure puts the text back when the box is still empty, and keeps the photos. */
    async send(): Promise<boolean> {
      const store = deps.store()
      if (!store || !canSend.value) return false
      const text = state.text.trim()
      const photos = state.photos
      const paths = photos.map((p) => p.path)
      const previews = photos.map((p) => p.preview)
      state.text = ''
      state.photos = []
      let ok: boolean
      if (state.newMode) {
        state.keptPreviews = previews
        state.notedCount = conversations.value.length
        ok = await store.API_CREATE_CHAT_SESSION(state.business, text, paths)
      } else {
        const id = state.openId
        if (previews.length > 0) state.sentPreviews.set(id, previews)
        else state.sentPreviews.delete(id)
        ok = await store.API_REPLY_CHAT_MESSAGE(id, text, paths)
      }
      if (!ok) {
        if (state.text === '') state.text = text
        if (state.photos.length === 0) state.photos = photos
        state.notedCount = -1
      }
      return ok
    },
  }
}

export type ChatPage = ReturnType<typeof createChatPage>
