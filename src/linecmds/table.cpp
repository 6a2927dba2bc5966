#include "linecmds/table.h"

#include "linecmds/global.h"
#include "linecmds/handlers.h"

namespace pled {
namespace {

constexpr uint32_t B = MODE_BROWSE;
constexpr uint32_t E = MODE_EDIT;
constexpr uint32_t F = MODE_FLIST;
constexpr uint32_t BEF = MODE_ALL;
// A row with neither COUNTED nor BLOCK is a single one: row_shape reads its two low bits as 0, and
// the handler gets the same line as first and last.
constexpr uint32_t COUNTED = SHAPE_COUNTED;
constexpr uint32_t BLOCK = SHAPE_BLOCK;
constexpr uint32_t SHOW = LC_SHOW_COUNT;

}  // namespace

// In this order: a LineCommand keeps its row number.
constexpr LineCommandEntry lineCommandTable[] = {
    {lc_nothing, BEF, ""},                               // 0: a pure label
    {lc_exclude, BEF | COUNTED | SHOW, "X"},
    {lc_delete, E | F | COUNTED | SHOW, "D"},
    {lc_copy, E | COUNTED | SHOW, "C"},
    {lc_nothing, E | F | LC_AFTER, "A"},
    {lc_exclude, BEF | BLOCK, "XX"},                     // 5
    {lc_copy, E | BLOCK, "CC"},
    {lc_move, E | F | COUNTED | SHOW, "M"},
    {lc_move, E | F | BLOCK, "MM"},
    {lc_repeat, E | SHOW, "R"},
    {lc_global_target, E | F | LC_GLOBAL_TARGET, "GA"},  // 10
    {lc_global_source, BEF | COUNTED | SHOW, "GC"},
    {lc_global_source, BEF | BLOCK, "GCC"},
    {lc_global_source, E | F | COUNTED | SHOW, "GM"},
    {lc_global_source, E | F | BLOCK, "GMM"},
    {lc_join, E, "J"},                              // 15
    {lc_text_flow, E | SHOW, "TF"},
    {lc_text_flow_full, E | SHOW, "TFF"},
    {lc_show_column, BEF | SHOW, "S"},
    {lc_exclude_up, BEF, "XU"},
    {lc_exclude_down, BEF, "XD"},                        // 20
    {lc_text_split, E, "TS"},
    {lc_delete, E | F | BLOCK, "DD"},
    {lc_repeat, E | BLOCK | SHOW, "RR"},
    {lc_file_delete, F, "DEL"},
    {lc_file_delete, F | BLOCK, "DDEL"},                   // 25
    {lc_file_browse, F, "V"},
    {lc_file_browse, F | BLOCK, "VV"},
    {lc_file_edit, F, "E"},
    {lc_file_edit, F | BLOCK, "EE"},
    {lc_show_first, BEF | SHOW, "F"},                    // 30
    {lc_show_last, BEF | SHOW, "L"},
    {lc_tabs_line, BEF, "TABS"},
    {lc_cols_line, BEF, "COLS"},
    {lc_nothing, E | F | LC_BEFORE, "B"},
    {lc_insert, E | LC_INSERT | SHOW, "I"},              // 35
    {lc_nothing, E | LC_OVERLAY, "O"},
    {lc_nothing, E | LC_OVERLAY_BLOCK, "OO"},
    {lc_shift_right, E | SHOW, ")"},
    {lc_shift_left, E | SHOW, "("},
    {lc_shift_right, E | BLOCK | SHOW, "))"},              // 40
    {lc_shift_left, E | BLOCK | SHOW, "(("},
    {lc_shift_right, E | SHOW, ">"},
    {lc_shift_left, E | SHOW, "<"},
    {lc_shift_right, E | BLOCK | SHOW, ">>"},
    {lc_shift_left, E | BLOCK | SHOW, "<<"},              // 45
    {lc_lower_case, E | COUNTED | SHOW, "LC"},
    {lc_lower_case, E | BLOCK, "LCC"},
    {lc_upper_case, E | COUNTED | SHOW, "UC"},
    {lc_upper_case, E | BLOCK, "UCC"},
    {lc_make_data, E, "MD"},                             // 50
    {lc_line_recall, E | SHOW, "LR"},
    {lc_line_execute, B | E, "LEX"},
#if !defined(PLED16)
    {lc_start_application, BEF | SHOW, "SAA"},
#endif
    {nullptr, 0, ""},
};
// Each row asked for by name is the row of that name.
static_assert(lineCommandTable[ROW_LABEL].name.empty());
static_assert(lineCommandTable[ROW_AFTER].name == "A");
static_assert(lineCommandTable[ROW_BEFORE].name == "B");
static_assert(lineCommandTable[ROW_LEX].name == "LEX");
#if !defined(PLED16)
static_assert(lineCommandTable[ROW_SAA].name == "SAA");
#endif

int find_line_command(std::string_view name) {
    // The null handler ends the search before the end row's empty name is compared, and row 0 is
    // passed over, so an empty name gives -1. The match is exact: "MM" gives 8, "mm" gives -1.
    for (int row = 1; lineCommandTable[row].handler; ++row) {
        if (lineCommandTable[row].name == name) return row;
    }
    return -1;
}

MessageId check_mode(int row) {
    const uint32_t flags = lineCommandTable[row].flags;
    const RingItem* item = editor.currentItem;
    // Edit mode is asked first, so an item in edit mode that also has a listSpec is judged by the
    // edit flag alone. The current item must exist.
    if (item_in_edit_mode(*item)) return (flags & MODE_EDIT) ? MSG_NONE : MSG_NOT_OPTION_OF_EDIT;
    if (item->listSpec) return (flags & MODE_FLIST) ? MSG_NONE : MSG_NOT_OPTION_OF_FLIST;
    return (flags & MODE_BROWSE) ? MSG_NONE : MSG_NOT_OPTION_OF_BROWSE;
}

bool valid_on_line(const LineCommand& record, int row) {
    const uint32_t flags = lineCommandTable[row].flags;
    const uint32_t lineFlags = record.line->flags;
    if (lineFlags & LINE_TOP) return flags & (LC_AFTER | LC_INSERT | LC_GLOBAL_TARGET);
    if (lineFlags & LINE_BOTTOM) return flags & LC_BEFORE;
    // This exception has to come before the next test, which would refuse O on a TABS line along
    // with OO.
    if ((flags & LC_OVERLAY) && (lineFlags & LINE_TABS)) return true;
    if ((flags & (LC_OVERLAY | LC_OVERLAY_BLOCK)) && (lineFlags & (LINE_INFO | LINE_TABS | LINE_COLS))) return false;
    return true;
}

}  // namespace pled
