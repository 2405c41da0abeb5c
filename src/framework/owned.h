#pragma once
// Owning handles for what the shell receives from GLib, GIO, GTK, WebKit and
// the system: each gives its object back exactly once, on every path out.
//
//   GPtr<T>     a GObject reference (g_object_unref)
//   ErrorPtr    a GError (g_error_free)
//   UriPtr      a GUri (g_uri_unref)
//   CharPtr     a string allocated by GLib (g_free)
//   UniqueFd    a file descriptor (close)
//
// `out_ptr(p)` hands an owning pointer to a function that fills a `T**`, the
// usual way GLib returns errors:
//   ErrorPtr error;
//   UriPtr uri(g_uri_parse(text, flags, out_ptr(error)));
#include <glib-object.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace tillro {

struct GObjectUnref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
  void operator()(GError* e) const {
    if (e) g_error_free(e);
  }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GUriUnref {
  void operator()(GUri* u) const {
    if (u) g_uri_unref(u);
  }
};
using UriPtr = std::unique_ptr<GUri, GUriUnref>;

struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};
using CharPtr = std::unique_ptr<char, GFree>;

// A GError's message, or `fallback` when there is none.
inline std::string message_of(const ErrorPtr& error, std::string_view fallback) {
  return error && error->message ? std::string(error->message) : std::string(fallback);
}

// A GLib-allocated string as text (empty for none), freed here.
inline std::string take_string(char* owned) {
  CharPtr guard(owned);
  return owned ? std::string(owned) : std::string();
}

// The `T**` of a GLib out-parameter; what the callee wrote goes into the
// owning pointer at the end of the full expression.
template <class Ptr>
class OutPtr {
 public:
  explicit OutPtr(Ptr& target) : target_(target) {}
  ~OutPtr() { target_.reset(raw_); }
  OutPtr(const OutPtr&) = delete;
  OutPtr& operator=(const OutPtr&) = delete;
  operator typename Ptr::pointer*() { return &raw_; }  // NOLINT(google-explicit-constructor)

 private:
  Ptr& target_;
  typename Ptr::pointer raw_ = nullptr;
};

template <class Ptr>
OutPtr<Ptr> out_ptr(Ptr& target) {
  return OutPtr<Ptr>(target);
}

// A file descriptor closed when it goes out of scope. `close()` closes it
// earlier and says whether the close succeeded, which matters after writes:
// a deferred write error can first appear there.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

  // Gives the descriptor up without closing it.
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now: 0, or the errno of a failed close. Closing nothing is 0.
  int close() {
    if (fd_ < 0) return 0;
    const int rc = ::close(release());
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

}  // namespace tillro
