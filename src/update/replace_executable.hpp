#pragma once

#include <filesystem>
#include <string_view>

namespace tallyforge {

// Puts bytes in the place of the executable file `target`, in this order: write
// ".<name>.new" beside it, remove an earlier ".<name>.old", rename the target to
// ".<name>.old", rename ".new" to the target (undoing the first rename if that fails),
// then remove ".old", or hide it where a running executable's file cannot be removed.
// False when the target was not replaced; it is then as it was.
bool replace_executable(const std::filesystem::path& target, std::string_view bytes);

}  // namespace tallyforge
