// Fuzzes the JSON5 reader and its YAML writers: any valid UTF-8 text (the
// only kind the to-yaml command passes on) goes through read_json5_text, which
// must answer with YAML text ending in a line feed or with one positioned
// error, and must neither crash, nor run into undefined behaviour, nor stop
// the program. Errors stand inside the input: never below its last line.
#include "core/utf8.h"
#include "json_to_yaml/json5_to_yaml.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Lines as the JSON5 reader counts them: LF, CR, CR LF, U+2028, U+2029.
std::uint64_t count_json5_lines(std::string_view text) {
    std::uint64_t lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++lines;
        } else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
                   (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            ++lines;
        }
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!tovrin::is_valid_utf8(text)) {
        return 0;
    }
    auto yaml = tovrin::read_json5_text(text);
    if (yaml) {
        if (yaml->empty() || yaml->back() != '\n' || !tovrin::is_valid_utf8(*yaml)) {
            std::abort();
        }
        return 0;
    }
    const tovrin::Diagnostic& error = yaml.error();
    if (error.path || error.line < 1 || error.column < 1 || error.line > count_json5_lines(text) ||
        error.message.rfind("invalid JSON5: ", 0) != 0 ||
        error.message.find('\n') != std::string::npos) {
        std::abort();
    }
    return 0;
}
