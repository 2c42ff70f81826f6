// Fuzzes the JSON and JSONC readers and writers: any valid UTF-8 text (the
// only kind the to-yaml command passes on) goes through parse_json_value and
// read_jsonc_text, which must answer with a value or one positioned error and
// must neither crash, nor run into undefined behaviour, nor stop the program.
// What strict JSON accepts, JSONC accepts too and writes the same flow line.
#include "core/utf8.h"
#include "json_to_yaml/json_to_yaml.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check_error(const tovrin::Diagnostic& error) {
    if (error.message.empty() || error.path || error.line < 1 || error.column < 1) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!tovrin::is_valid_utf8(text)) {
        return 0;
    }
    auto json = tovrin::parse_json_value(text, 3);
    std::string flow;
    if (json) {
        tovrin::write_json_flow(flow, *json);
        flow += '\n';
    } else {
        check_error(json.error());
        if (json.error().line < 4) {
            std::abort();
        }
    }
    auto yaml = tovrin::read_jsonc_text(text);
    if (yaml) {
        if (yaml->empty() || yaml->back() != '\n') {
            std::abort();
        }
    } else {
        check_error(yaml.error());
    }
    if (json && (!yaml || *yaml != flow)) {
        std::abort();
    }
    return 0;
}
