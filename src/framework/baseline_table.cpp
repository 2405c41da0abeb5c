// The table generated from the web build; see tools/embed-web.mjs.
#include <cstddef>
#include <span>
#include <string_view>

#include "build_config.h"
#include "framework/embedded.h"

// The array's length is not known here, so the span below takes it from kBlobSize.
extern "C" const unsigned char tillro_baseline_blob[];

namespace tillro {
namespace {
using namespace std::literals;
#include "baseline_table.inc"
}  // namespace

const EmbeddedFiles& baseline_files() {
  // Built once, on the first call, and shared by every caller. The spans only point at static
  // arrays, so no file data is copied here.
  static const EmbeddedFiles files(
      EmbeddedTable{
          .entries = kEntries,
          .streams = kStreams,
          .blob = std::span<const unsigned char>(tillro_baseline_blob, kBlobSize),
          .global_hashes = std::span<const std::string_view>(kGlobalHashes, kGlobalHashCount),
          .html_hashes = std::span<const EmbeddedHtmlHashes>(kHtmlHashes, kHtmlHashCount),
      },
      build::kConfigPolicy);
  return files;
}

}  // namespace tillro
