// A Windows program for the end-to-end tests of pled32.exe: appends each of
// its arguments after the first, as the C runtime split them, on a line of
// its own in brackets to the file the first names, and then "end". It shows
// what reached a program that pled32.exe started.
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::FILE* out = std::fopen(argv[1], "ab");
    if (!out) return 3;
    for (int i = 2; i < argc; ++i) std::fprintf(out, "[%s]\n", argv[i]);
    std::fprintf(out, "end\n");
    return std::fclose(out) == 0 ? 0 : 4;
}
