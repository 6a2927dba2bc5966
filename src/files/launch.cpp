#include "files/launch.h"

#include <cstring>

#include "core/helpers.h"
#include "platform/console.h"
#include "platform/process.h"

namespace pled {
namespace {

const char kExecutedLine[] = "echo Shell Command Executed.....";
const char kPressEnter[] = "Press ENTER to continue.....";
// The columns of a file-list row before its path.
constexpr int kPathColumn = 30;

// The place in the shell's quoting that the template has reached, and
// whether a backslash waits for the character it makes ordinary.
enum QuoteState { OUTSIDE, IN_SINGLE, IN_DOUBLE };

struct Quoting {
    QuoteState state = OUTSIDE;
    bool escape = false;
};

void follow_quoting(Quoting& quoting, const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (quoting.escape) {
            quoting.escape = false;
            continue;
        }
        switch (quoting.state) {
            case OUTSIDE:
                if (c == '\\') quoting.escape = true;
                else if (c == '\'') quoting.state = IN_SINGLE;
                else if (c == '"') quoting.state = IN_DOUBLE;
                break;
            case IN_SINGLE:
                if (c == '\'') quoting.state = OUTSIDE;
                break;
            case IN_DOUBLE:
                if (c == '\\') quoting.escape = true;
                else if (c == '"') quoting.state = OUTSIDE;
                break;
        }
    }
}

struct Output {
    char* text;
    size_t length;
    bool overflow;
};

void put(Output& out, const char* text, size_t length) {
    if (out.overflow || out.length + length > static_cast<size_t>(LINE_BUFFER)) {
        out.overflow = true;
        return;
    }
    std::memcpy(out.text + out.length, text, length);
    out.length += length;
}

// The substitute goes in as one argument of the shell (and of the splitting
// of RAP): in single quotes, each quote of its own written as '\'' ; inside a
// template's double quotes they are closed around it and opened again. A
// backslash of the template just before it gets a backslash to make
// ordinary, so that it cannot take away the opening quote.
void put_quoted(Output& out, const char* value, size_t length, const Quoting& quoting) {
    if (quoting.escape) put(out, "\\", 1);
    if (quoting.state == IN_DOUBLE) put(out, "\"'", 2);
    if (quoting.state == OUTSIDE) put(out, "'", 1);
    for (size_t i = 0; i < length; ++i) {
        if (value[i] == '\'') {
            put(out, "'\\''", 4);
        } else {
            put(out, value + i, 1);
        }
    }
    if (quoting.state == OUTSIDE) put(out, "'", 1);
    if (quoting.state == IN_DOUBLE) put(out, "'\"", 2);
}

// The substitute when no word is given; null with messageId set when there
// is none.
const char* default_substitute() {
    RingItem* item = editor.currentItem;
    if (item->listSpec) {
        const TextLine* line = item->cursorLine;
        if (item->cursorRow >= 2 && line && line->flags == LINE_FLIST_ENTRY &&
            strnlen(line->text, LINE_BUFFER) >= static_cast<size_t>(kPathColumn)) {
            return line->text + kPathColumn;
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

int substitute_word(const char* templ, char* output, const char* word, int quoting) {
    Output out{output, 0, false};
    output[0] = '\0';
    const size_t templateLength = std::strlen(templ);
    size_t copiedFrom = 0;
    Quoting state;
    for (size_t i = 0; i < templateLength && !out.overflow;) {
        if (std::strncmp(templ + i, "%1%", 3) != 0) {
            ++i;
            continue;
        }
        put(out, templ + copiedFrom, i - copiedFrom);
        follow_quoting(state, templ + copiedFrom, i - copiedFrom);
        const char* value = word ? word : default_substitute();
        if (!value) {
            output[out.overflow ? 0 : out.length] = '\0';
            return 1;
        }
        // A substitute that begins with a quote loses it and ends at the next one.
        size_t valueLength = std::strlen(value);
        if (value[0] == '"' || value[0] == '\'') {
            ++value;
            valueLength = std::strcspn(value, "\"'");
        }
        if (quoting == QUOTE_FOR_SHELL) {
            put_quoted(out, value, valueLength, state);
            state.escape = false;
        } else {
            put(out, value, valueLength);
        }
        i += 3;
        copiedFrom = i;
    }
    put(out, templ + copiedFrom, templateLength - copiedFrom);
    if (out.overflow) {
        output[0] = '\0';
        editor.messageId = MSG_COMMAND_FAILED;
        return 1;
    }
    output[out.length] = '\0';
    return 0;
}

MessageId run_dsc_text(const char* text) {
    console_suspend();
    const bool ran = run_shell_command("clear") == 0 && run_shell_command(kExecutedLine) == 0 &&
                     run_shell_command(text) == 0;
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
    if (substitute_word(operand, editor.readBuffer, nullptr, QUOTE_FOR_SHELL)) return editor.messageId;
    return run_dsc_text(editor.readBuffer);
}

MessageId start_rap_text(const char* text) {
    return finish(start_program(text) == 0 ? MSG_APPLICATION_LAUNCHED : MSG_COMMAND_FAILED);
}

MessageId start_rap_command(const char* operand) {
    if (substitute_word(operand, editor.readBuffer, nullptr, QUOTE_FOR_SHELL)) return editor.messageId;
    return start_rap_text(editor.readBuffer);
}

MessageId open_with_shell(const char* path) {
    return finish(open_with_associated_program(path) == 0 ? MSG_APPLICATION_LAUNCHED : MSG_COMMAND_FAILED);
}

MessageId launch_for_word(const char* word) {
    const LaunchRule* rule = find_rule(word);
    const char method = rule ? rule->method : 'O';
    const int quoting = method == 'O' ? QUOTE_NONE : QUOTE_FOR_SHELL;
    if (substitute_word(rule ? rule->command : "%1%", editor.readBuffer, word, quoting)) return editor.messageId;
    char* text = nullptr;
    if (copy_text(editor.readBuffer, &text)) return finish(MSG_RAN_OUT_OF_MEMORY);
    // The text is carried out as it stands: what was filled in is not
    // looked at again.
    MessageId result;
    if (method == 'D') {
        result = run_dsc_text(text);
    } else if (method == 'R') {
        result = start_rap_text(text);
    } else {
        result = open_with_shell(text);
    }
    release(text);
    return result;
}

}  // namespace pled
