/*
 * Starts the editor on the shared recording console and drives it through the global `editor`
 * state: a command's text goes into the command line buffer, Enter is processed, then a due redraw
 * runs. The reading methods walk the current item's line list from topLine, so they give the state
 * the last command left. Console and editor are shared by all sessions, so one session must end
 * before the next starts.
 */
#include "win32_system/editor_session.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "app/startup.h"
#include "commands/enter.h"
#include "support/recording_console.h"

namespace pled::test {

EditorSession::EditorSession(std::vector<std::string> args) {
    RecordingConsole& console = recording_console();
    console.reset();
    std::vector<std::string> words{"pled32"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `words`, so `words` must not grow or change from here
    // on. The closing null is not counted: {"-F", "*"} gives a count of 3 and four pointers.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    exitCode_ = start_editor(static_cast<int>(words.size()), argv.data());
    EXPECT_EQ(exitCode_, EDITOR_RUNNING);
    if (exitCode_ == EDITOR_RUNNING) redraw_if_due();
}

EditorSession::~EditorSession() {
    if (exitCode_ == EDITOR_RUNNING) finish_editor();
}

MessageId EditorSession::command(const std::string& text) {
    // The "%s" keeps percent signs in the text, as in "FLIST %VAR%", from being read as formats.
    // Text of WORK_BUFFER_SIZE characters or more is cut to fit.
    std::snprintf(editor.commandLine, WORK_BUFFER_SIZE, "%s", text.c_str());
    process_enter();
    // The message as Enter left it (a line command's notice is held until
    // the panel shows it).
    const MessageId message = editor.messageId ? editor.messageId : editor.heldMessageId;
    redraw_if_due();
    return message;
}

MessageId EditorSession::line_command(int n, const std::string& text) {
    RingItem* current = editor.currentItem;
    int seen = 0;
    for (TextLine* at = current->topLine; at; at = at->next) {
        // `seen` goes up only for lines with one of the two flags, so INFO lines between them
        // don't shift n.
        if ((at->flags & (LINE_TEXT | LINE_FLIST_ENTRY)) && ++seen == n) {
            current->cursorLine = at;
            current->cursorRow = 2;
            return command(":" + text);
        }
    }
    // The failure is recorded but the test goes on, and no command has been run.
    ADD_FAILURE() << "no line " << n;
    return MSG_NONE;
}

std::string EditorSession::line(int n) const {
    int seen = 0;
    for (TextLine* at = editor.currentItem->topLine; at; at = at->next) {
        if ((at->flags & (LINE_TEXT | LINE_FLIST_ENTRY)) && ++seen == n) return std::string(at->text);
    }
    return "<none>";
}

std::vector<std::string> EditorSession::rows() const {
    std::vector<std::string> found;
    for (TextLine* at = editor.currentItem->topLine; at; at = at->next) {
        // An exact comparison, unlike the mask in line(): a row carrying any further flag is left
        // out.
        if (at->flags == LINE_FLIST_ENTRY) found.emplace_back(at->text);
    }
    return found;
}

std::string EditorSession::info() const {
    std::string found = editor.currentItem->pendingInfo ? editor.currentItem->pendingInfo : "";
    for (TextLine* at = editor.currentItem->topLine; at; at = at->next) {
        if (at->flags & LINE_INFO) found += std::string("\n") + static_cast<const char*>(at->text);
    }
    return found;
}

std::string EditorSession::title() const { return recording_console().row_text(0); }

}  // namespace pled::test
