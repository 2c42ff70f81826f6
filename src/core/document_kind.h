// Which formatter handles a file, decided by the extension of its name.
#pragma once

#include <cstdint>
#include <filesystem>

namespace tovrin {

enum class DocumentKind : std::uint8_t {
    Markdown = 0,
    Yaml = 1,
    Python = 2,
    R = 3,
    Unsupported = 4,
};

// md, qmd, rmd: Markdown; yml, yaml: YAML; py: Python; r: R; ASCII letter case
// ignored. Everything else, names without an extension and hidden files whose
// only dot is the first character are unsupported.
DocumentKind document_kind_for_path(const std::filesystem::path& path);

// Whether the file is R Markdown or Quarto (qmd, rmd; letter case ignored),
// whose Markdown pandoc reads.
bool read_by_pandoc(const std::filesystem::path& path);

} // namespace tovrin
