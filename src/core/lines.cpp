#include "core/lines.h"

#include "core/ascii.h"
#include "core/word_bits.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tovrin {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the word-wise line break search assumes little-endian words");

// Marks the high bit of every byte of word that equals the repeated byte
// pattern. Bytes above the first match may be marked falsely, so only the
// lowest mark is meaningful.
std::uint64_t bytes_equal(std::uint64_t word, std::uint64_t pattern) {
    const std::uint64_t x = word ^ pattern;
    return (x - kEveryByteOne) & ~x & kEveryByteHighBit;
}

constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7FULL;

// Marks the high bit of every byte of word that equals the repeated byte
// pattern, and of no other byte: no carry crosses a byte, so the marks can be
// counted.
std::uint64_t bytes_equal_exact(std::uint64_t word, std::uint64_t pattern) {
    const std::uint64_t x = word ^ pattern;
    return ~(((x & kLowBits) + kLowBits) | x | kLowBits);
}

// The number of bytes marked by bytes_equal_exact: the multiplication sums
// the eight one-bit flags into the top byte, without a popcount instruction
// the target may lack.
std::size_t count_marks(std::uint64_t marks) {
    return static_cast<std::size_t>(((marks >> 7) * kEveryByteOne) >> 56);
}

#if defined(__SSE2__)
// The set bits of a sixteen-bit mask, summed in place without a popcount
// instruction the target may lack.
std::size_t count_mask_bits(unsigned mask) {
    mask = mask - ((mask >> 1) & 0x5555U);
    mask = (mask & 0x3333U) + ((mask >> 2) & 0x3333U);
    mask = (mask + (mask >> 4)) & 0x0F0FU;
    return static_cast<std::size_t>((mask + (mask >> 8)) & 0x1FU);
}
#endif

} // namespace

bool blank_ends_line_within(std::string_view text, std::size_t start, std::size_t end) {
    const std::string_view upto = text.substr(0, std::min(end, text.size()));
    for (std::size_t at = find_line_break(upto, start); at != std::string_view::npos;
         at = find_line_break(upto, at + 1)) {
        if (at > start && (upto[at - 1] == ' ' || upto[at - 1] == '\t')) {
            return true;
        }
    }
    return false;
}

std::size_t find_line_break(std::string_view text, std::size_t from) {
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t index = from;
#if defined(__SSE2__)
    // Every line read and every text written passes through here, so where
    // the target has SSE2 (every x86-64 does) sixteen bytes are compared
    // with two instructions; the word-wise loop below finishes the tail.
    const __m128i line_feed = _mm_set1_epi8('\n');
    const __m128i carriage_return = _mm_set1_epi8('\r');
    for (; index + 16 <= size; index += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + index));
        const unsigned marks = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_cmpeq_epi8(bytes, line_feed), _mm_cmpeq_epi8(bytes, carriage_return))));
        if (marks != 0) {
            return index + static_cast<std::size_t>(std::countr_zero(marks));
        }
    }
#endif
    for (; index + 8 <= size; index += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + index, sizeof word);
        const std::uint64_t marks =
            bytes_equal(word, kEveryByteOne * '\n') | bytes_equal(word, kEveryByteOne * '\r');
        if (marks != 0) {
            return index + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
        }
    }
    for (; index < size; ++index) {
        if (data[index] == '\n' || data[index] == '\r') {
            return index;
        }
    }
    return std::string_view::npos;
}

std::size_t find_last_line_break(std::string_view text, std::size_t from, std::size_t to) {
    const char* data = text.data();
    std::size_t index = std::min(to, text.size());
#if defined(__SSE2__)
    const __m128i line_feed = _mm_set1_epi8('\n');
    const __m128i carriage_return = _mm_set1_epi8('\r');
    for (; index >= from + 16; index -= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + index - 16));
        const unsigned marks = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_cmpeq_epi8(bytes, line_feed), _mm_cmpeq_epi8(bytes, carriage_return))));
        if (marks != 0) {
            return index - 16 + static_cast<std::size_t>(31 - std::countl_zero(marks));
        }
    }
#endif
    for (; index >= from + 8; index -= 8) {
        std::uint64_t word;
        std::memcpy(&word, data + index - 8, sizeof word);
        // Exact marks: the highest one must be a real match.
        const std::uint64_t marks = bytes_equal_exact(word, kEveryByteOne * '\n') |
                                    bytes_equal_exact(word, kEveryByteOne * '\r');
        if (marks != 0) {
            return index - 8 + static_cast<std::size_t>(63 - std::countl_zero(marks)) / 8;
        }
    }
    for (; index > from; --index) {
        if (data[index - 1] == '\n' || data[index - 1] == '\r') {
            return index - 1;
        }
    }
    return std::string_view::npos;
}

std::size_t count_source_lines(std::string_view text) {
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t lines = 0;
    std::size_t index = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time, as find_line_break searches; the same counts
    // as the word-wise loop below, which finishes the tail.
    const __m128i line_feed = _mm_set1_epi8('\n');
    const __m128i carriage_return = _mm_set1_epi8('\r');
    for (; index + 16 <= size; index += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + index));
        const auto lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, line_feed)));
        const auto cr =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, carriage_return)));
        if ((lf | cr) == 0) {
            continue;
        }
        const unsigned lone_cr = cr & ~(lf >> 1);
        lines += count_mask_bits(lf) + count_mask_bits(lone_cr);
        if ((cr >> 15) != 0 && index + 16 < size && data[index + 16] == '\n') {
            --lines;
        }
    }
#endif
    for (; index + 8 <= size; index += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + index, sizeof word);
        // Most words of ordinary text hold no break; the cheaper test, which
        // never misses one, passes them over.
        if ((bytes_equal(word, kEveryByteOne * '\n') | bytes_equal(word, kEveryByteOne * '\r')) ==
            0) {
            continue;
        }
        const std::uint64_t lf = bytes_equal_exact(word, kEveryByteOne * '\n');
        const std::uint64_t cr = bytes_equal_exact(word, kEveryByteOne * '\r');
        // A carriage return followed by a line feed in the same word ends no
        // line of its own; the line feed does.
        const std::uint64_t lone_cr = cr & ~(lf >> 8);
        lines += count_marks(lf) + count_marks(lone_cr);
        // The same for a carriage return in the last byte and a line feed
        // starting the next word.
        if ((cr >> 63) != 0 && index + 8 < size && data[index + 8] == '\n') {
            --lines;
        }
    }
    for (; index < size; ++index) {
        const bool lone_cr = data[index] == '\r' && (index + 1 == size || data[index + 1] != '\n');
        if (data[index] == '\n' || lone_cr) {
            ++lines;
        }
    }
    if (size > 0 && data[size - 1] != '\n' && data[size - 1] != '\r') {
        ++lines;
    }
    return lines;
}

std::optional<SourceLine> next_source_line(LineIterator& lines) {
    const std::string_view text = lines.text;
    const std::size_t start = lines.position;
    if (start >= text.size()) {
        return std::nullopt;
    }
    const std::size_t brk = find_line_break(text, start);
    std::size_t content_end = text.size();
    std::size_t next = text.size();
    if (brk != std::string_view::npos) {
        content_end = brk;
        const bool crlf = text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n';
        next = brk + (crlf ? 2 : 1);
    }
    lines.position = next;
    // start <= content_end <= next <= size: the views need no bounds checks.
    const char* data = text.data();
    return SourceLine{std::string_view(data + start, next - start),
                      std::string_view(data + start, content_end - start),
                      std::string_view(data + content_end, next - content_end), start};
}

bool is_blank_line(std::string_view content) {
    // Most lines start with text: their first byte answers.
    if (!content.empty() && content.front() != ' ' && content.front() != '\t') {
        return false;
    }
    // Indentation, the common case, goes in one step.
    content.remove_prefix(leading_spaces(content));
    return std::all_of(content.begin(), content.end(),
                       [](char c) { return c == ' ' || c == '\t'; });
}

std::size_t indent_columns(std::string_view line) {
    // The run of spaces that opens the line, its columns one each, goes in
    // one step: a line nested deep in a list has thousands of them.
    return indent_columns(line, leading_spaces(line));
}

std::size_t indent_columns(std::string_view line, std::size_t spaces) {
    std::size_t column = spaces;
    for (const char c : line.substr(column)) {
        if (c == ' ') {
            ++column;
        } else if (c == '\t') {
            column += 4 - column % 4;
        } else {
            break;
        }
    }
    return column;
}

bool ends_with_line_break(std::string_view text) {
    return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

std::string_view final_line_break(std::string_view text) {
    if (text.ends_with("\r\n")) {
        return text.substr(text.size() - 2);
    }
    return text.substr(ends_with_line_break(text) ? text.size() - 1 : text.size());
}

bool ends_in_hard_break(std::string_view text) {
    const std::string_view ending = final_line_break(text);
    const std::string_view body = text.substr(0, text.size() - ending.size());
    const std::size_t last = body.find_last_not_of(" \t");
    return !ending.empty() && body.ends_with("  ") && last != std::string_view::npos &&
           body[last] != '\n' && body[last] != '\r';
}

void ensure_line_break(std::string& text, std::string_view ending) {
    if (!text.empty() && !ends_with_line_break(text)) {
        text.append(ending);
    }
}

std::string with_crlf_line_breaks(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '\n' && (index == 0 || text[index - 1] != '\r')) {
            out.push_back('\r');
        }
        out.push_back(text[index]);
    }
    return out;
}

} // namespace tovrin
