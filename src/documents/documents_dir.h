#pragma once
#include <string>

#include "framework/result.h"

namespace tillro {
class App;
}  // namespace tillro

namespace tillro::documents {

struct DestinationDir {
  std::string path;     // the home folder joined with "tillro"
  std::string display;  // "~/tillro"
  std::string platform; // "desktop"
};

// The documents folder under the given home folder.
Result<DestinationDir> destination_dir_in(const std::string& home);
Result<DestinationDir> destination_dir(const App& app);

// Creates the documents folder with its missing ancestors; a failure is only
// logged, since it must never stop start-up.
void ensure_documents_dir(const App& app);

// Creates a folder with its missing ancestors; the error names the folder.
Status create_folder(const std::string& path);

}  // namespace tillro::documents
