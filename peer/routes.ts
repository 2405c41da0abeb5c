// The HTTPS routes of the stand-in: the feeds and uploads register here, and
// the server answers each request through the longest matching prefix.
import type { IncomingMessage, ServerResponse } from 'node:http'

export type RouteHandler = (req: IncomingMessage, res: ServerResponse, path: string) => void | Promise<void>

interface Route {
  method: string
  prefix: string
  handler: RouteHandler
}

export class RouteRegistry {
  private readonly routes: Route[] = []

  /** Routes a method and path prefix (e.g. "GET", "/app-assets/"); the longest matching prefix wins. */
  add(method: string, prefix: string, handler: RouteHandler): void {
    this.routes.push({ method: method.toUpperCase(), prefix, handler })
    this.routes.sort((a, b) => b.prefix.length - a.prefix.length)
  }

  find(method: string, path: string): Route | undefined {
    return this.routes.find((r) => (r.method === method || r.method === '*') && path.startsWith(r.prefix))
  }
}
