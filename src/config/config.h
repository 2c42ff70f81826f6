// The configuration of a tovrin.toml file, which is also the effective
// configuration of one formatted file.
#pragma once

#include <string>

namespace tovrin {

// A template delimiter pair such as "{{" and "}}"; text between them is
// template code and is left alone.
struct DelimiterPair {
    std::string open;
    std::string close;

    friend bool operator==(const DelimiterPair&, const DelimiterPair&) = default;
};

} // namespace tovrin
