/*
 * Supplies YAML input in two ways: it builds a text by appending numbered services until a size is
 * reached, and it finds and reads the corpus files on disk. The generated text depends on the
 * requested size alone, so runs of the same size measure the same bytes. For the corpus, the
 * directory function feeds the path list, and callers read each path themselves. A file that
 * cannot be opened reads as an empty text, not as an error.
 */
#include "yaml_generated.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tovrin::bench {
namespace {

// One service of a made-up deployment file: nested mappings and sequences,
// flow collections, quoted and block scalars, comments, anchors and aliases.
void append_service(std::string& text, int index) {
    // The number goes into the service key and the anchor, so keys do not repeat and each alias
    // refers to the anchor of its own service.
    const std::string n = std::to_string(index);
    text += "# service " + n + "\n";
    text += "service_" + n + ":\n";
    text += "  image: \"registry.example.org/team/app-" + n + ":1.2." + n + "\"\n";
    text += "  replicas: " + std::to_string(index % 7 + 1) + "\n";
    text += "  labels: {tier: backend, owner: team-" + n + ", canary: false}\n";
    // The last port stays between 8000 and 8999: service 1234 gets 8234.
    text += "  ports: [80, 443, " + std::to_string(8000 + index % 1000) + "]\n";
    text += "  env:\n";
    text += "    - name: LOG_LEVEL\n";
    text += "      value: 'debug: verbose'  # quoted because of the colon\n";
    text += "    - name: TIMEOUT\n";
    text += "      value: 30s\n";
    text += "  defaults: &defaults_" + n + "\n";
    text += "    retries: 3\n";
    text += "    backoff: 2.5\n";
    text += "  override: *defaults_" + n + "\n";
    text += "  script: |\n";
    text += "    set -e\n";
    text += "    echo \"starting service " + n + "\"\n";
    text += "    exec /usr/bin/app --port 8080\n";
    text += "  description: >-\n";
    text += "    A folded description that runs over\n";
    text += "    two lines of text.\n";
    text += "  checks:\n";
    text += "    - [http, /health, 200]\n";
    text += "    - {kind: tcp, port: 5432}\n";
    text += "\n";
}

} // namespace

std::string generated_yaml(std::size_t bytes) {
    std::string text;
    // The last service begins below the target size and may run past it; the extra 1024 bytes hold
    // that overshoot without another allocation.
    text.reserve(bytes + 1024);
    for (int index = 0; text.size() < bytes; ++index) {
        append_service(text, index);
    }
    return text;
}

std::filesystem::path yaml_corpus_directory() {
    const char* root = std::getenv("TOVRIN_CORPUS");
    return std::filesystem::path(root != nullptr ? root : "/tmp/tovrin-corpus") / "yaml";
}

std::vector<std::filesystem::path> yaml_corpus_paths() {
    std::vector<std::filesystem::path> paths;
    std::error_code error;
    // With the error code, a directory that cannot be opened gives an iterator already at its end,
    // so the list stays empty and nothing is thrown. Subdirectories are not entered.
    for (const auto& entry : std::filesystem::directory_iterator(yaml_corpus_directory(), error)) {
        if (entry.is_regular_file()) {
            paths.push_back(entry.path());
        }
    }
    // Directory iteration has no specified order, so sorting is what keeps it stable.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string read_whole_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace tovrin::bench
