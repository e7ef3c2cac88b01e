#pragma once
// Writing a whole file so that a failure never destroys the previous one:
// the bytes go to a new file in the same folder, are flushed to disk, and
// only then is that file renamed over the target.
#include <filesystem>
#include <optional>
#include <string>

#include "util/FileRead.h"

namespace rivo::util {

// Returns the message to show when the file could not be written; the
// target is then exactly as it was before.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& target, const std::string& bytes);

}  // namespace rivo::util
