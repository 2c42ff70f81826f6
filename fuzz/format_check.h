// What the harnesses that format whole documents share: printing a finding
// whole and readable, and the check every formatted text must pass, that
// verification accepts it and formatting it again changes nothing.
#pragma once

#include "core/document_kind.h"
#include "core/options.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tovrin_fuzz {

// The text with control bytes other than LF written as \xNN.
std::string printable(const std::string& text);

// The text after the selector byte, when the input has a selector, is not
// longer than a few kilobytes (longer inputs only slow the search down) and
// is valid UTF-8 (the only text the pipeline formats).
std::optional<std::string> text_after_selector(const std::uint8_t* data, std::size_t size);

// The options the selector byte chooses for every harness: one of eight wrap
// modes by the low three bits (the default 72 columns, none, paragraph,
// sentence, 40, 20 and 1 columns, sentences filled to 30 columns) and
// canonical layout by 0x20. No outside formatter runs: a chunk or a
// directive naming one would start a child process for every input.
tovrin::FormatOptions options_from_selector(std::uint8_t selector);

// Prints what was found, the input, the output and a detail, then aborts so
// that libFuzzer keeps the input.
[[noreturn]] void fail(const char* what, const std::string& input, const std::string& output,
                       const std::string& detail);

// Formats the text named by path (its kind from its extension) with the
// options and --verify on. An input refused with a diagnostic ends the
// check: that is an answer, not a fault (--verify refuses output whose
// YAML it cannot prove unchanged). Otherwise the output must be the one
// given without --verify, and it must format (with --verify on) to itself.
// Internal errors throw and end the run.
void check_formats_stably(const char* path, const std::string& input,
                          const tovrin::FormatOptions& options);

} // namespace tovrin_fuzz
