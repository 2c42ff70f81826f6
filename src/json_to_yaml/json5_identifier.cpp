// The characters of a JSON5 IdentifierName, by Unicode general category.
#include "json_to_yaml/json5_identifier.h"

#include "core/unicode.h"
#include "core/utf8.h"

namespace tovrin {

// Decides which code points may start or continue a name, answering for ASCII directly and for the
// rest by general category. The start test is part of the continuation test, and the whole-name
// check decodes UTF-8 one character at a time, holding the first to the former and the others to
// the latter.
bool is_json5_identifier_start(char32_t c) {
    if (c == U'$' || c == U'_') {
        return true;
    }
    if (c < 0x80) {
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    }
    switch (general_category(c)) {
    case GeneralCategory::Lu:
    case GeneralCategory::Ll:
    case GeneralCategory::Lt:
    case GeneralCategory::Lm:
    case GeneralCategory::Lo:
    case GeneralCategory::Nl:
        return true;
    default:
        return false;
    }
}

bool is_json5_identifier_part(char32_t c) {
    if (is_json5_identifier_start(c)) {
        return true;
    }
    if (c < 0x80) {
        return c >= U'0' && c <= U'9';
    }
    // The two joiners are format characters (category Cf), which the switch below does not accept.
    if (c == 0x200C || c == 0x200D) {
        return true;
    }
    switch (general_category(c)) {
    case GeneralCategory::Mn:
    case GeneralCategory::Mc:
    case GeneralCategory::Nd:
    case GeneralCategory::Pc:
        return true;
    default:
        return false;
    }
}

bool is_json5_identifier_name(std::string_view text) {
    // The loop would accept an empty text, so it is refused here.
    if (text.empty()) {
        return false;
    }
    std::size_t offset = 0;
    bool first = true;
    while (offset < text.size()) {
        const DecodedChar decoded = decode_utf8_char(text, offset);
        if (first ? !is_json5_identifier_start(decoded.code_point)
                  : !is_json5_identifier_part(decoded.code_point)) {
            return false;
        }
        first = false;
        offset += decoded.length;
    }
    return true;
}

} // namespace tovrin
