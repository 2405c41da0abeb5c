#pragma once
// The documents area's three commands as the dispatcher calls them: the
// arguments are read in their order, then the work runs on the task's thread.
#include "framework/app.h"

namespace tillro::documents {

Result<Json> save_document_command(App& app, const Invocation& inv);
Result<Json> print_document_command(App& app, const Invocation& inv);
Result<Json> download_document_command(App& app, const Invocation& inv);

}  // namespace tillro::documents
