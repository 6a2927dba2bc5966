#include "linecmds/prefix.h"

namespace pled {

// Prefix entries are taken as typed until the line commands exist; then this
// checks them against the line-command table.
int scan_prefix() { return 0; }

}  // namespace pled
