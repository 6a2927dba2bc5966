// Starting outside programs on a POSIX system.
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/command_words.h"
#include "platform/posix/interrupts.h"
#include "platform/posix/process_testing.h"
#include "platform/posix/shell_text.h"

extern char** environ;

namespace pled {
namespace {

const char* openerOverride = nullptr;

pid_t wait_for(pid_t pid, int* status) {
    for (;;) {
        const pid_t result = waitpid(pid, status, 0);
        if (result >= 0 || errno != EINTR) return result;
    }
}

// The exit status of a command; one ended by a signal counts as 128 + its
// number, as the shell reports it.
int exit_status_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Starts a program that runs on by itself: in a session of its own, away from
// the editor's terminal (its standard files are /dev/null), with the default
// signal handling. It is started by a short-lived go-between whose end the
// editor waits for, so the program becomes the child of init, which reaps it.
int launch_detached(char* const argv[]) {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    if (posix_spawnattr_init(&attributes) != 0) return -1;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        posix_spawnattr_destroy(&attributes);
        return -1;
    }
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    for (int fd = 0; fd <= 2; ++fd) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }

    int result = -1;
    const pid_t goBetween = fork();
    if (goBetween == 0) {
        pid_t program = 0;
        const int started = posix_spawnp(&program, argv[0], &actions, &attributes, argv, environ);
        _exit(started == 0 ? 0 : 127);
    }
    if (goBetween > 0) {
        int status = 0;
        if (wait_for(goBetween, &status) == goBetween && exit_status_of(status) == 0) result = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return result;
}

}  // namespace

const char* clear_screen_command() { return "clear"; }

int run_shell_command(const char* commandLine) { return run_shell_command(commandLine, nullptr, nullptr); }

int run_shell_command(const char* commandLine, const char* mark, const char* word) {
    // As with system(): while the editor waits, Ctrl-C and Ctrl-\ are for the
    // command, not for the editor.
    const InterruptsIgnored ignored;

    int result = -1;
    try {
        std::vector<std::string> arguments;
        if (!commandLine) return -1;
        if (mark) {
            if (!shell_arguments(commandLine, mark, word, arguments)) return -1;
        } else {
            arguments = {"-c", commandLine};
        }
        std::vector<char*> argv;
        char shell[] = "sh";
        argv.push_back(shell);
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);

        posix_spawnattr_t attributes;
        if (posix_spawnattr_init(&attributes) != 0) return -1;
        sigset_t standard;
        sigset_t none;
        sigemptyset(&standard);
        sigaddset(&standard, SIGINT);
        sigaddset(&standard, SIGQUIT);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &standard);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        pid_t pid = 0;
        if (posix_spawn(&pid, "/bin/sh", nullptr, &attributes, argv.data(), environ) == 0) {
            int status = 0;
            if (wait_for(pid, &status) == pid) result = exit_status_of(status);
        }
        posix_spawnattr_destroy(&attributes);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return result;
}

int start_program(const char* commandLine) { return start_program(commandLine, nullptr, nullptr); }

int start_program(const char* commandLine, const char* mark, const char* word) {
    try {
        std::vector<std::string> words;
        if (!commandLine || !split_command_line(commandLine, words, mark, word) || words.empty()) return -1;
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        return launch_detached(argv.data());
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

void set_opener_program(const char* program) { openerOverride = program; }

const char* name_argument_prefix(const char* name) { return name[0] == '-' ? "./" : ""; }

int open_with_associated_program(const char* path) {
    if (!path) return -1;
#if defined(__APPLE__)
    char opener[] = "open";
#else
    char opener[] = "xdg-open";
#endif
    // The path is one argument of its own: nothing in it is read by a shell,
    // and a name that begins with '-' is not taken for an option.
    try {
        std::string argument = std::string(name_argument_prefix(path)) + path;
        char* argv[] = {openerOverride ? const_cast<char*>(openerOverride) : opener, argument.data(), nullptr};
        return launch_detached(argv);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

bool split_command_line(const char* text, std::vector<std::string>& words, const char* mark, const char* word) {
    words.clear();
    const size_t markLength = mark ? std::strlen(mark) : 0;
    std::string current;
    bool inWord = false;
    char quote = '\0';  // the quote the text is in, or none
    for (const char* at = text; *at; ++at) {
        if (markLength && std::strncmp(at, mark, markLength) == 0) {
            current += word ? word : "";
            inWord = true;
            at += markLength - 1;
            continue;
        }
        const char c = *at;
        if (quote == '\'') {
            if (c == '\'') quote = '\0';
            else current += c;
            continue;
        }
        if (quote == '"') {
            if (c == '"') {
                quote = '\0';
            } else if (c == '\\' && at[1] && std::string_view("\"\\$`\n").find(at[1]) != std::string_view::npos) {
                if (*++at != '\n') current += *at;
            } else {
                current += c;
            }
            continue;
        }
        if (c == '\\' && at[1] == '\n') {  // a continued line: both vanish
            ++at;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(current);
            current.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '\\' && at[1] && !(markLength && std::strncmp(at + 1, mark, markLength) == 0)) {
            current += *++at;
        } else {
            current += c;
        }
    }
    if (quote) return false;
    if (inWord) words.push_back(current);
    return true;
}

}  // namespace pled
