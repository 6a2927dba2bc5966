#pragma once
// What the tests of saving share: the names in the test folder, and the
// editor's write of an item's lines under a name.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/driver.h"
#include "text/save.h"

namespace pled::test {

inline std::filesystem::path in_folder(const std::string& name) { return std::filesystem::path(test_folder()) / name; }

inline MessageId save_item(EditorDriver& ed, const std::string& name) {
    return write_file(name.c_str(), ed.item()->topLine, ed.item()->bottomLine);
}

// The names in the test folder, so that a left-over temporary file shows.
// The reference folder (HOME is the test folder) holds the recovery files
// of the editing, not a save's.
inline std::vector<std::string> folder_names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(test_folder())) {
        if (entry.path().filename() != "PLED-Ref") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace pled::test
