// Fuzzes the reader of tovrin.toml: any bytes go through parse_config_text,
// which must answer with a Config or one error at line 1, column 1, and must
// neither crash, nor run into undefined behaviour, nor stop the program.
#include "config/config_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto config = tovrin::parse_config_text(text);
    if (!config) {
        const tovrin::Diagnostic& error = config.error();
        if (error.message.empty() || error.path || error.line != 1 || error.column != 1) {
            std::abort();
        }
    } else if (config->config_dir) {
        std::abort();
    }
    return 0;
}
