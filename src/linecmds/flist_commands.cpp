// The line commands of a file list: they open or delete what their rows name.
#include "files/flist.h"
#include "linecmds/handlers.h"

namespace pled {

int lc_file_delete(TextLine* first, TextLine* last, int) { return delete_list_files(first, last); }

int lc_file_browse(TextLine* first, TextLine* last, int) { return open_list_rows(first, last, false); }

int lc_file_edit(TextLine* first, TextLine* last, int) { return open_list_rows(first, last, true); }

}  // namespace pled
