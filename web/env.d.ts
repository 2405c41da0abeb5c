/// <reference types="vite/client" />
declare module '*.vue' {
  import type { DefineComponent } from 'vue'
  const component: DefineComponent<object, object, unknown>
  export default component
}

/** Version of the web client, compiled in by the build. */
declare const __WEB_VERSION__: string
/** Build time of the web client (ISO 8601, UTC, milliseconds), compiled in by the build. */
declare const __BUILD_TIME__: string
