// Input text made fit for a one-line diagnostic.
#include "json_to_yaml/message_text.h"

#include "core/utf8.h"

namespace tovrin {

std::string message_text(std::string_view source) {
    std::size_t cut = source.size();
    if (cut > kMessageTextLimit) {
        cut = kMessageTextLimit;
        // A three-byte character starting at byte 39 moves the cut from 40 back to 39, so it is
        // left out whole.
        while (!is_char_boundary(source, cut)) {
            --cut;
        }
    }
    std::string out;
    std::size_t at = 0;
    while (at < cut) {
        const DecodedChar decoded = decode_utf8_char(source, at);
        const char32_t c = decoded.code_point;
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) {
                out += kHex[(c >> shift) & 0xF];
            }
        } else {
            out.append(source.substr(at, decoded.length));
        }
        at += decoded.length;
    }
    // The limit counts source bytes, not output: 40 one-byte control characters come out as 240
    // bytes.
    if (cut < source.size()) {
        out += "...";
    }
    return out;
}

} // namespace tovrin
