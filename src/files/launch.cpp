#include "files/launch.h"

#include <cstring>

#include "core/helpers.h"
#include "platform/console.h"
#include "platform/process.h"

namespace pled {
namespace {

const char kExecutedLine[] = "echo Shell Command Executed.....";
const char kPressEnter[] = "Press ENTER to continue.....";

const char kWordMark[] = "%1%";
constexpr size_t kWordMarkLength = sizeof kWordMark - 1;

// The substitute when no word is given; null with messageId set when there
// is none.
const char* default_substitute() {
    RingItem* item = editor.currentItem;
    if (item->listSpec) {
        const TextLine* line = item->cursorLine;
        if (item->cursorRow >= 2 && line && line->flags == LINE_FLIST_ENTRY &&
            strnlen(line->text, LINE_BUFFER) >= static_cast<size_t>(ROW_PATH_COLUMN)) {
            return line->text + ROW_PATH_COLUMN;
        }
        item->cursorX = 0;
        editor.displayFlags |= REDRAW_ALL;
        editor.messageId = MSG_NOT_VALID_ON_THIS_LINE;
        return nullptr;
    }
    return item->fileName ? item->fileName : "";
}

// The word begins (or, atEnd, ends) with the key, in any letter case.
bool word_has_key(const char* word, size_t wordLength, const char* key, bool atEnd) {
    const size_t keyLength = std::strlen(key);
    if (keyLength > wordLength) return false;
    const char* part = atEnd ? word + wordLength - keyLength : word;
    for (size_t i = 0; i < keyLength; ++i) {
        if (upper_case(part[i]) != upper_case(key[i])) return false;
    }
    return true;
}

const LaunchRule* find_rule(const char* word) {
    const size_t length = std::strlen(word);
    for (const LaunchRule* rule = editor.launchRulesBegin; rule; rule = rule->next) {
        if (rule->key && word_has_key(word, length, rule->key, false)) return rule;
    }
    for (const LaunchRule* rule = editor.launchRulesEnd; rule; rule = rule->next) {
        if (rule->key && word_has_key(word, length, rule->key, true)) return rule;
    }
    return nullptr;
}

MessageId finish(MessageId id) {
    editor.messageId = id;
    return id;
}

}  // namespace

int substitute_word(const char* templ, char* output, const char* word) {
    output[0] = '\0';
    size_t marks = 0;
    for (const char* at = std::strstr(templ, kWordMark); at; at = std::strstr(at + kWordMarkLength, kWordMark)) ++marks;
    const size_t templateLength = std::strlen(templ);
    size_t valueLength = 0;
    if (marks) {
        const char* value = word ? word : default_substitute();
        if (!value) return 1;
        // A substitute that begins with a quote loses it and ends at the next one.
        valueLength = std::strlen(value);
        if (value[0] == '"' || value[0] == '\'') {
            ++value;
            valueLength = std::strcspn(value, "\"'");
        }
        const char* prefix = name_argument_prefix(value);
        const size_t prefixLength = std::strlen(prefix);
        if (valueLength + prefixLength > static_cast<size_t>(LINE_BUFFER)) {
            finish(MSG_COMMAND_FAILED);
            return 1;
        }
        std::memcpy(output, prefix, prefixLength);
        std::memcpy(output + prefixLength, value, valueLength);
        valueLength += prefixLength;
        output[valueLength] = '\0';
    }
    // The limit is that of the command with the word filled in, as the
    // program is given it.
    if (templateLength - marks * kWordMarkLength + marks * valueLength > static_cast<size_t>(LINE_BUFFER)) {
        output[0] = '\0';
        finish(MSG_COMMAND_FAILED);
        return 1;
    }
    return 0;
}

MessageId run_dsc_text(const char* text, const char* word) {
    console_suspend();
    const bool ran = run_shell_command(clear_screen_command()) == 0 && run_shell_command(kExecutedLine) == 0 &&
                     run_shell_command(text, kWordMark, word) == 0;
    console_wait_for_enter(kPressEnter);
    console_resume();
    editor.displayFlags |= REDRAW_ALL;
    return finish(ran ? MSG_APPLICATION_LAUNCHED : MSG_COMMAND_FAILED);
}

MessageId run_dsc_command(const char* operand) {
    if (operand[0] == '-' && (operand[1] == 'C' || operand[1] == 'c')) {
        operand += strnlen(operand, 3);
    }
    while (*operand == ' ') ++operand;
    if (substitute_word(operand, editor.readBuffer, nullptr)) return editor.messageId;
    return run_dsc_text(operand, editor.readBuffer);
}

MessageId start_rap_text(const char* text, const char* word) {
    return finish(start_program(text, kWordMark, word) == 0 ? MSG_APPLICATION_LAUNCHED : MSG_COMMAND_FAILED);
}

MessageId start_rap_command(const char* operand) {
    if (substitute_word(operand, editor.readBuffer, nullptr)) return editor.messageId;
    return start_rap_text(operand, editor.readBuffer);
}

MessageId open_with_shell(const char* path) {
    return finish(open_with_associated_program(path) == 0 ? MSG_APPLICATION_LAUNCHED : MSG_COMMAND_FAILED);
}

MessageId launch_for_word(const char* word) {
    const LaunchRule* rule = find_rule(word);
    const char method = rule ? rule->method : 'O';
    const char* command = rule ? rule->command : kWordMark;
    if (substitute_word(command, editor.readBuffer, word)) return editor.messageId;
    char* substitute = nullptr;
    if (copy_text(editor.readBuffer, &substitute)) return finish(MSG_RAN_OUT_OF_MEMORY);
    MessageId result;
    if (method == 'D') {
        result = run_dsc_text(command, substitute);
    } else if (method == 'R') {
        result = start_rap_text(command, substitute);
    } else {
        result = open_with_shell(substitute);
    }
    release(substitute);
    return result;
}

}  // namespace pled
