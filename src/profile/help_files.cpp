#include "profile/help_files.h"


#include "core/helpers.h"

namespace pled {
namespace {

// Unlinks and frees the entry of a letter, if there is one.
void drop_entry(char letter) {
    for (HelpFileEntry** link = &editor.helpFiles; *link; link = &(*link)->next) {
        HelpFileEntry* entry = *link;
        if (entry->letter != letter) continue;
        *link = entry->next;
        release(entry->path);
        release(entry);
        return;
    }
}

}  // namespace

MessageId register_help_file(const char* text) {
    char* work = nullptr;
    if (copy_text(text, &work)) return MSG_RAN_OUT_OF_MEMORY;
    char* first = work;
    char* rest = nullptr;
    next_token(&first, &rest, TOKEN_KEEP_QUOTES);
    char letter = 'H';
    char* path = first;
    if (*rest) {
        // The letter is the first character inside the word's quotes.
        const char* word = first;
        if (*word == '"' || *word == '\'') ++word;
        letter = upper_case(*word);
        path = rest;
        next_token(&path, &rest, TOKEN_KEEP_QUOTES);
    }
    MessageId result = MSG_NONE;
    // A word of only quotes names no letter; such a line is ignored.
    if (*path && letter != '\0' && letter != '"' && letter != '\'') {
        HelpFileEntry* entry = nullptr;
        char* kept = nullptr;
        if (allocate_zeroed(&entry) || copy_text(path, &kept)) {
            release(entry);
            result = MSG_RAN_OUT_OF_MEMORY;
        } else {
            drop_entry(letter);
            entry->letter = letter;
            entry->path = kept;
            entry->next = editor.helpFiles;
            editor.helpFiles = entry;
        }
    }
    release(work);
    return result;
}

const HelpFileEntry* find_help_file(char letter) {
    for (const HelpFileEntry* entry = editor.helpFiles; entry; entry = entry->next) {
        if (entry->letter == letter) return entry;
    }
    return nullptr;
}

void clear_help_files() {
    while (HelpFileEntry* entry = editor.helpFiles) {
        editor.helpFiles = entry->next;
        release(entry->path);
        release(entry);
    }
}

}  // namespace pled
