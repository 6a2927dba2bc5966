#pragma once
// The large text files the benchmarks read, made once in /tmp.

#include <functional>
#include <string>

namespace pled::test {

// A file of `lines` lines of words, about 60 bytes each with the line end (LF,
// or CR LF as the editor saves them); made on first use and kept for later runs.
// With `tabs` the lines are indented by 0 to 3 tabs, as source files are, and
// every fifth has a tab before a comment at its end.
std::string generated_file(long lines, bool crlf = false, bool tabs = false);

// Makes the file `name` once and returns its name: append(i, buffer) appends
// line i (from 0) with its line end, for every i below `lines`. It is written
// as `name`.part and then renamed, so that a run cut short leaves no half-made
// file for the next one.
std::string file_made_once(const std::string& name, long lines,
                           const std::function<void(long, std::string&)>& append);

}  // namespace pled::test
