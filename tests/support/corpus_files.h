// The files of the real-world corpus that the corpus tests read: the corpus
// lies at $TOVRIN_CORPUS or /tmp/tovrin-corpus, and a test skips when it is
// absent.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin::testing {

// The regular files below the corpus's `part` folder ("md" or "yaml") whose
// extension is one of `extensions`, sorted; empty when there is no corpus.
inline std::vector<std::filesystem::path>
corpus_files(std::string_view part, std::initializer_list<std::string_view> extensions) {
    const char* configured = std::getenv("TOVRIN_CORPUS");
    std::filesystem::path root = configured ? configured : "/tmp/tovrin-corpus";
    if (std::filesystem::is_directory(root / part)) {
        root /= part;
    }
    std::vector<std::filesystem::path> files;
    std::error_code error;
    if (!std::filesystem::is_directory(root, error)) {
        return files;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() &&
            std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The Markdown files of the corpus (.md, .Rmd, .qmd).
inline std::vector<std::filesystem::path> markdown_corpus_files() {
    return corpus_files("md", {".md", ".Rmd", ".qmd"});
}

// The bytes of a file.
inline std::string read_corpus_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace tovrin::testing
