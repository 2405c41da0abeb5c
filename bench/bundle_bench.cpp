// The web-bundle check's local work on a bundle of about 64 MiB: signature,
// manifest, size and digest, then unpacking into staging and the move into
// versions/, against `sha256sum` followed by `unzip -q` of the same file.
// Peak memory (getrusage) is measured in a forked child that runs the check
// once.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "assets/asset_store.h"
#include "assets/update_check.h"
#include "framework/json.h"
#include "ratios.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace tillro;

constexpr const char* kHost = "127.0.0.1:1";
// The manifest carries this URL and the replaced download answers to exactly this string. The 9
// recurs as the manifest's assetGeneration, in reset_store() and in run_once(); change them
// together.
constexpr const char* kBundleUrl = "https://127.0.0.1:1/app-assets/bundles/9.zip";

struct Fixture {
  fs::path dir;
  fs::path zip;
  std::uint64_t zip_size = 0;
  std::vector<std::uint8_t> manifest, signature;
  std::string public_key;  // Base64
  bool ready = false;
  std::string error;
};

// The encoded length from libsodium counts the closing NUL, which is cut off again at the end: a
// 32-byte key needs 45 bytes and leaves 44 characters.
std::string base64(const unsigned char* data, std::size_t len) {
  std::string out(sodium_base64_ENCODED_LEN(len, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), data, len, sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.find('\0'));
  return out;
}

// Text that deflates about as well as a minified script does.
std::string script_text(std::mt19937_64& rng, std::size_t size) {
  static const char* kWords[] = {"const ", "function", "return ", "this.", "=>", "(e)", "{", "}", ";", "if(",
                                 "await ", "props", "store", "ticket", "amount", "customer", ",", ".map(", "null",
                                 "undefined", "new Map()", "JSON.parse(", "0x", "1e3", "'KES '", "\n"};
  std::string out;
  out.reserve(size);
  while (out.size() < size) {
    out += kWords[rng() % std::size(kWords)];
    if (rng() % 7 == 0) out += std::to_string(rng() % 100000);
  }
  // The last word or number may run past the end, so the text is cut to exactly the size asked
  // for.
  out.resize(size);
  return out;
}

fs::path& fixture_dir() {
  static fs::path dir;
  return dir;
}

// A bundle of about 62 MiB: index.html, 40 MiB of script text (deflated)
// and 52 MiB of already-compressed media (stored).
Fixture make_fixture() {
  Fixture f;
  if (sodium_init() < 0) {
    f.error = "sodium_init failed";
    return f;
  }
  f.dir = fs::temp_directory_path() / ("tillro-bundle-bench-" + std::to_string(::getpid()));
  fs::remove_all(f.dir);
  fs::create_directories(f.dir);
  fixture_dir() = f.dir;
  f.zip = f.dir / "bundle.zip";

  int zerr = 0;
  zip_t* za = zip_open(f.zip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
  if (!za) {
    f.error = "cannot create the bundle";
    return f;
  }
  // The fixed seed gives the same entries on each run, so timings of different runs are about the
  // same data.
  std::mt19937_64 rng(42);
  std::vector<std::string> keep;  // libzip reads the buffers at close
  // There are 1 + 40 + 52 = 93 entries, so the vector stays within its reserve and does not move
  // the strings while libzip holds pointers to their data. Raise the reserve when adding more than
  // seven entries.
  keep.reserve(100);
  auto add = [&](const std::string& name, std::string data, bool store) {
    keep.push_back(std::move(data));
    // The final 0 tells libzip not to free the buffer, which still belongs to `keep`.
    zip_source_t* src = zip_source_buffer(za, keep.back().data(), keep.back().size(), 0);
    zip_int64_t idx = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 6);
  };
  add("index.html", "<!doctype html><html><head><script src=\"/assets/app.js\"></script></head><body></body></html>",
      false);
  for (int i = 0; i < 40; ++i) add("assets/chunk-" + std::to_string(i) + ".js", script_text(rng, 1 << 20), false);
  for (int i = 0; i < 52; ++i) {
    std::string media(1 << 20, '\0');
    // Random 64-bit values stand in for compressed media: deflate could not shrink them, and 1 MiB
    // divides evenly by 8, so the loop fills the whole buffer.
    for (std::size_t j = 0; j + 8 <= media.size(); j += 8) {
      std::uint64_t v = rng();
      std::memcpy(media.data() + j, &v, 8);
    }
    add("brand/photo-" + std::to_string(i) + ".jpg", std::move(media), true);
  }
  // zip_close() is where libzip reads the sources, compresses and writes. On failure the archive
  // stays open, so its error text is copied first and zip_discard() then releases it.
  if (zip_close(za) != 0) {
    f.error = std::string("cannot write the bundle: ") + zip_strerror(za);
    zip_discard(za);
    return f;
  }
  // The raw entries, about 92 MiB, can go only after zip_close() has read them.
  keep.clear();
  keep.shrink_to_fit();
  f.zip_size = fs::file_size(f.zip);
  if (f.zip_size > assets::kBundleLimit) {
    f.error = "the bundle is larger than the download limit";
    return f;
  }

  // The digest for the manifest comes from sha256sum, not from the code
  // under test.
  std::string digest;
  if (FILE* p = popen(("sha256sum '" + f.zip.string() + "'").c_str(), "r")) {
    char buf[65] = {0};
    // sha256sum prints the digest first, as 64 hex characters, and the file name after it. A
    // shorter answer leaves `digest` empty, which the length check below turns into an error.
    if (std::fread(buf, 1, 64, p) == 64) digest.assign(buf, 64);
    pclose(p);
  }
  if (digest.size() != 64) {
    f.error = "sha256sum failed";
    return f;
  }

  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  // The key pair is made anew for each process. The public half goes into the check's source
  // settings, and the secret half is not kept beyond this function.
  crypto_sign_keypair(pk, sk);
  f.public_key = base64(pk, sizeof pk);
  const std::string manifest = Json{{"assetGeneration", 9}, {"label", "Bench"}, {"shellApi", 1},
                                    {"url", kBundleUrl},     {"sha256", digest}, {"size", f.zip_size}}
                                   .dump();
  // The signature covers these exact bytes, and the same vector is later served as the manifest.
  // Writing the JSON out a second time for either use could break the match.
  f.manifest.assign(manifest.begin(), manifest.end());
  f.signature.resize(crypto_sign_BYTES);
  crypto_sign_detached(f.signature.data(), nullptr, f.manifest.data(), f.manifest.size(), sk);
  f.ready = true;
  return f;
}

// Built on the first call and shared by all benchmarks here, so the cost of making the bundle
// falls outside their timed loops. A failed fixture is kept too, and is not tried again.
Fixture& fixture() {
  static Fixture f = make_fixture();
  return f;
}

std::vector<std::uint8_t> read_whole(const fs::path& path) {
  // Sized once from the file length, so the buffer does not grow by reallocation, which would add
  // to the peak memory measured below.
  std::vector<std::uint8_t> bytes(fs::file_size(path));
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// The check's dependencies with the network replaced by the fixture: the
// bundle is read from disk into memory, as a download would leave it.
assets::CheckDeps offline_deps(const Fixture& f) {
  assets::CheckDeps deps;
  deps.source = {kHost, f.public_key, ""};
  // The lambda holds a reference to the fixture, so `f` must outlive the returned deps; the static
  // in fixture() does. The size argument is ignored, and a URL other than these three gives an
  // error.
  deps.get = [&f](const std::string& url, std::uint64_t) -> Result<std::vector<std::uint8_t>> {
    if (url.ends_with("/manifest.json")) return f.manifest;
    if (url.ends_with("/manifest.json.sig")) return f.signature;
    if (url == kBundleUrl) return read_whole(f.zip);
    return err("request failed for " + url + ": unknown");
  };
  return deps;
}

// Takes generation 9 out of the store again, so that each timed check starts from the same state
// and has to unpack the bundle anew. Paths that do not exist are no error to these calls.
void reset_store(const assets::AssetStore& store) {
  fs::remove(store.next_path());
  fs::remove_all(store.versions_dir() / "9");
  fs::remove_all(store.staging_dir() / "9");
}

// Returns an empty string on success and the reason otherwise. A check that ends without an error
// but leaves a generation other than 9 pending, or none, counts as a failure.
std::string run_once(const fs::path& data_dir) {
  const Fixture& f = fixture();
  auto store = assets::AssetStore::init(data_dir);
  if (!store) return store.error();
  auto result = assets::check_for_update(**store, true, offline_deps(f));
  if (!result) return result.error();
  if (result->pending_generation != std::optional<std::uint64_t>(9)) return "not staged: " + result->message;
  return {};
}

void BM_BundleVerifyUnpack(benchmark::State& state) {
  const Fixture& f = fixture();
  if (!f.ready) return state.SkipWithError(f.error.c_str());
  auto store = assets::AssetStore::init(f.dir / "data");
  if (!store) return state.SkipWithError(store.error().c_str());
  const auto deps = offline_deps(f);
  for (auto _ : state) {
    state.PauseTiming();
    reset_store(**store);
    state.ResumeTiming();
    auto result = assets::check_for_update(**store, true, deps);
    // A check that succeeds without staging anything would give a meaningless short time, so it is
    // reported as an error as well. The loop must be left after SkipWithError().
    if (!result || !result->pending_generation) {
      state.SkipWithError(result ? result->message.c_str() : result.error().c_str());
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.zip_size));
}
// Iterations(3) and UseRealTime() become part of the reported name,
// "BM_BundleVerifyUnpack/iterations:3/real_time". The ratio registered below has to spell it the
// same way.
BENCHMARK(BM_BundleVerifyUnpack)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs a program with its output discarded and waits for it.
bool run_program(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // posix_spawnp() looks the program up in PATH and returns the error number directly. A child
  // killed by a signal or ending with a non-zero status also gives false.
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_Sha256sumThenUnzip(benchmark::State& state) {
  const Fixture& f = fixture();
  if (!f.ready) return state.SkipWithError(f.error.c_str());
  const fs::path out = f.dir / "unzipped";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    state.ResumeTiming();
    // The two programs run one after the other, and the time includes starting them. unzip gets -o
    // so that it does not stop to ask about existing files.
    if (!run_program({"sha256sum", f.zip.string()}) ||
        !run_program({"unzip", "-q", "-o", f.zip.string(), "-d", out.string()})) {
      state.SkipWithError("sha256sum or unzip failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.zip_size));
}
// Wall-clock time is needed here: the work happens in child processes, whose CPU time does not
// count as this process's own.
BENCHMARK(BM_Sha256sumThenUnzip)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// On Linux ru_maxrss is in KiB. It is a high-water mark, not the current size, so it does not fall
// when memory is freed.
long max_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Peak memory of one check, in a forked child. A forked child inherits the
// parent's high-water mark, so the child first resets it to its current
// resident size (/proc/self/clear_refs); getrusage then reports the child's
// own peak. The child sends its resident size before and its peak after the
// check through a pipe.
void BM_BundlePeakMemory(benchmark::State& state) {
  // The fixture is made before the fork, so the child finds it ready and its cost stays out of the
  // child's growth.
  const Fixture& f = fixture();
  if (!f.ready) return state.SkipWithError(f.error.c_str());
  double start_mib = 0, peak_mib = 0;
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) return state.SkipWithError("pipe failed");
    const fs::path data = f.dir / "child-data";
    fs::remove_all(data);
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      if (FILE* c = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", c);
        std::fclose(c);
      }
      // Slots: peak before the check, peak after it, and 0 for success or 1 for failure. The first
      // must be read after the reset above and before run_once().
      long report[3] = {max_rss_kib(), 0, 0};
      std::string failure = run_once(data);
      report[1] = max_rss_kib();
      report[2] = failure.empty() ? 0 : 1;
      // _exit() skips static destructors and does not flush stdio buffers copied from the parent,
      // whose text would otherwise be printed twice.
      if (write(fds[1], report, sizeof report) != sizeof report) _exit(2);
      _exit(failure.empty() ? 0 : 1);
    }
    // The parent must drop its write end before reading: otherwise a child that dies without
    // reporting would leave read() waiting for an end of file that cannot come.
    close(fds[1]);
    // The third slot starts as failed and changes only if a report arrives. The report is far
    // smaller than PIPE_BUF, so it is written in one piece and one read() suffices.
    long report[3] = {0, 0, 1};
    const bool got = read(fds[0], report, sizeof report) == sizeof report;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!got || report[2] != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return state.SkipWithError("the check failed in the child");
    start_mib = report[0] / 1024.0;
    peak_mib = report[1] / 1024.0;
  }
  const double bundle_mib = static_cast<double>(f.zip_size) / (1 << 20);
  // Growth leaves out what the process already held: from 100 MiB before to 220 MiB at the peak is
  // 120 MiB, or 2.00x for a 60 MiB bundle.
  const double growth_mib = peak_mib - start_mib;
  state.counters["bundle_MiB"] = bundle_mib;
  state.counters["peak_MiB"] = peak_mib;
  state.counters["growth_MiB"] = growth_mib;
  char line[400];
  std::snprintf(line, sizeof line,
                "bundle check peak memory: %.1f MiB above the %.1f MiB resident before it = %.2fx the %.1f MiB "
                "bundle (target under 3x); process peak %.1f MiB",
                growth_mib, start_mib, growth_mib / bundle_mib, bundle_mib, peak_mib);
  bench::add_note(line);
}
// With a fixed iteration count the library has no need to call the function again to find one, so
// the note is added once per repetition.
BENCHMARK(BM_BundlePeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

const bool kRatios = bench::add_ratio("bundle verify+unpack / sha256sum + unzip -q", "BM_BundleVerifyUnpack/iterations:3/real_time",
                                      "BM_Sha256sumThenUnzip/iterations:3/real_time", "within 1.5x");

struct Cleanup {
  ~Cleanup() {
    std::error_code ec;
    if (!fixture_dir().empty()) fs::remove_all(fixture_dir(), ec);
  }
} kCleanup;

}  // namespace
