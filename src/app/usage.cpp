/*
 * Answers --help and --version on standard output, without touching the editor state or the
 * console. Other arguments give -1, which lies outside the exit codes, so the caller can go on to
 * start the editor.
 */
#include "app/usage.h"

#include <cstdio>
#include <cstring>

namespace pled {
namespace {

// This is a printf format whose one %s takes the program name; a percent sign added to the text
// must be written twice.
const char kUsage[] =
    "Usage: %s [options] [names]\n"
    "\n"
    "PLED is a full-screen text editor for character terminals: a title row, a\n"
    "command row (Cmd==>), text rows with a prefix area for line commands, and a\n"
    "status row; EDIT and BROWSE modes on a ring of open files.\n"
    "\n"
    "Each name is opened as a file; a name in quotes may hold blanks.\n"
    "\n"
    "Options:\n"
    "  -E          open the files in EDIT mode (the default)\n"
    "  -B          open the files in BROWSE mode\n"
    "  -W          word wrap while typing\n"
    "  -P folder   change to the folder before anything is opened\n"
    "  -FB         the first file cannot be closed with END or QUIT\n"
    "  -F, -A      file lists (no effect yet)\n"
    "  --help      show this text\n"
    "  --version   show the program's name and version\n"
    "\n"
    "In the editor: F2 saves, F3 closes a file (END), CANCEL typed on the command\n"
    "row and Enter closes it without saving. The program ends with its last file.\n"
    "The README of the source folder tells more.\n";

}  // namespace

int print_program_info(const char* program, const char* argument) {
    if (std::strcmp(argument, "--help") == 0) {
        std::printf(kUsage, program);
    } else if (std::strcmp(argument, "--version") == 0) {
        std::printf("%s %s\n", program, PLED_VERSION);
    } else {
        return -1;
    }
    // printf may only fill a buffer, so a write error can first appear at the flush; ferror also
    // catches an earlier one.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace pled
