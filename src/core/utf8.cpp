/*
 * Validates, decodes, counts and writes UTF-8. validate_utf8 does the strict checking and reports
 * the first fault as a position and a length; the error messages and lossy_utf8 are built on that
 * pair. Decoding and counting do not repeat the check of continuation bytes, so their text must
 * have been validated before. Long runs are read eight bytes at a time, with bit tests that do not
 * depend on the machine's byte order.
 */
#include "core/utf8.h"

#include "core/internal_error.h"
#include "core/word_bits.h"

#include <bit>
#include <cstring>

namespace tovrin {
namespace {

// Gives 0 for a byte that cannot start a character: the continuation bytes 80 to BF, C0 and C1
// (which could only begin overlong forms), and F5 to FF (above U+10FFFF).
std::size_t sequence_width(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// Four leads narrow the range of the byte after them: E0 and F0 to shut out overlong forms, ED to
// shut out the surrogates (ED A0 would begin U+D800), F4 to stay within U+10FFFF. With that
// settled at the second byte, the later ones need only be continuation bytes.
bool second_byte_allowed(unsigned char lead, unsigned char second) {
    switch (lead) {
    case 0xE0:
        return second >= 0xA0 && second <= 0xBF;
    case 0xED:
        return second >= 0x80 && second <= 0x9F;
    case 0xF0:
        return second >= 0x90 && second <= 0xBF;
    case 0xF4:
        return second >= 0x80 && second <= 0x8F;
    default:
        return is_utf8_continuation(second);
    }
}

std::uint64_t load_word(const char* bytes) {
    // Copied with memcpy because the address need not be aligned for a 64-bit read. The caller
    // makes sure that eight bytes are there.
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Number of continuation bytes (10xxxxxx) in an 8-byte word.
std::size_t continuation_bytes_in(std::uint64_t word) {
    // The shift brings bit 6 of each byte under its bit 7, so a high bit survives where bit 7 is
    // set and bit 6 is clear: A9 (10101001) counts, C3 (11000011) does not. Bits carried in from a
    // neighbouring byte land in bit 0 and are masked off.
    return static_cast<std::size_t>(std::popcount(word & ~(word << 1) & kEveryByteHighBit));
}

} // namespace

std::optional<Utf8Error> validate_utf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t index = 0;
    while (index < size) {
        // Skip ASCII a word at a time: most input is plain ASCII.
        while (index + 8 <= size && (load_word(bytes.data() + index) & kEveryByteHighBit) == 0) {
            index += 8;
        }
        // The word loop can end exactly at the size, where data[index] would be past the end.
        if (index >= size) {
            break;
        }
        const unsigned char lead = data[index];
        if (lead < 0x80) {
            ++index;
            continue;
        }
        const std::size_t start = index;
        const std::size_t width = sequence_width(lead);
        if (width == 0) {
            return Utf8Error{start, 1};
        }
        for (std::size_t k = 1; k < width; ++k) {
            if (start + k >= size) {
                // The bytes so far were all allowed and the input ran out, which length 0 marks as
                // incomplete rather than wrong.
                return Utf8Error{start, 0};
            }
            const unsigned char next = data[start + k];
            const bool allowed =
                k == 1 ? second_byte_allowed(lead, next) : is_utf8_continuation(next);
            if (!allowed) {
                // The refused byte is not part of the fault, since it may start a character
                // itself: E2 82 41 fails at k = 2 and gives length 2, leaving 41 to be read as
                // "A".
                return Utf8Error{start, k};
            }
        }
        index = start + width;
    }
    return std::nullopt;
}

std::string describe_utf8_error(const Utf8Error& error) {
    if (error.error_length == 0) {
        return "incomplete utf-8 byte sequence from index " + std::to_string(error.valid_up_to);
    }
    return "invalid utf-8 sequence of " + std::to_string(error.error_length) +
           " bytes from index " + std::to_string(error.valid_up_to);
}

std::optional<std::string> input_text_error(std::string_view bytes) {
    // Tested before validation, which would also refuse FF or FE but report only an invalid
    // sequence.
    if (has_utf16_byte_order_mark(bytes)) {
        return std::string("unsupported encoding: UTF-16 BOM");
    }
    if (const auto fault = validate_utf8(bytes)) {
        return "invalid UTF-8: " + describe_utf8_error(*fault);
    }
    return std::nullopt;
}

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        // Each round validates just what is left, so the fault's position counts from the start of
        // the shortened view. For 61 E2 82 62 the fault is at 1 with length 2: "a" and U+FFFD are
        // written, three bytes go, and the next round copies "b".
        const auto fault = validate_utf8(bytes);
        if (!fault) {
            out.append(bytes);
            break;
        }
        out.append(bytes.substr(0, fault->valid_up_to));
        out.append("\xEF\xBF\xBD");
        // A sequence cut off by the end of the input is replaced as a whole.
        const std::size_t rest = bytes.size() - fault->valid_up_to;
        // At least one byte is skipped either way, because an incomplete sequence has its lead
        // byte in `rest`; the loop therefore ends.
        const std::size_t skip = fault->error_length == 0 ? rest : fault->error_length;
        bytes.remove_prefix(fault->valid_up_to + skip);
    }
    return out;
}

std::size_t count_utf8_chars(std::string_view text) {
    std::size_t continuation = 0;
    std::size_t index = 0;
    // Runs of 32 bytes or more are counted four words at a time, and the
    // rest a word at a time; ASCII words, the most common by far, hold no
    // continuation byte and are not counted.
    for (; index + 32 <= text.size(); index += 32) {
        const char* block = text.data() + index;
        const std::uint64_t first = load_word(block);
        const std::uint64_t second = load_word(block + 8);
        const std::uint64_t third = load_word(block + 16);
        const std::uint64_t fourth = load_word(block + 24);
        if (((first | second | third | fourth) & kEveryByteHighBit) == 0) {
            continue;
        }
        continuation += continuation_bytes_in(first) + continuation_bytes_in(second) +
                        continuation_bytes_in(third) + continuation_bytes_in(fourth);
    }
    for (; index + 8 <= text.size(); index += 8) {
        const std::uint64_t word = load_word(text.data() + index);
        if ((word & kEveryByteHighBit) != 0) {
            continuation += continuation_bytes_in(word);
        }
    }
    for (; index < text.size(); ++index) {
        if (is_utf8_continuation(static_cast<unsigned char>(text[index]))) {
            ++continuation;
        }
    }
    // Each character has exactly one byte that is not a continuation byte: C3 A9 21 is 3 bytes
    // less 1, so 2 characters.
    return text.size() - continuation;
}

DecodedChar decode_utf8_char(std::string_view text, std::size_t offset) {
    internal_check(offset < text.size(), "utf-8 decode offset out of bounds");
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char lead = data[offset];
    if (lead < 0x80) {
        return {lead, 1};
    }
    const std::size_t width = sequence_width(lead);
    // Keeps the loop below within the text; whether the following bytes are continuation bytes is
    // not tested.
    internal_check(width != 0 && offset + width <= text.size(),
                   "utf-8 decode of an invalid sequence");
    // Keeps the payload bits of the lead: five for width 2, four for 3, three for 4. Each later
    // byte adds six, so E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    char32_t value = lead & (0xFF >> (width + 1));
    for (std::size_t k = 1; k < width; ++k) {
        value = (value << 6) | (data[offset + k] & 0x3F);
    }
    return {value, width};
}

// The limits are the most that 7, 11 and 16 payload bits can hold, so the shortest form is chosen,
// the one validate_utf8 accepts. U+00E9 becomes C3 (0xC0 | 3) and A9 (0x80 | 0x29).
void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

} // namespace tovrin
