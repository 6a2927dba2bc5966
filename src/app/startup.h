#pragma once
// Start-up, the input loop and the end of the program.

namespace pled {

inline constexpr int EDITOR_RUNNING = -1;

// Preparation: state, console, options and names, settings, the first items.
// Returns EDITOR_RUNNING when the panel phase begins, else the exit code (the
// failure has been reported).
int start_editor(int argc, char** argv);

// One turn of the input loop: the panel is redrawn if REDRAW_ALL is set, then
// one console event is read and carried out. False once no ring item is left.
bool editor_step();

// The redraw of the input loop: the whole panel when REDRAW_ALL is set.
void redraw_if_due();

// The end: every item closed, the console restored; returns the exit code 0.
int finish_editor();

// The whole program: start_editor, the input loop, then the end. With
// `endAtOnce` the process ends right there (platform/session.h): every item
// is closed and the console restored, but nothing is given back piece by
// piece. Without it, finish_editor, and the exit code is returned to a
// program that does more after.
int run_editor(int argc, char** argv, bool endAtOnce = true);

// Start-up failure: restores the console, prints the report, and makes
// start_editor return exit code 1.
int fatal_error(const char* text, const char* context);

}  // namespace pled
