// Sets or removes an environment variable for the length of a test and puts
// back what was there before.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace tovrin::testing {

class EnvironmentGuard {
public:
    // Sets the variable to value, or removes it when there is none.
    EnvironmentGuard(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            saved_ = old;
        }
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvironmentGuard() {
        if (saved_) {
            ::setenv(name_, saved_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

} // namespace tovrin::testing
