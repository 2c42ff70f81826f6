// The outside formatters that code inside a document can be handed to: the
// form of a formatter command, the fixed table of names that resolve to the
// built-in formatters, and the formatters known to one document.
#pragma once

#include "core/diagnostic.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// One outside formatter command.
struct FormatterSpec {
    // The program and its arguments; an argument that is exactly "{path}" is
    // replaced by the made-up file name of a run.
    std::vector<std::string> command;
    std::string path_suffix; // tells the formatter the language (".R", ".md", ...)
    bool notebook = false;   // the chunk travels as a one-cell notebook
};

struct FormatterEntry {
    FormatterSpec spec;
    // A missing or failing formatter leaves its chunk unchanged with a note
    // instead of failing the document.
    bool optional = false;
};

// The formatters known to one document and the notes their runs left.
struct FormatterRegistry {
    std::optional<std::filesystem::path> document_path; // set by the pipeline after building
    std::map<std::string, FormatterEntry> entries;      // names compared byte for byte
    std::vector<Diagnostic> reports; // notes of optional formatters that were missing or failed
};

// The built-in formatter of that exact name (case-sensitive); none for any
// other name, also for plain "prettier".
std::optional<FormatterSpec> builtin_formatter_spec(std::string_view name);

// "prettier --stdin-filepath {path}" with the given suffix; prettier picks its
// parser from the suffix of the file name.
FormatterSpec prettier_formatter_spec(std::string_view path_suffix);

// One row of the alias table: a lookup name and the built-in it stands for.
struct DefaultAlias {
    std::string_view name;
    std::string_view builtin;
};

inline constexpr std::size_t kDefaultAliasCount = 36;

using DefaultAliasTable = std::array<DefaultAlias, kDefaultAliasCount>;

// Every built-in under its own name, then the language names, in search order.
extern const DefaultAliasTable kDefaultAliases;

// The built-in that a name stands for, compared as exact bytes; none for a
// name outside the table.
std::optional<std::string_view> default_alias_builtin(std::string_view name);

} // namespace tovrin
