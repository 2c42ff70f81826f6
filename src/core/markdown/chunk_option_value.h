// The YAML form of one R value from a chunk header ({r, echo=FALSE, ...}),
// for the "#| key: value" line that takes the option's place.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

// knitr evaluates header values as R code but reads "#|" values as YAML, so
// each value must be written in the YAML form that knitr reads back as the
// same R value: the logical constants and NULL as YAML's, plain decimal
// numbers as they are, anything else as "!expr" and its R code. Nothing when
// the code cannot be written as a plain YAML scalar that reads back as itself.
std::optional<std::string> chunk_option_yaml_value(std::string_view r_value);

// Whether the option name, written as a plain YAML key, reads back as the
// same name: YAML 1.1 readers such as R's yaml package take keys like "n",
// "y", "on" or "no" for booleans and "1" for a number.
bool chunk_option_key_reads_back(std::string_view key);

} // namespace tovrin
