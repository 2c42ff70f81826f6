// The paragraph planner: plain paragraphs and footnote definitions. A
// footnote definition is planned twice over, formatted and as read, and the
// choice between the two waits for the options the plan is run with.
#include "core/wrap/paragraph_planner.h"

#include "core/ascii.h"
#include "core/lines.h"
#include "core/source.h"
#include "core/unicode.h"
#include "core/wrap/block_start.h"
#include "core/wrap/paragraph_prep.h"
#include "core/wrap/planner_lines.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovrin {
namespace {

// Whether the paragraph without its final break opens with a footnote label
// closely enough to be read as a definition.
bool is_footnote_candidate(std::string_view body) {
    const std::string_view trimmed = trim_unicode_white_space_start(body);
    const std::size_t removed = body.size() - trimmed.size();
    return trimmed.size() >= 2 && trimmed.starts_with("[^") &&
           trimmed.find("]:") != std::string_view::npos && trimmed.find("]:") > 2 && removed < 4;
}

// Whether a continuation line of a footnote definition whose label is
// indented by n spaces would open a block (a list item, a quote, a heading, a
// fence, a rule): such a line is no text of the note's paragraph, whether a
// reader takes it into the note as a block of its body or puts it after the
// note. It is read against the note's text column (n + 2), its body column
// (n + 4) and column 4, where a reader of notes may put the body whatever the
// label's indentation.
bool continuation_opens_block(std::string_view line, std::size_t n) {
    const std::size_t spaces = leading_spaces(line);
    for (const std::size_t column : {n + 2, n + 4, std::size_t{4}}) {
        if (spaces >= column && continuation_starts_block(line.substr(column))) {
            return true;
        }
    }
    return false;
}

// The formatted footnote definition, or NoPlan when its layout cannot be
// followed (it is then copied whatever the footnote setting).
WrapPlan plan_footnote_definition(std::string_view text, std::string_view ending) {
    LineIterator lines{text, 0};
    const std::optional<SourceLine> first = next_source_line(lines);
    if (!first) {
        return WrapPlan{};
    }
    const std::string_view content = first->content;
    const std::size_t n = leading_spaces(content);
    if (n > 3) {
        return WrapPlan{};
    }
    const std::size_t colon = content.find("]:", n);
    if (colon == std::string_view::npos) {
        return WrapPlan{};
    }
    const std::size_t label_end = colon + 2;
    std::size_t after = label_end;
    while (after < content.size() && is_ascii_whitespace(content[after])) {
        ++after;
    }
    const std::string_view first_text = trim_unicode_white_space_start(content.substr(after));

    // The label with its colon; the first line of a re-filled definition
    // starts with it and a space, the lines after it with the label's indent
    // and two spaces; a nested body stands four spaces past the indent.
    const std::string_view label_prefix = content.substr(0, label_end);
    const std::string first_prefix = std::string(label_prefix) + ' ';
    const std::string continuation(n + 2, ' ');
    const std::string body_indent(n + 4, ' ');

    // The definition is read two ways at once: as one paragraph to re-fill
    // (single), and as a body of blocks to format as a document of its own
    // (body), which needs every line at the body's indentation.
    std::vector<LinePiece> single{{first_text, first->terminator}};
    std::vector<LinePiece> body;
    bool body_valid = true;
    bool blank_seen = false;
    bool line_opens_block = false;
    // Whether the line above ends in a hard break. A line under it that the
    // body, formatted as a document, would read as a block of its own (a
    // div fence, say) may be more of the paragraph to a reader of the note,
    // the break with it; formatted, the break would end the paragraph and be
    // dropped. Such a note is copied.
    bool hard_break_above =
        !first_text.empty() && detect_hard_break(content).kind != HardBreakKind::None;
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        // Whether the lines after a blank line are the note's body depends,
        // for cmark-gfm, on the blanks that line holds, which writing would
        // drop: a line of blanks short of column four ends the note, an
        // empty one does not. Right under a label with no text, any blanks
        // count.
        if (is_blank_line(line->content) && !line->content.empty() &&
            (indent_columns(line->content) < 4 ||
             (first_text.empty() && single.size() == 1 && body.empty()))) {
            return WrapPlan{};
        }
        if (is_blank_line(line->content)) {
            // Whitespace past the body's indentation is kept: inside a code
            // fence it is code.
            body.push_back({line->content.substr(std::min(n + 4, leading_spaces(line->content))),
                            line->terminator});
            blank_seen = true;
            hard_break_above = false;
            continue;
        }
        if (leading_spaces(line->content) < n + 2 ||
            (hard_break_above &&
             starts_block_marker(line->content.substr(leading_spaces(line->content))))) {
            return WrapPlan{};
        }
        hard_break_above = detect_hard_break(line->content).kind != HardBreakKind::None;
        single.push_back({line->content.substr(n + 2), line->terminator});
        line_opens_block = line_opens_block || continuation_opens_block(line->content, n);
        if (body_valid && line->content.starts_with(body_indent)) {
            body.push_back({line->content.substr(n + 4), line->terminator});
        } else {
            body_valid = false;
        }
    }

    bool body_opens_block = false;
    if (body_valid) {
        for (const LinePiece& piece : body) {
            if (starts_block_marker(piece.text)) {
                body_opens_block = true;
                break;
            }
        }
    }
    if (!blank_seen && !first_text.empty() && !body_opens_block && !line_opens_block) {
        WrapPlan plan = build_segment(text, single, first_prefix, continuation, false);
        plan.trim_final_newline = ending.empty();
        return plan;
    }
    if (!body_valid) {
        return WrapPlan{};
    }

    std::string nested;
    if (!first_text.empty()) {
        nested += first_text;
        nested += first->terminator;
    }
    for (const LinePiece& piece : body) {
        nested += piece.text;
        nested += piece.line_ending;
    }
    WrapPlan plan = new_segment_sequence();
    plan_push_verbatim_text(plan, text_fragment_of(text, label_prefix));
    plan_push_line_ending(plan, ending);
    NestedLinePrefix prefix;
    prefix.kind = NestedLinePrefixKind::IndentWithEnding;
    prefix.text = body_indent;
    prefix.line_ending = std::string(ending);
    // The body is Markdown of its own; the executor formats it (or, until
    // nested documents are parsed, writes it as read) behind the indentation.
    // With no text after the label the body starts on the second line.
    plan_push_nested_document(plan,
                              std::make_shared<const Source>(source_from_text(std::move(nested))),
                              std::move(prefix), n + 4, first_text.empty() ? 1 : 0);
    plan.trim_final_newline = ending.empty();
    return plan;
}

} // namespace

WrapPlan plan_paragraph(std::string_view text) {
    const std::string_view ending = final_line_break(text);
    const std::string_view body = text.substr(0, text.size() - ending.size());

    if (is_only_unicode_white_space(body)) {
        // A line of only a form feed, say, is a paragraph to the readers;
        // filled, it would become an empty line and join the blank lines
        // around it.
        WrapPlan as_read = new_segment_sequence();
        plan_push_verbatim_text(as_read, text_fragment_of(text, text));
        return as_read;
    }
    if (!is_footnote_candidate(body)) {
        WrapPlan plan = new_paragraph_plan(text, body, "", "", ending, false, false, true);
        plan.paragraph_single_line = find_line_break(body, 0) == std::string_view::npos;
        return plan;
    }

    WrapPlan as_read = new_segment_sequence();
    if (!text.empty()) {
        plan_push_verbatim_text(as_read, text_fragment_of(text, text));
    }
    return new_choice_plan(ChoiceSelector::FootnotesFormatted,
                           plan_footnote_definition(text, ending), std::move(as_read));
}

} // namespace tovrin
