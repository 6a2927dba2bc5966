#include "profile/help_files.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>

#include "core/helpers.h"
#include "platform/files.h"

namespace pled {
namespace {

MessageId add_entry(char letter, const char* path) {
    HelpFileEntry* entry = nullptr;
    if (allocate_zeroed(&entry)) return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    if (copy_text(path, &entry->path)) {
        release(entry);
        return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    }
    entry->letter = letter;
    for (HelpFileEntry** link = &editor.helpFiles; *link; link = &(*link)->next) {
        if ((*link)->letter == letter) {
            HelpFileEntry* old = *link;
            *link = old->next;
            release(old->path);
            release(old);
            break;
        }
    }
    entry->next = editor.helpFiles;
    editor.helpFiles = entry;
    return MSG_NONE;
}

// The folders the reference files are looked for in, in order.
std::string reference_folder_for(const char* file) {
    std::string folders[3];
    if (const char* home = environment_value("HOME")) folders[0] = std::string(home) + "/PLED-Ref/";
#ifdef PLED_DATA_DIR
    folders[1] = PLED_DATA_DIR "/";
#endif
#ifdef PLED_REF_DIR
    folders[2] = PLED_REF_DIR "/";
#endif
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        const std::string path = folder + file;
        if (file_status(path.c_str()).kind == KIND_REGULAR) return path;
    }
    return {};
}

}  // namespace

MessageId register_help_file(const char* text) {
    char* copy = nullptr;
    if (copy_text(text, &copy)) return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    char* first = copy;
    char* rest = nullptr;
    next_token(&first, &rest, TOKEN_KEEP_QUOTES);
    MessageId result = MSG_NONE;
    if (*first) {
        char* second = rest;
        char* after = nullptr;
        next_token(&second, &after, TOKEN_KEEP_QUOTES);
        if (*second == '\0') {
            result = add_entry('H', first);
        } else {
            const char* letter = first[0] == '"' || first[0] == '\'' ? first + 1 : first;
            result = add_entry(static_cast<char>(std::toupper(static_cast<unsigned char>(*letter))), second);
        }
    }
    release(copy);
    return result;
}

MessageId register_reference_help_files() {
    struct Reference {
        char letter;
        const char* file;
    };
    static constexpr Reference kReferences[] = {
        {'O', "PLED-OVue.txt"}, {'H', "PLED-Help.txt"}, {'L', "LICENSE.txt"}};
    try {
        for (const Reference& reference : kReferences) {
            const std::string path = reference_folder_for(reference.file);
            if (path.empty()) continue;
            // In single quotes the path is taken as written, never expanded.
            const char quote = path.find('\'') == std::string::npos ? '\'' : '"';
            const std::string quoted = quote + path + quote;
            if (add_entry(reference.letter, quoted.c_str())) return MSG_RAN_OUT_OF_MEMORY;
        }
    } catch (const std::bad_alloc&) {
        return editor.messageId = MSG_RAN_OUT_OF_MEMORY;
    }
    return MSG_NONE;
}

void free_help_files() {
    HelpFileEntry* entry = editor.helpFiles;
    while (entry) {
        HelpFileEntry* next = entry->next;
        release(entry->path);
        release(entry);
        entry = next;
    }
    editor.helpFiles = nullptr;
}

}  // namespace pled
