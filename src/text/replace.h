#pragma once
// What the user is told of a replacement of a file's text that did not end
// as it began (platform/files.h does the writing and the finishing): the
// write in place that failed and kept the complete text elsewhere, and the
// interrupted write that the next opening or listing of the file finished,
// or could not finish since the file changed meanwhile.

namespace pled {

// `lead` followed by the full path of the kept copy, cut to the length of a
// line; in memory held from start-up.
const char* kept_copy_info(const char* lead, const char* keptCopy);

// Before a file is read (`opening`) or listed: finishes the write in place
// that was cut off on it, or puts an INFO line into the current item saying
// where its text is. A file whose write a listing just finished is opened
// with the INFO line that says so.
void finish_interrupted_save(const char* fileName, bool opening = true);
// Before a folder is listed: the same for each file of `folder` (empty: the
// working one) whose name matches `pattern`.
void finish_interrupted_saves_in(const char* folder, const char* pattern);

}  // namespace pled
