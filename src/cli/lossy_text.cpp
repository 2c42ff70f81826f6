#include "cli/lossy_text.h"

#include "core/utf8.h"

namespace tovrin::cli {

std::string lossy_text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const auto fault = validate_utf8(bytes);
        if (!fault) {
            out.append(bytes);
            break;
        }
        out.append(bytes.substr(0, fault->valid_up_to));
        out.append("\xEF\xBF\xBD");
        // A sequence cut off by the end of the input is replaced as a whole.
        const std::size_t rest = bytes.size() - fault->valid_up_to;
        const std::size_t skip = fault->error_length == 0 ? rest : fault->error_length;
        bytes.remove_prefix(fault->valid_up_to + skip);
    }
    return out;
}

bool is_valid_utf8(std::string_view bytes) {
    return !validate_utf8(bytes).has_value();
}

} // namespace tovrin::cli
