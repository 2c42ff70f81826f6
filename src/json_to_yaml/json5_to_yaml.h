// Writes a JSON5 text as YAML text: one flow line when the input held no
// comment, block form with two spaces per level and the comment lines
// otherwise.
#pragma once

#include "core/diagnostic.h"
#include "core/expected.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tovrin {

// The YAML text for a JSON5 input text, always ending with a line feed, or the
// reader's error (without path). When the text is written in flow form and
// root_item_ends is given, the end of each root item in the YAML text (where
// its comma or the closing bracket stands) is added to it; when it is written
// in block form and root_item_starts is given, the start of each root item's
// lines, its comment lines first.
Expected<std::string, Diagnostic>
read_json5_text(std::string_view text, std::vector<std::size_t>* root_item_ends = nullptr,
                std::vector<std::size_t>* root_item_starts = nullptr);

// The YAML text read_json5_text writes for a part of a longer text, in block
// form when block is set and in flow form otherwise, whatever comments the
// part holds; the decoded keys of a root object are added to root_keys, and
// one already there fails the read. Nothing on any fault: the whole text
// then reports it.
std::optional<std::string> read_json5_part(std::string_view text, bool block,
                                           std::unordered_set<std::string>& root_keys,
                                           std::vector<std::size_t>* root_item_ends,
                                           std::vector<std::size_t>* root_item_starts);

} // namespace tovrin
