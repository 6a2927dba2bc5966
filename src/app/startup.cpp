#include "app/startup.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "app/keymap.h"
#include "commands/handlers.h"
#include "files/flist.h"
#include "files/ring.h"
#include "core/helpers.h"
#include "core/state.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/session.h"
#include "platform/threads.h"
#include "profile/help_files.h"
#include "profile/profile.h"
#include "screen/console_ops.h"
#include "screen/panel.h"
#include "text/file_stamp.h"
#include "text/load.h"
#include "text/recovery.h"

namespace pled {
namespace {

const char kOutOfMemory[] = "RAN OUT OF MEMORY";
const char kDirectoryNotFound[] = "Parm -d : Directory Path Not Found";
const char kStartUpContext[] = "Start_Up_Procedure";
const char kStandardInputContext[] = "Standard Input";
const char kReadError[] = "READ FROM FILE ERROR";

// True from a successful open_console until the restore. Both fatal_error and finish_editor test
// and clear it, so the console is restored once.
bool consoleOpen = false;

// A recovery file that had to go elsewhere, or could not be written, is
// told on the title row, once.
void show_recovery_notice() {
    // What the command said stands; the notice waits for a key that says nothing.
    if (editor.messageId != MSG_NONE) return;
    const MessageId notice = take_recovery_notice();
    if (!notice) return;
    editor.messageId = notice;
    if (notice == MSG_RECOVERY_NOT_WRITTEN) warning_beep();
    if (editor.currentItem) draw_title();
}

// The work of the input loop between keys: the recovery files written.
int write_in_background() {
    const int again = write_recovery_some();
    show_recovery_notice();
    return again;
}

void free_history_ring(HistoryNode* ring) {
    if (!ring) return;
    HistoryNode* node = ring;
    do {
        // The link is read before the node that holds it is released.
        HistoryNode* next = node->next;
        release(node->text);
        release(node);
        node = next;
    } while (node && node != ring);
}

// Frees everything the editor state owns (the items are closed before).
void free_editor_state() {
    release(editor.commandQueue);
    release(editor.rowBuffer);
    release(editor.readBuffer);
    release(editor.scratchBuffer);
    release(editor.tabsetText);
    release(editor.commandLine);
    release(editor.clipboard);
    release(editor.profilePath);
    release_profile_settings();
    for (char*& text : editor.functionKeys) {
        release(text);
        text = nullptr;
    }
    // The recall ring is linked in a circle; recallWrite is one of its nodes.
    free_history_ring(editor.recallWrite);
    // The fields are cleared so that a later call does not release the same blocks again.
    editor.recallWrite = editor.recallRead = nullptr;
    editor.commandQueue = editor.rowBuffer = editor.readBuffer = nullptr;
    editor.scratchBuffer = editor.tabsetText = editor.commandLine = nullptr;
    editor.clipboard = editor.profilePath = nullptr;
}

// Builds a ring of empty texts; *first receives the first node built.
MessageId build_history_ring(int slots, HistoryNode** first) {
    *first = nullptr;
    HistoryNode* previous = nullptr;
    for (int i = 0; i < slots; ++i) {
        HistoryNode* node = nullptr;
        // The order matters: the text is allocated through the node, so the node must exist first.
        // When just the text fails, the node is not linked yet and is released on its own.
        if (allocate_zeroed(&node) || allocate_zeroed(&node->text, 4)) {
            release(node);
            if (previous) {
                // The nodes built so far are closed into a circle, so that free_history_ring meets
                // its usual stop at the first node.
                previous->next = *first;
                (*first)->prev = previous;
                free_history_ring(*first);
            }
            *first = nullptr;
            return MSG_RAN_OUT_OF_MEMORY;
        }
        if (!*first) *first = node;
        node->prev = previous;
        if (previous) previous->next = node;
        previous = node;
    }
    // Closing the circle needs at least one node, so slots must be 1 or more. With three nodes A,
    // B, C this sets C.next to A and A.prev to C.
    previous->next = *first;
    (*first)->prev = previous;
    return MSG_NONE;
}

MessageId init_editor() {
    editor.displayFlags |= OPEN_IN_EDIT;
    if (allocate_zeroed(&editor.commandQueue, 4) ||
        allocate_zeroed(&editor.rowBuffer, static_cast<size_t>(editor.screenWidth) + 4) ||
        allocate_zeroed(&editor.readBuffer, WORK_BUFFER_SIZE) ||
        allocate_zeroed(&editor.scratchBuffer, WORK_BUFFER_SIZE)) {
        return MSG_RAN_OUT_OF_MEMORY;
    }
    HistoryNode* first = nullptr;
    if (build_history_ring(HISTORY_SLOTS, &first)) return MSG_RAN_OUT_OF_MEMORY;
    editor.recallWrite = first;
    editor.recallRead = first->prev;
    if (allocate_zeroed(&editor.tabsetText, 4)) return MSG_RAN_OUT_OF_MEMORY;
    editor.tabsetText[0] = '*';
    if (allocate_zeroed(&editor.commandLine, WORK_BUFFER_SIZE)) return MSG_RAN_OUT_OF_MEMORY;
    editor.commandOffset = editor.commandCursor = 0;
    // The command line is a line of its own, linked to itself, in a node
    // kept for the life of the program.
    editor.commandLineLine = lone_node();
    if (!editor.commandLineLine) return MSG_RAN_OUT_OF_MEMORY;
    *editor.commandLineLine = TextLine{};
    editor.commandLineLine->next = editor.commandLineLine->prev = editor.commandLineLine;
    editor.commandLineLine->flags = LINE_TEXT;
    editor.commandLineLine->text = editor.commandLine;
    editor.currentItem = nullptr;
    return MSG_NONE;
}

// A lone "-" and an empty argument are not options.
bool is_option(const char* argument) { return argument[0] == '-' && argument[1] != '\0'; }

// -P: the next argument is a directory, whatever it looks like.
bool is_directory_option(const char* argument) {
    return argument[0] == '-' && upper_case(argument[1]) == 'P' && argument[2] == '\0';
}

// A lone `-` stands for the text of standard input.
bool is_standard_input(const char* argument) { return std::strcmp(argument, "-") == 0; }

// `+N` (N all digits) puts the cursor of the name after it on line N; a
// number too large for a line count stands for the last line. Anything else
// that begins with `+` is a name.
bool read_line_option(const char* argument, long* line) {
    if (argument[0] != '+' || argument[1] == '\0') return false;
    long number = 0;
    for (const char* p = argument + 1; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        if (number < 1000000000L) number = number * 10 + (*p - '0');
    }
    *line = number;
    return true;
}

// Whether the arguments ask for standard input: it is read whole before the
// terminal is taken, and the keys come from the terminal.
bool standard_input_wanted(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (is_directory_option(argv[i])) {
            ++i;
        } else if (is_standard_input(argv[i])) {
            return true;
        }
    }
    return false;
}

// A name given on the command line with the line its cursor is to go to.
struct StartLine {
    const char* name;  // null: the text of standard input
    long line;
};

// Puts the cursor of an item on its line as LOCATE does, at the last line
// when the text is shorter.
void locate_start_line(RingItem* item, long line) {
    if (line > item->lineCount && item->lineCount > 0) line = item->lineCount;
    char operand[24];
    std::snprintf(operand, sizeof operand, "%ld", line);
    RingItem* shown = editor.currentItem;
    const MessageId message = editor.messageId;
    editor.currentItem = item;
    cmd_locate(operand);
    editor.currentItem = shown;
    editor.messageId = message;
}

// Each line asked for goes to the text item of its name (a folder or a
// pattern gives a file list, where it is not used).
void place_start_lines(const StartLine* lines, int count, RingItem* textItem) {
    for (int i = 0; i < count; ++i) {
        RingItem* found = nullptr;
        if (!lines[i].name) {
            found = textItem;
        } else if (RingItem* start = editor.currentItem) {
            RingItem* walk = start;
            do {
                if (!walk->listSpec && names_item_file(walk, lines[i].name)) {
                    found = walk;
                    break;
                }
                walk = walk->next;
            } while (walk != start);
        }
        if (found && item_in_ring(found)) locate_start_line(found, lines[i].line);
    }
}

// Records an option of the table; false when the argument is a name after all.
bool record_option(const char* argument, bool* awaitDirectory, bool* blockExit) {
    const size_t length = std::strlen(argument);
    const char first = upper_case(argument[1]);
    if (length == 2) {
        switch (first) {
            case 'A': editor.startFlags |= OPT_A; return true;
            case 'B': editor.startFlags = (editor.startFlags | OPT_B) & ~OPT_E; return true;
            case 'E': editor.startFlags = (editor.startFlags | OPT_E) & ~OPT_B; return true;
            case 'F': editor.startFlags |= OPT_F; return true;
            case 'P': *awaitDirectory = true; return true;  // is_directory_option
            case 'W': editor.startFlags |= OPT_W; return true;
            default: return false;
        }
    }
    if (length == 3 && first == 'F') {
        editor.startFlags |= OPT_F;
        if (upper_case(argument[2]) == 'B') *blockExit = true;
        return true;
    }
    return false;
}

// Enters the -P directory; a directory written in double quotes loses them.
bool enter_directory(const char* argument) {
    char* copy = nullptr;
    if (copy_text(argument, &copy)) return false;
    // next_token may move this pointer, so the block is released through copy.
    char* directory = copy;
    if (copy[0] == '"') {
        char* rest = nullptr;
        next_token(&directory, &rest, 0);
    }
    const bool entered = change_directory(directory) == 0;
    release(copy);
    return entered;
}

// The name list of the names given: a name that begins with a quote is taken
// as written (what follows its closing quote gives further names), any other
// is one name, quoted. No names: the current folder.
MessageId build_name_list(char** names, int count, std::string* list) {
    try {
        if (count == 0) {
            *list = "\".\"";
            return MSG_NONE;
        }
        for (int i = 0; i < count; ++i) {
            const char* name = names[i];
            if (name[0] == '"' || name[0] == '\'') {
                list->append(name);
            } else {
                char* quoted = nullptr;
                if (quote_name(name, '"', &quoted)) return MSG_RAN_OUT_OF_MEMORY;
                list->append(quoted);
                release(quoted);
            }
            // Each entry ends in a blank, the last one too. The names a b and "c" d give the list
            // "a b" "c" d, which holds three names.
            list->push_back(' ');
        }
    } catch (const std::bad_alloc&) {
        // A failed string growth becomes a message id here, so the caller has one kind of failure
        // to handle.
        return MSG_RAN_OUT_OF_MEMORY;
    }
    return MSG_NONE;
}

// The names are opened as a file list, which opens the named files directly
// unless -F asks for the list. As at the end of an Enter, the item opened
// first is the one shown.
void open_start_names(const std::string& list, bool asList) {
    // Cleared first, so that a value found after the call comes from this opening and not from an
    // earlier one.
    editor.firstOpened = nullptr;
    editor.messageId = MSG_NONE;
    make_file_list(list.c_str(), asList, true);
    if (editor.currentItem && editor.firstOpened &&
        (editor.messageId == MSG_NONE || editor.messageId >= MSG_FILE_NOT_FOUND)) {
        turn_ring_to_first_opened();
    }
    editor.firstOpened = nullptr;
}

}  // namespace

// The console is restored before printing, so the report goes to the normal screen. The state is
// freed last because text may point into memory that it owns.
int fatal_error(const char* text, const char* context) {
    if (consoleOpen) {
        restore_console();
        consoleOpen = false;
    }
    std::printf("\n\n%s\nWhile Processing : '%s'\nProgram Terminated!\n\n", text, context);
    std::fflush(stdout);
    free_editor_state();
    return 1;
}

int start_editor(int argc, char** argv) {
    editor = EditorState{};
    // The text of standard input is read before the terminal is taken: from a
    // pipe while the keys come from the terminal, or typed up to Ctrl+D.
    char* inputText = nullptr;
    size_t inputSize = 0;
    const bool standardInput = standard_input_wanted(argc, argv);
    if (standardInput) {
        const int read = read_standard_input(&inputText, &inputSize);
        if (read == READ_INPUT_NO_MEMORY) return fatal_error(kOutOfMemory, kStandardInputContext);
        if (read != READ_INPUT_DONE) return fatal_error(kReadError, kStandardInputContext);
    }
    auto drop_input = [&] {
        release_standard_input(inputText);
        inputText = nullptr;
    };
    if (int failure = open_console()) {
        drop_input();
        return failure == CONSOLE_OUT_OF_MEMORY ? fatal_error(kOutOfMemory, "OpenConsole") : failure;
    }
    consoleOpen = true;
    set_idle_work(write_in_background);
    set_last_write(last_write_of_recovery_files);

    if (init_editor()) {
        drop_input();
        return fatal_error(kOutOfMemory, "InitEditor");
    }

    bool awaitDirectory = false;
    bool blockExit = false;
    // Names are trimmed in place in copies of the arguments.
    char** names = nullptr;
    int nameCount = 0;
    StartLine* lines = nullptr;
    int lineCount = 0;
    long pendingLine = -1;  // none asked for
    const size_t slots = static_cast<size_t>(argc + 1);
    if (allocate_zeroed(&names, sizeof(char*) * slots) || allocate_zeroed(&lines, sizeof(StartLine) * slots)) {
        release(names);
        drop_input();
        return fatal_error(kOutOfMemory, "File Names");
    }
    auto drop_names = [&] {
        for (int i = 0; i < nameCount; ++i) release(names[i]);
        release(names);
        release(lines);
        drop_input();
    };
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (awaitDirectory) {
            awaitDirectory = false;
            if (!enter_directory(argument)) {
                drop_names();
                return fatal_error(kDirectoryNotFound, kStartUpContext);
            }
            continue;
        }
        if (is_option(argument) && record_option(argument, &awaitDirectory, &blockExit)) continue;
        if (read_line_option(argument, &pendingLine)) continue;
        if (is_standard_input(argument)) {
            if (pendingLine >= 0) lines[lineCount++] = StartLine{nullptr, pendingLine};
            pendingLine = -1;
            continue;
        }
        char* name = nullptr;
        if (copy_text(argument, &name)) {
            drop_names();
            return fatal_error(kOutOfMemory, "File Names");
        }
        if (trim_blanks(name)) {
            release(name);
            continue;
        }
        names[nameCount++] = name;
        if (pendingLine >= 0) lines[lineCount++] = StartLine{name, pendingLine};
        pendingLine = -1;
    }
    if (awaitDirectory) {
        drop_names();
        return fatal_error(kDirectoryNotFound, kStartUpContext);
    }

    if (load_profile()) {
        drop_names();
        return fatal_error(message_text(editor.messageId).data(), "ProfileFile");
    }
    apply_start_options();

    // With the text of standard input and no names, no folder is listed.
    const bool listNames = nameCount > 0 || !standardInput;
    std::string nameList;
    if (listNames && build_name_list(names, nameCount, &nameList)) {
        drop_names();
        return fatal_error(kOutOfMemory, nameCount ? "File Names" : "FileList");
    }
    const bool asList = nameCount == 0 || (editor.startFlags & OPT_F);

    clear_screen();
    place_cursor(0, 0, false);
    if (listNames) open_start_names(nameList, asList);
    // The text of standard input is the item shown, the named files behind it.
    RingItem* textItem = nullptr;
    if (standardInput) {
        RingItem* before = editor.currentItem;
        if (before) save_messages_in(before);
        open_text_item(inputText, inputSize, editor.displayFlags & OPEN_IN_EDIT, draw_title);
        if (editor.currentItem != before) textItem = editor.currentItem;
    }
    place_start_lines(lines, lineCount, textItem);
    drop_names();
    if (blockExit && editor.currentItem) editor.currentItem->itemFlags |= ITEM_EXIT_BLOCKED;

    editor.displayFlags |= REDRAW_ALL;
    // Nothing could be opened for want of memory: said, not a silent end.
    if (!editor.currentItem && editor.messageId == MSG_RAN_OUT_OF_MEMORY) {
        finish_editor();
        return fatal_error(kOutOfMemory, "FileList");
    }
    if (!editor.currentItem) return finish_editor();
    sound_message_beep();
    return EDITOR_RUNNING;
}

void redraw_if_due() {
    if (!editor.currentItem || !(editor.displayFlags & REDRAW_ALL)) return;
    // Cleared before drawing, so that a redraw requested while drawing is kept for the next turn.
    editor.displayFlags &= ~REDRAW_ALL;
    redraw_all();
}

bool editor_step() {
    if (!editor.currentItem || editor.endRequested) return false;
    redraw_if_due();
    handle_event();
    show_recovery_notice();
    sound_message_beep();
    return editor.currentItem && !editor.endRequested;
}

namespace {

// Every item closed (their recovery files go), the console given back.
void close_everything() {
    while (editor.currentItem) {
        RingItem* before = editor.currentItem;
        close_item(CLOSE_PLAIN);
        if (editor.currentItem == before) break;  // cannot happen; never loop forever
    }
    set_idle_work(nullptr);
    set_last_write(nullptr);
    if (consoleOpen) {
        restore_console();
        consoleOpen = false;
    }
}

}  // namespace

int finish_editor() {
    editor.endRequested = false;
    close_everything();
    editor.endRequested = false;
    free_editor_state();
    // What was closed last is given back before the state is made again.
    wait_for_background();
    return 0;
}

int run_editor(int argc, char** argv, bool endAtOnce) {
    // A crash writes what the recovery files lack before the program ends.
    catch_crashes();
    // Leaving takes no time: what the items hold is not given back piece by
    // piece when the process ends right after.
    end_program_with_last_item(endAtOnce);
    int result = start_editor(argc, argv);
    if (result != EDITOR_RUNNING) return result;
    while (editor_step()) {
    }
    if (!endAtOnce) return finish_editor();
    editor.endRequested = true;
    close_everything();
    end_process_now(0);
}

}  // namespace pled
