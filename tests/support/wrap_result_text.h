// Test helper for wrap results: writes a WrapResult out as text the way the
// renderer lays it out (prefixes, escapes, hard breaks, line endings), without
// protected output ranges.
#pragma once

#include "core/lines.h"
#include "core/markdown.h"
#include "core/wrap/paragraph_prep.h"
#include "core/wrap/plan.h"

#include <string>
#include <string_view>

namespace tovrin::testing {

// Writes text line by line, the prefix before every line but the first.
inline void write_with_continuation(std::string& out, std::string_view text, std::string_view prefix) {
    LineIterator lines{text, 0};
    bool first = true;
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        if (!first) {
            out += prefix;
        }
        first = false;
        out += line->line;
    }
}

inline void write_wrap_result(std::string& out, const WrapResult& result, std::string_view text) {
    for (const WrapPiece& piece : result.pieces) {
        switch (piece.kind) {
        case WrapPieceKind::TextPiece:
            out += piece.text.text(text);
            break;
        case WrapPieceKind::WrappedLines: {
            const std::string_view prepared = piece.text.text(text);
            const std::string_view first_prefix = piece.first_prefix.text(text);
            const std::string_view continuation = piece.continuation_prefix.text(text);
            for (std::size_t index = 0; index < piece.lines.size(); ++index) {
                const WrappedLine& line = piece.lines[index];
                if (index > 0 && !piece.ending_after_every_line) {
                    out += piece.line_ending;
                }
                out += index == 0 ? first_prefix : continuation;
                if (index == 0 && piece.escape_first_line) {
                    out += '\\';
                }
                for (std::uint64_t f = line.first_fragment; f < line.end_fragment; ++f) {
                    if (f > line.first_fragment) {
                        out += ' ';
                    }
                    write_with_continuation(out, piece.fragments[f].text(prepared), continuation);
                }
                out += hard_break_text(line.hard_break);
                if (piece.ending_after_every_line) {
                    out += piece.line_ending;
                }
            }
            out += piece.final_line_ending;
            break;
        }
        case WrapPieceKind::UnwrappedParagraph:
            out += piece.first_prefix.text(text);
            if (piece.escape_first_line) {
                out += '\\';
            }
            write_with_continuation(out, piece.text.text(text), piece.continuation_prefix.text(text));
            out += piece.line_ending;
            break;
        case WrapPieceKind::NestedPlanResult:
            write_wrap_result(out, piece.nested, piece.text.text(text));
            break;
        case WrapPieceKind::NestedDocumentResult: {
            // Only the form written as read is produced so far.
            LineIterator lines{piece.document->source->text, 0};
            while (const std::optional<SourceLine> line = next_source_line(lines)) {
                const bool blank = line->content.empty();
                switch (piece.line_prefix.kind) {
                case NestedLinePrefixKind::Indent:
                    out += blank ? std::string() : std::string(piece.line_prefix.width, ' ');
                    break;
                case NestedLinePrefixKind::QuotePrefix:
                    out += piece.line_prefix.text + (blank ? ">" : "> ");
                    break;
                case NestedLinePrefixKind::IndentWithEnding:
                    out += blank ? std::string() : piece.line_prefix.text;
                    break;
                }
                out += line->line;
                if (piece.line_prefix.kind == NestedLinePrefixKind::IndentWithEnding &&
                    line->terminator.empty() && !blank) {
                    out += piece.line_prefix.line_ending;
                }
            }
            break;
        }
        }
    }
    if (result.trim_final_newline) {
        if (out.ends_with("\r\n")) {
            out.resize(out.size() - 2);
        } else if (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
            out.pop_back();
        }
    }
}

inline std::string wrap_result_text(const WrapResult& result, std::string_view text) {
    std::string out;
    write_wrap_result(out, result, text);
    return out;
}

} // namespace tovrin::testing
