#pragma once
// Windows' hidden and system attributes, set by a test. The Windows headers
// stay in their own source, out of the tests that use the editor's key names.

#include <string>

namespace pled::test {

// Adds the attribute to the file's; false when the system refused.
bool make_hidden(const std::string& path);
bool make_system_file(const std::string& path);

}  // namespace pled::test
