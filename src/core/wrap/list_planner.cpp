// Lists: items re-filled behind their markers, quotes inside items planned as
// nested quotes, and nested block structure cut out as nested documents.
// Every failure gives NoPlan, so the list is written as it was read.
//
// The planner does not recurse: a nested list, quote or fence becomes a
// nested document or a quote plan over a slice of the block, and any deeper
// structure is planned again only when that nested document is parsed.
#include "core/wrap/list_planner.h"

#include "core/unicode.h"
#include "core/wrap/markdown_marker.h"
#include "core/wrap/planner_lines.h"
#include "core/wrap/quote_planner.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovrin {
namespace {

// The line's text after its spaces, leading White_Space removed.
std::string_view text_after_indent(std::string_view content) {
    return trim_unicode_white_space_start(content.substr(leading_spaces(content)));
}

bool starts_with_marker(std::string_view content) {
    return parse_list_marker(text_after_indent(content)).has_value();
}

WrapPlan no_plan() {
    return WrapPlan{};
}

// A blank line before an item: its content when not empty, then its break.
void copy_blank_line(WrapPlan& plan, std::string_view text, const SourceLine& line) {
    if (!line.content.empty()) {
        plan_push_verbatim_text(plan, text_fragment_of(text, line.content));
    }
    if (!line.terminator.empty()) {
        plan_push_verbatim_text(plan, text_fragment_of(text, line.terminator));
    }
}

// What the item line gives: the prefixes and where its text begins.
struct ItemStart {
    std::string first_prefix;
    std::string continuation_prefix;
    std::string_view item_text;
    std::size_t text_offset = 0; // o: the item text's offset in the line
};

std::optional<ItemStart> parse_item_line(const SourceLine& line) {
    const std::size_t spaces = leading_spaces(line.content);
    const std::string_view rest = trim_unicode_white_space_start(line.content.substr(spaces));
    const std::optional<std::uint64_t> marker_length = parse_list_marker(rest);
    if (!marker_length) {
        return std::nullopt;
    }
    std::string marker(rest.substr(0, *marker_length));
    if (marker == "*" || marker == "+") {
        marker = "-";
    }
    const std::string_view after = trim_unicode_white_space_start(rest.substr(*marker_length));
    ItemStart item;
    item.first_prefix = std::string(spaces, ' ') + marker + ' ';
    const bool task_box =
        after.size() >= 3 && after[0] == '[' &&
        (after[1] == ' ' || after[1] == 'x' || after[1] == 'X') && after[2] == ']' &&
        (after.size() == 3 || after[3] == ' ' || after[3] == '\t' || after[3] == '\f');
    if (task_box) {
        item.first_prefix += std::string(after.substr(0, 3)) + ' ';
        item.item_text = trim_unicode_white_space_start(after.substr(3));
    } else {
        item.item_text = after;
    }
    // Every byte of the prefix is ASCII, so its width is its length.
    item.continuation_prefix = std::string(item.first_prefix.size(), ' ');
    item.text_offset = static_cast<std::size_t>(item.item_text.data() - line.content.data());
    return item;
}

// The end of a fenced region opened by a run of `fence_length` `fence` bytes
// at indentation `indent`: the index after its closing line, or the end.
std::size_t fenced_region_end(std::span<const SourceLine> lines, std::size_t start,
                              std::size_t indent, char fence, std::size_t fence_length) {
    for (std::size_t index = start + 1; index < lines.size(); ++index) {
        const std::string_view content = lines[index].content;
        if (leading_spaces(content) < indent) {
            continue;
        }
        const std::string_view trimmed = trim_unicode_white_space(content.substr(indent));
        if (trimmed.size() >= fence_length &&
            trimmed.find_first_not_of(fence) == std::string_view::npos) {
            return index + 1;
        }
    }
    return lines.size();
}

// The nested region that starts at lines[start], an indented nested-block
// start with `indent` spaces: the index after its last line.
std::size_t nested_region_end(std::span<const SourceLine> lines, std::size_t start,
                              std::size_t indent) {
    const std::string_view opener = text_after_indent(lines[start].content);
    const char first = opener.empty() ? '\0' : opener.front();
    if (first == '`' || first == '~') {
        const std::size_t run = opener.find_first_not_of(first);
        const std::size_t length = run == std::string_view::npos ? opener.size() : run;
        if (length >= 3) {
            return fenced_region_end(lines, start, indent, first, length);
        }
    }
    std::size_t end = start + 1;
    while (end < lines.size() && !is_blank_line(lines[end].content) &&
           leading_spaces(lines[end].content) >= indent) {
        ++end;
    }
    return end;
}

bool is_bullet(char kind) {
    return kind == '-' || kind == '*' || kind == '+';
}

// The character that ends an item's marker: the bullet, or the "." or ")"
// after a number.
char marker_kind(std::string_view marker) {
    while (!marker.empty() && (marker.back() == ' ' || marker.back() == '\t')) {
        marker.remove_suffix(1);
    }
    return marker.empty() ? '\0' : marker.back();
}

// Whether sibling bullet items share their bullet. Items with different
// bullets ("*" then "-") are separate lists to a reader; once their bullets
// are all rewritten to "-" they would read as one. Numbered markers are kept
// as written, so their delimiters need no test.
// An item is a sibling of an earlier one when it starts left of that item's
// text but not left of its parent's text; lines inside code blocks may be
// taken for items too, which only makes the answer more cautious.
bool sibling_markers_agree(std::span<const SourceLine> lines) {
    struct Open {
        std::size_t content_column;
        char kind;
    };
    std::vector<Open> open;
    for (const SourceLine& line : lines) {
        const std::size_t spaces = leading_spaces(line.content);
        const std::string_view rest = trim_unicode_white_space_start(line.content.substr(spaces));
        const std::optional<std::uint64_t> length = parse_list_marker(rest);
        if (!length) {
            continue;
        }
        const char kind = marker_kind(rest.substr(0, static_cast<std::size_t>(*length)));
        const std::size_t content_column =
            static_cast<std::size_t>(trim_unicode_white_space_start(rest.substr(*length)).data() -
                                     line.content.data());
        while (!open.empty() && spaces < open.back().content_column) {
            const bool inside_parent = open.size() == 1 || spaces >= open[open.size() - 2].content_column;
            if (inside_parent) {
                if (open.back().kind != kind && is_bullet(kind) && is_bullet(open.back().kind)) {
                    return false;
                }
                open.back().content_column = content_column;
                break;
            }
            open.pop_back();
        }
        if (open.empty() || spaces >= open.back().content_column) {
            open.push_back({content_column, kind});
        }
    }
    return true;
}

} // namespace

WrapPlan plan_list_items(std::string_view text, std::span<const SourceLine> lines) {
    WrapPlan plan = new_segment_sequence();
    std::size_t index = 0;
    // Blank lines before the first item are copied.
    while (index < lines.size() && is_blank_line(lines[index].content)) {
        copy_blank_line(plan, text, lines[index]);
        ++index;
    }
    while (index < lines.size()) {
        const std::optional<ItemStart> item = parse_item_line(lines[index]);
        // Text that opens a block of its own (a heading, a quote, a nested
        // marker) would swallow the item's other lines once re-filled.
        if (!item || starts_block_marker(item->item_text)) {
            return no_plan();
        }
        const std::size_t width = item->first_prefix.size();
        std::vector<LinePiece> pieces{{item->item_text, lines[index].terminator}};
        std::string_view paragraph_prefix = item->first_prefix;
        // A quote ends its item: nothing of the item may follow it.
        bool item_has_quote = false;
        ++index;
        // One paragraph of the item per pass, the item's further paragraphs
        // after blank lines in later passes.
        for (;;) {
            std::optional<std::size_t> quote_start;
            while (index < lines.size()) {
                const SourceLine& line = lines[index];
                if (is_blank_line(line.content) || starts_with_marker(line.content)) {
                    break;
                }
                const std::size_t spaces = leading_spaces(line.content);
                if (spaces < width || spaces >= width + 4) {
                    return no_plan();
                }
                const bool quote_line = text_after_indent(line.content).starts_with('>');
                if (quote_line) {
                    if (spaces != width) {
                        return no_plan();
                    }
                    if (!quote_start) {
                        quote_start = index;
                    }
                } else if (quote_start) {
                    return no_plan();
                } else if (continuation_starts_block(line.content.substr(width))) {
                    // A heading, rule, HTML block or setext underline inside
                    // the item would be joined into its text.
                    return no_plan();
                } else {
                    pieces.push_back({line.content.substr(std::min(spaces, item->text_offset)),
                                      line.terminator});
                }
                ++index;
            }
            plan_append_draft(plan, build_segment(text, pieces, paragraph_prefix,
                                                  item->continuation_prefix, false));
            pieces.clear();
            if (quote_start) {
                const std::size_t begin = lines[*quote_start].start;
                const SourceLine& last = lines[index - 1];
                const std::string_view slice =
                    text.substr(begin, last.start + last.line.size() - begin);
                WrapPlan quote = plan_block_quote(slice);
                if (quote.form == WrapPlanForm::NoPlan) {
                    return no_plan();
                }
                item_has_quote = true;
                plan_push_nested_plan(plan, std::move(quote), text_fragment_of(text, slice));
            }
            // What follows the item: its end, blank lines and then the next
            // item, a further paragraph, or a line that fits nowhere.
            if (index == lines.size() || !is_blank_line(lines[index].content)) {
                break;
            }
            std::size_t next = index;
            while (next < lines.size() && is_blank_line(lines[next].content)) {
                ++next;
            }
            if (next == lines.size()) {
                // Trailing blank lines stay, each with its break.
                for (; index < lines.size(); ++index) {
                    plan_push_verbatim_text(plan, text_fragment_of(text, lines[index].line));
                }
                return plan;
            }
            if (starts_with_marker(lines[next].content)) {
                for (; index < next; ++index) {
                    copy_blank_line(plan, text, lines[index]);
                }
                break;
            }
            const std::size_t spaces = leading_spaces(lines[next].content);
            if (item_has_quote || spaces < width || spaces >= width + 4) {
                return no_plan();
            }
            for (; index < next; ++index) {
                plan_push_verbatim_text(plan, text_fragment_of(text, lines[index].line));
            }
            // A further paragraph of the same item, behind the continuation
            // prefix on every line.
            const std::string_view further = text_after_indent(lines[index].content);
            if (starts_block_marker(further)) {
                return no_plan();
            }
            pieces.push_back({further, lines[index].terminator});
            paragraph_prefix = item->continuation_prefix;
            ++index;
        }
    }
    return plan;
}

WrapPlan plan_list_block(std::string_view text) {
    const std::vector<SourceLine> lines = split_source_lines(text);
    const std::span<const SourceLine> all(lines);
    if (!sibling_markers_agree(lines)) {
        return no_plan();
    }
    // An item line left of the text of the item before it is a sibling
    // item, never a nested block, even when it is indented (" * b" after
    // "* a", or a first item indented by a space): cut out as a nested
    // document it would keep its bullet while the others change theirs.
    std::vector<IndentedNestedBlock> starts(lines.size());
    std::optional<std::size_t> item_column;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string_view content = lines[index].content;
        const std::size_t spaces = leading_spaces(content);
        const std::string_view rest = trim_unicode_white_space_start(content.substr(spaces));
        const std::optional<std::uint64_t> marker = parse_list_marker(rest);
        if (marker && (!item_column || spaces < *item_column)) {
            item_column = static_cast<std::size_t>(
                trim_unicode_white_space_start(rest.substr(*marker)).data() - content.data());
            starts[index] = IndentedNestedBlock{false, spaces};
        } else {
            starts[index] = indented_nested_block(content);
        }
    }
    auto nested_start = [&](std::size_t index) { return starts[index]; };

    bool any_nested = false;
    for (std::size_t index = 0; index < lines.size() && !any_nested; ++index) {
        any_nested = nested_start(index).opens;
    }
    if (!any_nested) {
        return plan_list_items(text, all);
    }

    WrapPlan plan = new_segment_sequence();
    std::size_t index = 0;
    while (index < lines.size()) {
        const IndentedNestedBlock start = nested_start(index);
        if (!start.opens) {
            std::size_t end = index + 1;
            while (end < lines.size() && !nested_start(end).opens) {
                ++end;
            }
            WrapPlan run = plan_list_items(text, all.subspan(index, end - index));
            if (run.form == WrapPlanForm::NoPlan) {
                return no_plan();
            }
            plan_append_draft(plan, std::move(run));
            index = end;
            continue;
        }
        const std::size_t indent = start.spaces;
        const std::size_t end = nested_region_end(all, index, indent);
        const std::size_t first_line = index;
        std::string nested;
        for (; index < end; ++index) {
            const SourceLine& line = lines[index];
            if (is_blank_line(line.content)) {
                // Keep the whitespace past the indentation: inside a code
                // fence it is code.
                nested += line.line.substr(std::min(indent, leading_spaces(line.content)));
            } else if (leading_spaces(line.content) >= indent) {
                nested += line.line.substr(indent);
            } else {
                return no_plan();
            }
        }
        // The nested text is formatted as a document of its own when the plan
        // is run; each of its lines comes back behind the item's indentation.
        plan_push_nested_document(
            plan, std::make_shared<const Source>(source_from_text(std::move(nested))),
            NestedLinePrefix{NestedLinePrefixKind::Indent, indent, {}, {}}, indent, first_line);
    }
    return plan;
}

} // namespace tovrin
