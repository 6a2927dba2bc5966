#include "core/state.h"

namespace pled {

// The one editor state of the process.
EditorState editor;

}  // namespace pled
