// Measuring loops shared by the benchmarks of whole files: one file formatted
// as `tovrin format` formats it, the same file only read, and a directory
// tree read the least a tool can (the floor that runs are compared against).
#pragma once

#include "core/document_kind.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

namespace tovrin::bench {

// Formats the file's text (read once) with the default options and
// configuration on every iteration; bytes per second of the text.
void measure_file_formatting(benchmark::State& state, const std::filesystem::path& path,
                             DocumentKind kind);

// Reads the file whole on every iteration; bytes per second.
void measure_file_reading(benchmark::State& state, const std::filesystem::path& path);

struct TreeRead {
    std::size_t files = 0;
    std::size_t bytes = 0;
};

// Walks the tree and reads every regular file that `keep` accepts in blocks
// of 64 KiB, keeping nothing.
TreeRead read_tree_minimal(const std::filesystem::path& root,
                           bool (*keep)(const std::filesystem::path&));

// A prefix followed by a number, for the names and texts of generated trees.
std::string numbered(std::string_view prefix, long number);

} // namespace tovrin::bench
