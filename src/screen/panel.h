#pragma once
// Drawing the panel: title row, command row, text rows and status row.

#include "core/state.h"

namespace pled {

void redraw_all();
void draw_title();
void show_message(const char* text, MessageId id);
// The warning beep of an error message (1 to 48) that the event just carried
// out has left standing: the beep belongs to the event that set the message,
// so a message already heard stays silent whatever draws it again. Called
// once the start-up and each input event are done.
void sound_message_beep();
void draw_command_row(bool placeCursor);
void draw_text_rows();
void draw_row(TextLine** line, int row, bool asCursorLine);
void draw_status_row();
void show_cursor();
void unshow_cursor();
MessageId insert_info_line(const char* text);

enum ColumnViewMode : int { VIEW_MOVE_CURSOR = 1, VIEW_APPLY = 2 };
enum ColumnViewResult : int {
    VIEW_OFFSET_LIMITED = 1, VIEW_OFFSET_MOVED = 2, VIEW_CURSOR_MOVED = 4, VIEW_COLUMN_LIMIT = 8
};
int keep_column_in_view(int mode);
int keep_line_in_view();
// As keep_line_in_view, but a cursor line that had left the view comes to
// stand on the last text row, as when the cursor went down to it: for
// operations that carry the cursor on through new lines (pastes).
int keep_line_in_view_from_below();

// Keeps the command cursor in view without drawing (the command-row part of
// the cursor rules; the full set_command_cursor comes with cursor movement).
void keep_command_cursor_in_view();

}  // namespace pled
