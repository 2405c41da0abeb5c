// The scheme server answering the application script: from the baseline
// (decompressed anew each time) and from a bundle on disk, against plain
// brotli decompression of the same stream.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <filesystem>
#include <fstream>

#include "assets/asset_store.h"
#include "assets/scheme_server.h"
#include "framework/embedded.h"
#include "ratios.h"

namespace {

namespace fs = std::filesystem;
using namespace tillro;

// Finds the script by prefix and suffix, so the part of its name in between may change. Returns
// the first match, or an empty string when there is none.
std::string app_script_key() {
  for (auto key : baseline_files().keys())
    if (key.starts_with("/assets/app-") && key.ends_with(".js")) return std::string(key);
  return {};
}

void BM_BrotliDecompress(benchmark::State& state) {
  const auto& files = baseline_files();
  std::string key = app_script_key();
  auto stream = files.stream_bytes(key);
  // The unpacked size is looked up beforehand, so the output buffer is allocated once and the loop
  // times decompression alone.
  std::size_t size = files.get(key)->size();
  std::string out(size, '\0');
  for (auto _ : state) {
    // Brotli reads this as the buffer's capacity and overwrites it with the decoded length, so it
    // is set again for each call.
    std::size_t decoded = out.size();
    BrotliDecoderDecompress(stream.size(), stream.data(), &decoded, reinterpret_cast<std::uint8_t*>(out.data()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_BrotliDecompress);

void BM_SchemeFromBaseline(benchmark::State& state) {
  SchemeRequest request{"GET", "tillro://localhost" + app_script_key(), app_script_key()};
  for (auto _ : state) {
    // A null store leaves the baseline files as the source of the answer.
    auto response = assets::protocol(nullptr, baseline_files(), request);
    benchmark::DoNotOptimize(response.body.data());
  }
}
BENCHMARK(BM_SchemeFromBaseline);

void BM_SchemeFromBundle(benchmark::State& state) {
  fs::path root = fs::temp_directory_path() / ("tillro-bench-" + std::to_string(::getpid()));
  fs::remove_all(root);
  auto store = assets::AssetStore::init(root);
  if (!store) {
    state.SkipWithError(store.error().c_str());
    return;
  }
  std::string key = app_script_key();
  fs::path bundle = (*store)->versions_dir() / "2";
  fs::create_directories(bundle / "assets");
  std::ofstream(bundle / "index.html") << *baseline_files().get("/index.html");
  // substr(1) drops the leading slash; joined as it stands, the key would be an absolute path and
  // replace `bundle`. The temporary stream closes at the end of the statement, so the file is
  // complete before the loop reads it.
  std::ofstream(bundle / key.substr(1), std::ios::binary) << *baseline_files().get(key);
  assets::ActiveAsset active;
  active.generation = 2;
  active.label = "bench";
  // Names the folder filled above, relative to the store's root; the generation and the folder
  // name must agree.
  active.dir = "versions/2";
  active.shell_version = "1.0.4";
  (*store)->set_active(active);
  SchemeRequest request{"GET", "tillro://localhost" + key, key};
  for (auto _ : state) {
    auto response = assets::protocol(store->get(), baseline_files(), request);
    benchmark::DoNotOptimize(response.body.data());
  }
  fs::remove_all(root);
}
BENCHMARK(BM_SchemeFromBundle);

// add_ratio() returns true, so && goes on to register the second pair. These benchmarks set no
// options, so their names carry no suffix.
const bool kRatios = bench::add_ratio("scheme from baseline / brotli alone", "BM_SchemeFromBaseline",
                                      "BM_BrotliDecompress", "within 1.3x") &&
                     bench::add_ratio("scheme from bundle / brotli alone", "BM_SchemeFromBundle",
                                      "BM_BrotliDecompress");

}  // namespace
