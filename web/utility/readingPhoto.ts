// The meter photo of the reading form: the camera, facing front or back,
// the photo taken and kept as a preview, and its upload, which makes it the
// photo of the reading being edited.
import type { CrudEditorState, CrudNotifier } from '../foundation/editor/index'
import { uploadImage } from '../foundation/format/media'
import type { UtilityReading } from './records'
import { dataUrlBytes } from './meterPhoto'

/** The upload prefix of meter photos. */
export const READING_PHOTO_PREFIX = 'reading'

/** A camera choice: the front camera, or exactly the back one. */
export type VideoConstraints = { facingMode: 'user' } | { facingMode: { exact: 'environment' } }

export interface ReadingPhotoState {
  /** A meter photo taken but not uploaded yet: a data address of a WebP image. */
  readingPhotoPreview: string
  isUploadingReadingPhoto: boolean
  cameraActive: boolean
  videoConstraints: VideoConstraints | null
}

export function newReadingPhotoState(): ReadingPhotoState {
  return { readingPhotoPreview: '', isUploadingReadingPhoto: false, cameraActive: false, videoConstraints: null }
}

/** Uploads a WebP image of a business and gives its stored path. */
export type ImageUpload = (businessId: number, prefix: string, image: Uint8Array) => Promise<string>

export interface ReadingPhotoStore extends ReadingPhotoState {
  utilityReadingEditor: CrudEditorState<UtilityReading>
}

/** `env.upload` is read when a photo is uploaded; without one the foundation's upload serves. */
export function createReadingPhotoActions(store: ReadingPhotoStore, notifier: () => Pick<CrudNotifier, 'postNotificationSuccess' | 'postNotificationError'>, env: { upload?: ImageUpload }) {
  return {
    /** Keeps a photo just taken and closes the camera. */
    setReadingPhotoPreview(dataUrl: string): void {
      store.readingPhotoPreview = dataUrl
      store.cameraActive = false
      store.videoConstraints = null
    },

    clearReadingPhotoPreview(): void {
      store.readingPhotoPreview = ''
    },

    /** Opens the camera facing the given way (the back camera unless "user"), or closes it. */
    toggleReadingCamera(facing: 'user' | 'environment' = 'environment'): void {
      if (store.cameraActive) {
        store.cameraActive = false
        store.videoConstraints = null
        return
      }
      store.cameraActive = true
      store.videoConstraints = facing === 'user' ? { facingMode: 'user' } : { facingMode: { exact: 'environment' } }
    },

    /** Uploads the preview of the meter photo; on success it becomes the reading's photo. */
    async UPLOAD_READING_PHOTO(businessId: number): Promise<void> {
      const preview = store.readingPhotoPreview
      if (preview === '' || store.isUploadingReadingPhoto) return
      store.isUploadingReadingPhoto = true
      const upload: ImageUpload = env.upload ?? ((id, prefix, image) => uploadImage({ businessId: id, prefix, image }))
      try {
        const path = await upload(businessId, READING_PHOTO_PREFIX, dataUrlBytes(preview))
        const item = store.utilityReadingEditor.editingItem
        if (item) item.photo = path
        if (store.readingPhotoPreview === preview) store.readingPhotoPreview = ''
        notifier().postNotificationSuccess('Upload Photo', 'Photo uploaded successfully')
      } catch {
        notifier().postNotificationError('Upload Photo', 'Photo upload failed. Please try again.')
      } finally {
        store.isUploadingReadingPhoto = false
      }
    },
  }
}
