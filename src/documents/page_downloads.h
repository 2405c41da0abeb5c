#pragma once
// Downloads the app's pages start (a link with `download`, a blob: or data:
// document asked for in a new window) are stored like every other document:
// in ~/tillro under a safe, free name, written to the hidden ".part" sibling
// and moved into place without replacing anything, at most 200 MiB, nothing
// left after a failure, with "downloading" and "done" progress events. A
// download that no page of the app started is cancelled.
#include <cstdint>

#include "documents/documents.h"

namespace tillro {
class App;
}  // namespace tillro

namespace tillro::documents {

void install_page_downloads(App& app, std::uint64_t limit = kDocumentSizeLimit);

}  // namespace tillro::documents
