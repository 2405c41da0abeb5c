/*
 * Turns the web client's loosely typed arguments into the typed calls of the documents area. Each
 * handler stops at the first argument that is missing or of the wrong kind and returns that error,
 * so no work starts on a partly read request.
 */
#include "documents/document_commands.h"

#include "documents/documents.h"
#include "documents/print_pdf.h"
#include "lib/args.h"

namespace tillro::documents {

Result<Json> save_document_command(App& app, const Invocation& inv) {
  auto file_name = args::required_string(inv.args, inv.cmd, "fileName");
  if (!file_name) return err(file_name.error());
  auto data = args::required_bytes(inv.args, inv.cmd, "data");
  if (!data) return err(data.error());
  // The MIME type is accepted but not used.
  auto mime = args::optional_string(inv.args, inv.cmd, "mimeType");
  // A value of the wrong type still fails the command, even though a valid one has no effect.
  if (!mime) return err(mime.error());
  return save_document(app, *file_name, *data);
}

Result<Json> print_document_command(App& app, const Invocation& inv) {
  auto file_name = args::required_string(inv.args, inv.cmd, "fileName");
  if (!file_name) return err(file_name.error());
  auto page_size = args::required_u32(inv.args, inv.cmd, "pageSize");
  if (!page_size) return err(page_size.error());
  auto orientation = args::required_u32(inv.args, inv.cmd, "pageOrientation");
  if (!orientation) return err(orientation.error());
  return print_document(app, inv.webview, *file_name, *page_size, *orientation);
}

Result<Json> download_document_command(App& app, const Invocation& inv) {
  auto url = args::required_string(inv.args, inv.cmd, "url");
  if (!url) return err(url.error());
  auto file_name = args::optional_string(inv.args, inv.cmd, "fileName");
  // Success may still hold no name; download_document then takes one from the URL.
  if (!file_name) return err(file_name.error());
  return download_document(app, *url, *file_name);
}

}  // namespace tillro::documents
