/*
 * Turns the text of a wrap setting into a kind and a width, and derives widths from the result.
 * Parsing refuses zero, and the width functions check that rule again through internal_check,
 * because a WrapMode can also be built without the parser.
 */
#include "core/wrap_mode.h"

#include "core/internal_error.h"

#include <optional>

namespace tovrin {
namespace {

bool has_column(WrapKind kind) {
    return kind == WrapKind::Column || kind == WrapKind::SentenceColumn;
}

std::optional<std::uint64_t> parse_width(std::string_view text) {
    // Only one sign is dropped: "++5" leaves "+5", which fails the digit test.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests for overflow before multiplying. With value 1844674407370955161 a digit 5 still
        // fits exactly, while a digit 6 is refused.
        if (value > (UINT64_MAX - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    if (value == 0) {
        return std::nullopt;
    }
    return value;
}

void check_width(const WrapMode& mode) {
    internal_check(!has_column(mode.kind) || mode.width != 0,
                   "Markdown wrap column width must be positive");
}

} // namespace

bool wrap_modes_equal(const WrapMode& a, const WrapMode& b) {
    // A leftover width must not matter: None with width 0 equals None with width 72.
    return a.kind == b.kind && (!has_column(a.kind) || a.width == b.width);
}

Expected<WrapMode, std::string> parse_wrap_mode(std::string_view text) {
    if (text == "none") {
        return WrapMode{WrapKind::None, 0};
    }
    if (text == "paragraph") {
        return WrapMode{WrapKind::Paragraph, 0};
    }
    if (text == "sentence") {
        return WrapMode{WrapKind::Sentence, 0};
    }
    constexpr std::string_view kSentencePrefix = "sentence:";
    WrapKind kind = WrapKind::Column;
    if (text.starts_with(kSentencePrefix)) {
        kind = WrapKind::SentenceColumn;
        text.remove_prefix(kSentencePrefix.size());
    }
    const std::optional<std::uint64_t> width = parse_width(text);
    if (!width) {
        return unexpected(std::string(kWrapModeError));
    }
    return WrapMode{kind, *width};
}

std::uint64_t wrap_column_of(const WrapMode& mode) {
    check_width(mode);
    return has_column(mode.kind) ? mode.width : 72;
}

WrapMode wrap_mode_for_indent(const WrapMode& mode, std::uint64_t indent) {
    check_width(mode);
    if (!has_column(mode.kind)) {
        return mode;
    }
    // Compared before subtracting because the unsigned difference would wrap. Width 80 with indent
    // 4 gives 76; indent 80 gives 0, raised to 1 so that the result passes check_width again.
    const std::uint64_t width = mode.width > indent ? mode.width - indent : 0;
    return WrapMode{mode.kind, width < 1 ? 1 : width};
}

} // namespace tovrin
