#pragma once
// Setting and removing environment variables in a test, on POSIX and on
// Windows alike (where the C library has neither setenv nor unsetenv), and
// the variable that names the user's own folder on each.

#include <cstdlib>
#include <string>

namespace pled::test {

// The variable the platform's home_folder() reads.
#ifdef _WIN32
inline constexpr const char* kHomeVariable = "USERPROFILE";
#else
inline constexpr const char* kHomeVariable = "HOME";
#endif

inline void set_environment(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

inline void unset_environment(const char* name) {
#ifdef _WIN32
    _putenv_s(name, "");  // an empty value removes the variable
#else
    unsetenv(name);
#endif
}

// Sets a variable for one scope; the old value (or none) comes back after.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        set_environment(name, value);
    }
    ~ScopedEnvironment() {
        if (had_) set_environment(name_, old_);
        else unset_environment(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

}  // namespace pled::test
