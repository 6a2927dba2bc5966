/*
 * Answers an argument that only asks about the program, with plain standard output and no editor
 * state. Both main functions call it first and exit with its result unless that is negative, which
 * sends them on to start the editor.
 */
#include "app/usage.h"

#include <cstdio>
#include <cstring>

namespace pled {
namespace {

// This is a printf format: its single %s takes the program name, and a literal percent sign added
// to the text must be doubled.
const char kUsage[] =
    "Usage: %s [options] [names]\n"
    "\n"
    "PLED is a full-screen text editor for character terminals: a title row, a\n"
    "command row (Cmd==>), text rows with a prefix area for line commands, and a\n"
    "status row; EDIT, BROWSE and FLIST modes on a ring of open files and lists.\n"
    "\n"
    "One or two names of files open them; more names, a pattern (* and ?) or a\n"
    "folder give a file list to open them from; no names, the current folder's.\n"
    "A name in quotes may hold blanks; ./- and ./+3 name files called - and +3.\n"
    "\n"
    "Options:\n"
    "  -E, -B      open the files in EDIT mode (the default), or in BROWSE mode\n"
    "  -W          word wrap while typing\n"
    "  -P folder   change to the folder before anything is opened\n"
    "  -F          show the names as a file list instead of opening them\n"
    "  -FB         as -F; the item shown first cannot be closed with END or QUIT\n"
    "  -A          open every file the names give, and keep their file list too\n"
    "  +N          open the name after it on line N (a shorter file: its last)\n"
    "  -           edit standard input, keys from the terminal; SAVE name saves it\n"
    "  --help      show this text; --version, the program's name and version\n"
    "\n"
    "In the editor: F2 saves, F3 closes a file (END), CANCEL typed on the command\n"
    "row and Enter closes it unsaved; the program ends with its last file. The\n"
    "README of the source folder tells more.\n";

}  // namespace

// The callers pass only argv[1], so `notes.txt --help` opens the editor with --help as a second
// name.
int print_program_info(const char* program, const char* argument) {
    if (std::strcmp(argument, "--help") == 0) {
        std::printf(kUsage, program);
    } else if (std::strcmp(argument, "--version") == 0) {
        std::printf("%s %s\n", program, PLED_VERSION);
    } else {
        return -1;
    }
    // Output may still be buffered, so the flush brings out a late write failure; ferror also
    // catches one that happened during printf.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace pled
