#include "core/emit.h"

#include "core/internal_error.h"
#include "core/lines.h"
#include "core/utf8.h"

#include <algorithm>

namespace tovrin {
namespace {

void truncate_output(std::string& text, std::size_t length) {
    internal_check(is_char_boundary(text, length), "output cut back inside a character");
    text.resize(length);
}

// Whether the line from position on, up to its break or the end of text,
// holds something other than spaces and tabs.
bool line_has_content(std::string_view text, std::size_t position) {
    for (; position < text.size(); ++position) {
        const char c = text[position];
        if (c == '\n' || c == '\r') {
            return false;
        }
        if (c != ' ' && c != '\t') {
            return true;
        }
    }
    return false;
}

// Whether the blank run at the end of the output, just before a line break,
// is a hard line break to a Markdown reader: it ends with two spaces, its
// line holds something else before it, and the line after the break
// (next_line on in text) is not blank. Dropping it would join the lines.
bool keeps_hard_break(const OutputWriter& writer, std::string_view text, std::size_t next_line) {
    const std::string& out = writer.text;
    if (writer.blank_mark == 0 || out.size() < writer.blank_mark + 2 || !out.ends_with("  ")) {
        return false;
    }
    const char before = out[writer.blank_mark - 1];
    return before != '\n' && before != '\r' && line_has_content(text, next_line);
}

} // namespace

OutputWriter new_output_writer(std::string_view newline, bool trim, std::size_t capacity) {
    OutputWriter writer;
    // Formatted text runs a little longer than its source (padded tables,
    // rebuilt markers); room for a quarter more keeps a large output from
    // being copied into a buffer of twice the size near its end. Pages never
    // written stay out of the resident set.
    writer.text.reserve(capacity + capacity / 4);
    writer.newline = std::string(newline);
    writer.trim = trim;
    return writer;
}

void add_protected_range(OutputWriter& writer, ByteRange range) {
    if (writer.last_range_only && !writer.protected_ranges.empty()) {
        writer.protected_ranges.back() = range;
        return;
    }
    writer.protected_ranges.push_back(range);
}

void track_trailing_blank(OutputWriter& writer, std::string_view text) {
    const std::size_t before = writer.text.size();
    writer.text.append(text);
    const std::size_t last = text.find_last_not_of(" \t");
    if (last != std::string_view::npos) {
        writer.blank_mark = before + last + 1;
    }
}

void write_output_text(OutputWriter& writer, std::string_view text) {
    if (!writer.trim) {
        // Untrimmed text still keeps a line feed apart from a lone carriage
        // return before it: joined into one CRLF, the empty line between
        // them (a blank line whose blanks another writer dropped) is gone.
        if (text.starts_with('\n') && writer.text.ends_with('\r')) {
            writer.text.push_back('\r');
            text.remove_prefix(1);
        }
        writer.text.append(text);
        return;
    }
    std::size_t position = 0;
    while (true) {
        const std::size_t brk = find_line_break(text, position);
        if (brk == std::string_view::npos) {
            break;
        }
        std::size_t break_length = 1;
        if (text[brk] == '\r') {
            if (brk + 1 < text.size() && text[brk + 1] == '\n') {
                break_length = 2;
            }
        } else if (text[brk] != '\n') {
            internal_error("internal error: entered unreachable code");
        }
        track_trailing_blank(writer, text.substr(position, brk - position));
        if (writer.text.size() >= writer.blank_mark &&
            !keeps_hard_break(writer, text, brk + break_length)) {
            truncate_output(writer.text, writer.blank_mark);
        }
        // A line feed right after a line that ended in a lone carriage
        // return would read as one CRLF break, and the empty line between
        // them would be gone: that break is written as a carriage return.
        if (text[brk] == '\n' && writer.text.ends_with('\r')) {
            writer.text.push_back('\r');
        } else {
            writer.text.append(text.substr(brk, break_length));
        }
        writer.blank_mark = writer.text.size();
        position = brk + break_length;
    }
    track_trailing_blank(writer, text.substr(position));
}

void write_protected_text(OutputWriter& writer, const RenderedText& rendered) {
    const std::string_view text = rendered.text;
    std::size_t position = 0;
    for (const ByteRange& range : rendered.protected_ranges) {
        write_output_text(writer, range_text(text, position, range.start));
        if (range.start != range.end) {
            const std::size_t out_start = writer.text.size();
            writer.text.append(range_text(text, range.start, range.end));
            writer.blank_mark = writer.text.size();
            add_protected_range(writer, ByteRange{out_start, writer.text.size()});
        }
        position = range.end;
    }
    write_output_text(writer, range_text(text, position, text.size()));
    if (!text.empty() && rendered.end_mark == text.size()) {
        writer.end_mark = writer.text.size();
    }
}

void copy_source_with_ranges(RenderedText& rendered, std::string_view source_text,
                             const std::vector<ByteRange>& protected_ranges, std::size_t start,
                             std::size_t end) {
    const std::size_t offset = rendered.text.size();
    rendered.text.append(range_text(source_text, start, end));
    auto range = std::partition_point(protected_ranges.begin(), protected_ranges.end(),
                                      [start](const ByteRange& r) { return r.end <= start; });
    for (; range != protected_ranges.end() && range->start < end; ++range) {
        rendered.protected_ranges.push_back(
            ByteRange{offset + std::max(range->start, start) - start,
                      offset + std::min(range->end, end) - start});
    }
}

void finish_output(OutputWriter& writer) {
    std::string& text = writer.text;
    if (text.empty() || text.size() == writer.end_mark || text.back() == '\n' ||
        text.back() == '\r') {
        return;
    }
    if (text.size() >= writer.blank_mark) {
        truncate_output(text, writer.blank_mark);
    }
    // After a lone carriage return a line feed would make one CRLF of two
    // breaks, and the last, empty line would be gone.
    if (writer.newline.starts_with('\n') && text.ends_with('\r')) {
        text.push_back('\r');
        return;
    }
    text.append(writer.newline);
}

RenderedText rendered_text_of(OutputWriter&& writer) {
    return RenderedText{std::move(writer.text), std::move(writer.protected_ranges),
                        writer.end_mark};
}

} // namespace tovrin
