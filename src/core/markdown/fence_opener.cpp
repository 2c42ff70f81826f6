// Normalisation of one code-fence opener line. The info string takes one of
// four paths: a long chunk header ({r, echo=FALSE, ...}) becomes a short
// header plus "#| key: value" option lines; another attribute block loses
// repeated classes and spacing; a language followed by a block loses the
// class that repeats the language; a plain info gets single spaces between
// its words. Whatever is left only has its spacing after the fence tidied.
// Anything these rules do not cover leaves the line as written.
#include "core/markdown/fence_opener.h"

#include "core/ascii.h"
#include "core/markdown/chunk_option_value.h"
#include "core/markdown/fence_info.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/wrap/block_start.h"
#include "core/wrap/inline/scanner.h"
#include "core/wrap_mode.h"

#include <string_view>
#include <unordered_set>
#include <vector>

namespace tovrin {
namespace {

// The pieces of an opener line, all views into the source text.
struct OpenerLine {
    std::string_view content;
    std::string_view terminator;
    std::string_view indent;
    std::string_view fence;
    std::string_view rest; // everything after the fence, untrimmed
    std::string_view info; // rest trimmed
};

bool has_quote(std::string_view text) {
    return text.find_first_of("\"'") != std::string_view::npos;
}

bool contains(std::string_view text, char c) {
    return text.find(c) != std::string_view::npos;
}

std::string_view without_leading_dots(std::string_view text) {
    while (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
    }
    return text;
}

bool is_option_key_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

bool starts_with_white_space(std::string_view text) {
    return !text.empty() && is_unicode_white_space(decode_utf8_char(text, 0).code_point);
}

std::string join_words(const std::vector<std::string_view>& words) {
    std::string joined;
    for (std::string_view word : words) {
        if (!joined.empty()) {
            joined += ' ';
        }
        joined += word;
    }
    return joined;
}

bool too_long(const OpenerLine& line, const FormatOptions& options) {
    if (options.wrap.kind == WrapKind::None) {
        return false;
    }
    return count_utf8_chars(line.content) > wrap_column_of(options.wrap);
}

// The header with its options moved to "#| key: value" lines, or nothing when
// any part of it falls outside the simple form (the rewrite is all or none).
// Each R value takes the YAML form that knitr reads back as the same value.
std::optional<std::string> chunk_header_rewrite(std::string_view inner,
                                                std::string_view terminator) {
    std::vector<std::string_view> pieces;
    std::size_t piece_start = 0;
    for (std::size_t comma = inner.find(','); comma != std::string_view::npos;
         comma = inner.find(',', piece_start)) {
        pieces.push_back(trim_unicode_white_space(inner.substr(piece_start, comma - piece_start)));
        piece_start = comma + 1;
    }
    pieces.push_back(trim_unicode_white_space(inner.substr(piece_start)));

    const std::string_view engine = without_leading_dots(pieces.front());
    if (engine.empty() || contains_white_space(engine) || engine.front() == '#' ||
        contains(engine, '=') || pieces.size() < 2) {
        return std::nullopt;
    }
    std::string rewritten = "{";
    rewritten += engine;
    rewritten += '}';
    for (std::size_t index = 1; index < pieces.size(); ++index) {
        const std::string_view option = pieces[index];
        const std::size_t equals = option.find('=');
        if (equals == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view key = trim_unicode_white_space(option.substr(0, equals));
        const std::string_view value = trim_unicode_white_space(option.substr(equals + 1));
        if (value.empty() || contains_white_space(value) ||
            value.find_first_of("[]{}") != std::string_view::npos) {
            return std::nullopt;
        }
        if (key.empty() || !chunk_option_key_reads_back(key)) {
            return std::nullopt;
        }
        for (char c : key) {
            if (!is_option_key_byte(c)) {
                return std::nullopt;
            }
        }
        const std::optional<std::string> yaml_value = chunk_option_yaml_value(value);
        if (!yaml_value) {
            return std::nullopt;
        }
        rewritten += terminator;
        rewritten += "#| ";
        rewritten += key;
        rewritten += ": ";
        rewritten += *yaml_value;
    }
    return rewritten;
}

// The attribute block without classes already named, and with the engine or
// language word registered as a name, or nothing when no word is kept.
std::optional<std::string> cleaned_attribute_block(std::string_view inner) {
    // A set, so that a hostile line of many classes stays linear.
    std::unordered_set<std::string> seen;
    std::vector<std::string_view> kept;
    for (std::string_view word : split_white_space_words(inner)) {
        if (word.front() == '.') {
            if (seen.insert(ascii_lowercase(word.substr(1))).second) {
                kept.push_back(word);
            }
        } else if (kept.empty()) {
            kept.push_back(word);
            if (word.front() != '#' && !contains(word, '=')) {
                seen.insert(ascii_lowercase(word));
            }
        } else if (word.front() == '#' || contains(word, '=') ||
                   !seen.contains(ascii_lowercase(word))) {
            kept.push_back(word);
        }
    }
    if (kept.empty()) {
        return std::nullopt;
    }
    return "{" + join_words(kept) + "}";
}

// "python {.python .numberLines}" without the class that repeats the
// language; nothing when the info has another shape or nothing repeats.
std::optional<std::string> without_language_class(std::string_view info) {
    if (!contains_white_space(info)) {
        return std::nullopt;
    }
    const std::vector<std::string_view> words = split_white_space_words(info);
    const std::string_view language = words.front();
    if (language.front() == '#' || language.front() == '{' || contains(language, '=')) {
        return std::nullopt;
    }
    const std::size_t after_language =
        static_cast<std::size_t>(language.data() + language.size() - info.data());
    const std::string_view block = trim_unicode_white_space(info.substr(after_language));
    if (!is_block_text(block)) {
        return std::nullopt;
    }
    const std::string_view inner = block.substr(1, block.size() - 2);
    if (has_quote(inner)) {
        return std::nullopt;
    }
    const std::string_view bare_language = without_leading_dots(language);
    std::vector<std::string_view> remaining;
    bool dropped = false;
    for (std::string_view word : split_white_space_words(inner)) {
        if (word.front() == '.' && equals_ignoring_ascii_case(word.substr(1), bare_language)) {
            dropped = true;
        } else {
            remaining.push_back(word);
        }
    }
    if (!dropped) {
        return std::nullopt;
    }
    if (remaining.empty()) {
        return std::string(language);
    }
    return std::string(language) + " {" + join_words(remaining) + "}";
}

// Whether the info names something (a raw marker, an engine or a language),
// so that the white space between the fence and it may be made uniform.
bool qualifies_for_spacing(std::string_view info) {
    if (is_raw_attribute(info)) {
        return true;
    }
    if (is_block_text(info)) {
        const std::vector<std::string_view> words =
            split_white_space_words(info.substr(1, info.size() - 2));
        if (!words.empty()) {
            const std::string_view engine = without_leading_dots(words.front());
            if (!engine.empty() && engine.front() != '#' && !contains(engine, '=')) {
                return true;
            }
        }
    }
    return code_fence_language(info).has_value();
}

std::optional<std::string> rebuild(const OpenerLine& line, std::string_view new_info) {
    std::string rebuilt;
    rebuilt.reserve(line.content.size() + line.terminator.size() + 1);
    rebuilt += line.indent;
    rebuilt += line.fence;
    if (!new_info.starts_with('{') && starts_with_white_space(line.rest)) {
        rebuilt += ' ';
    }
    rebuilt += new_info;
    rebuilt += line.terminator;
    const std::size_t read_length = line.content.size() + line.terminator.size();
    if (rebuilt == std::string_view(line.content.data(), read_length)) {
        return std::nullopt;
    }
    return rebuilt;
}

std::optional<std::string> spacing_only(const OpenerLine& line) {
    if (!qualifies_for_spacing(line.info) || !starts_with_white_space(line.rest)) {
        return std::nullopt;
    }
    return rebuild(line, line.info);
}

} // namespace

std::optional<std::string> normalize_fence_opener(const Source& source, std::size_t line_index,
                                                  bool normalize_spacing,
                                                  const FormatOptions& options) {
    if (line_index >= source.lines.size()) {
        return std::nullopt;
    }
    OpenerLine line;
    line.content = line_content_text(source, line_index);
    if (line.content.empty()) {
        return std::nullopt;
    }
    const std::optional<FenceOpener> opener = fence_opener(line.content);
    if (!opener) {
        return std::nullopt;
    }
    line.terminator = newline_text(source.lines[line_index].style);
    std::size_t indent = 0;
    while (indent < line.content.size() && line.content[indent] == ' ') {
        ++indent;
    }
    line.indent = line.content.substr(0, indent);
    line.fence = line.content.substr(indent, opener->run_length);
    line.rest = line.content.substr(indent + opener->run_length);
    line.info = trim_unicode_white_space(line.rest);
    if (line.info.empty()) {
        return std::nullopt;
    }

    if (is_block_text(line.info)) {
        const std::string_view inner = line.info.substr(1, line.info.size() - 2);
        if (has_quote(inner)) {
            return spacing_only(line);
        }
        if (!line.terminator.empty() && contains(inner, ',') && too_long(line, options)) {
            if (std::optional<std::string> header = chunk_header_rewrite(inner, line.terminator)) {
                return rebuild(line, *header);
            }
        }
        const std::optional<std::string> cleaned = cleaned_attribute_block(inner);
        if (cleaned && *cleaned != line.info) {
            return rebuild(line, *cleaned);
        }
        return spacing_only(line);
    }

    if (std::optional<std::string> trimmed = without_language_class(line.info)) {
        return rebuild(line, *trimmed);
    }
    // Spaces inside a quoted value are part of the value: such an info keeps
    // its inner spacing.
    if (normalize_spacing && !has_quote(line.info)) {
        const std::string joined = join_words(split_white_space_words(line.info));
        if (joined != line.info) {
            return rebuild(line, joined);
        }
    }
    return spacing_only(line);
}

} // namespace tovrin
