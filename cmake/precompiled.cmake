# Precompiled headers: the system headers nearly every C++ file of a target
# parses (the standard library, GLib/GTK/WebKitGTK, nlohmann/json), parsed
# once per target. Measured on the shell's files: 13% (asset_store.cpp) to 30%
# (app.cpp) less compile time each; most of the rest is code generation. The
# code is compiled from the same sources with the same flags either way. Off
# until a whole build with warnings as errors has passed with it on.
option(TILLRO_PCH "Precompile the common system headers of each C++ target" OFF)

set(TILLRO_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cstdint> <cstdlib> <cstring> <filesystem>
  <functional> <map> <memory> <mutex> <optional> <set> <span> <string>
  <string_view> <thread> <utility> <vector>
  <glib.h> <gio/gio.h> <gtk/gtk.h> <webkit2/webkit2.h> <libsoup/soup.h> <sodium.h>
  <nlohmann/json.hpp>)

# tillro_precompile(TARGET [HEADER...]): the common headers and these extra
# ones (for targets of C++ files only).
function(tillro_precompile target)
  if(TILLRO_PCH)
    target_precompile_headers(${target} PRIVATE ${TILLRO_PCH_HEADERS} ${ARGN})
  endif()
endfunction()
