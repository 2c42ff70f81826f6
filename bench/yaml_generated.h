// Input shared by the YAML benchmarks: a generated deployment-like file of a
// given size, and the YAML files of the real-world corpus.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tovrin::bench {

// A YAML text of at least `bytes` bytes: services with nested mappings and
// sequences, flow collections, quoted and block scalars, comments, anchors
// and aliases.
std::string generated_yaml(std::size_t bytes);

// The directory of the corpus's YAML files: $TOVRIN_CORPUS/yaml, by default
// /tmp/tovrin-corpus/yaml.
std::filesystem::path yaml_corpus_directory();

// The paths of the corpus's YAML files, in a stable order; empty without a corpus.
std::vector<std::filesystem::path> yaml_corpus_paths();

// The whole text of a file.
std::string read_whole_file(const std::filesystem::path& path);

} // namespace tovrin::bench
