#pragma once
// Printing a window's web view to a PDF in ~/tillro, silently, through
// WebKit's print operation and GTK's file printer. The GTK and WebKit work
// runs on the main thread; the calling task waits for its end without
// blocking the main loop, so these functions must never run on the main
// thread themselves.
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "documents/documents.h"
#include "framework/json.h"
#include "framework/result.h"

namespace tillro {
class App;
}  // namespace tillro

namespace tillro::documents {

inline constexpr std::chrono::milliseconds kPrintWait{120'000};

// GTK's name of its file printer in the running locale ("Print to File",
// "In Datei drucken", …): the printer is looked up by this name.
std::string file_printer_name();

// Prints `view` (a web view of `app`, checked on the main thread) into the
// file at the absolute `path`. Page size 0 is US Letter, anything else A4;
// orientation 1 is landscape, anything else portrait.
Status print_to_pdf(App& app, WebKitWebView* view, const std::string& path, std::uint32_t page_size,
                    std::uint32_t orientation, std::chrono::milliseconds wait = kPrintWait);

// The command's work: a safe ".pdf" name, a hidden temporary file printed to
// and then moved onto a free name, "preparing" and "done" progress events.
Result<Json> print_document_in(App& app, WebKitWebView* view, const std::string& home, const std::string& file_name,
                               std::uint32_t page_size, std::uint32_t orientation, const ProgressSink& progress,
                               std::chrono::milliseconds wait = kPrintWait);

// The command, for the calling window's web view, on the application's home
// folder and events.
Result<Json> print_document(App& app, WebKitWebView* view, const std::string& file_name, std::uint32_t page_size,
                            std::uint32_t orientation);

}  // namespace tillro::documents
