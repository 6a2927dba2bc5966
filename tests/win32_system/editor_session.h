#pragma once
// The editor started on the recording console in the test's folder, driven
// by command rows and line commands as Enter carries them out.

#include <string>
#include <vector>

#include "core/messages.h"
#include "core/state.h"

namespace pled::test {

// The editor on the recording console, started with `args` in the test's
// folder; it is ended when the session goes.
class EditorSession {
public:
    explicit EditorSession(std::vector<std::string> args);
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    // A command row carried out as by Enter; returns the message it left.
    MessageId command(const std::string& text);
    // A line command typed beside the nth row or line (1-based) of the
    // current item, carried out as by Enter.
    MessageId line_command(int n, const std::string& text);
    RingItem* item() const { return editor.currentItem; }
    // The nth text line or file-list row (1-based) of the current item, or
    // "<none>".
    std::string line(int n) const;
    // The rows of the current file list.
    std::vector<std::string> rows() const;
    std::string title() const;  // the title row as drawn
    // The INFO lines of the current item and the one still to be shown.
    std::string info() const;

private:
    int exitCode_;
};

}  // namespace pled::test
