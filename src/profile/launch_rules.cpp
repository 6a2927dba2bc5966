/*
 * Builds and frees the linked lists of launch rules, where each rule owns its key and command
 * texts. A rule text is split in a scratch copy and its parts are copied into a new rule. Only
 * when that has succeeded does the rule replace one of the same key, so running out of memory
 * leaves the list as it was.
 */
#include "profile/launch_rules.h"

#include <cstring>

#include "core/helpers.h"

namespace pled {
namespace {

constexpr char kWordMark[] = "%1%";

void free_rule(LaunchRule* rule) {
    release(rule->key);
    release(rule->command);
    release(rule);
}

void free_rules(LaunchRule** list) {
    while (LaunchRule* rule = *list) {
        *list = rule->next;
        free_rule(rule);
    }
}

void drop_rule(LaunchRule** list, const char* key) {
    // `link` points at the pointer that leads to the rule, so the head is unlinked like any other.
    for (LaunchRule** link = list; *link; link = &(*link)->next) {
        LaunchRule* rule = *link;
        if (std::strcmp(rule->key, key) != 0) continue;
        *link = rule->next;
        free_rule(rule);
        return;
    }
}

// The command with " %1%" appended when it has no place for the word.
MessageId copy_command(const char* command, char** out) {
    if (std::strstr(command, kWordMark)) return copy_text(command, out);
    const size_t length = std::strlen(command);
    char* text = nullptr;
    // For "vi" this asks for 2 + 4 + 2 = 8 bytes; "vi %1%" and its null take 7.
    if (allocate_zeroed(&text, length + sizeof kWordMark + 2)) return MSG_RAN_OUT_OF_MEMORY;
    std::memcpy(text, command, length);
    text[length] = ' ';
    // The size counts the mark's own null, which ends the text.
    std::memcpy(text + length + 1, kWordMark, sizeof kWordMark);
    *out = text;
    return MSG_NONE;
}

}  // namespace

MessageId add_launch_rule(const char* text, LaunchRule** list) {
    // The DOS program starts no program by a rule: it reads SAAB= and SAAE=
    // and keeps nothing of them.
    if (DOS_PROGRAM) return MSG_NONE;
    char* work = nullptr;
    if (copy_text(text, &work)) return MSG_RAN_OUT_OF_MEMORY;
    char* method = work;
    char* rest = nullptr;
    next_token(&method, &rest, TOKEN_UPPER);
    char* key = rest;
    next_token(&key, &rest, TOKEN_UPPER);
    const char* command = rest;
    MessageId result = MSG_NONE;
    if ((method[0] == 'D' || method[0] == 'R') && *key && *command) {
        LaunchRule* rule = nullptr;
        if (allocate_zeroed(&rule) || copy_text(key, &rule->key) || copy_command(command, &rule->command)) {
            // The rule was zeroed, so a text not yet copied is null here.
            if (rule) free_rule(rule);
            result = MSG_RAN_OUT_OF_MEMORY;
        } else {
            drop_rule(list, rule->key);
            rule->method = method[0];
            rule->next = *list;
            *list = rule;
        }
    }
    release(work);
    return result;
}

void clear_launch_rules() {
    free_rules(&editor.launchRulesBegin);
    free_rules(&editor.launchRulesEnd);
}

}  // namespace pled
