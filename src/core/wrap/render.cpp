// Wrap plan rendering: see render.h.
//
// Text goes straight into the writer's buffer; only a nested document is
// first rendered into a buffer of its own, because each of its lines needs
// the nesting prefix. Protected output ranges are found by bisection over the
// sorted no-split ranges (copy_source_with_ranges) for every stretch copied
// from a prepared text, so they stay ascending in the writer.
#include "core/wrap/render.h"

#include "core/document/blocks.h"
#include "core/formatter_registry.h"
#include "core/internal_error.h"
#include "core/lines.h"
#include "core/wrap/paragraph_prep.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovrin {

namespace {

// Copies source[start, end) line by line, the continuation prefix before
// every line but the first, keeping the protected ranges of each line. With
// an empty prefix the stretch is copied in one piece.
void copy_with_continuation(RenderedText& writer, std::string_view source,
                            const std::vector<ByteRange>& no_split, std::size_t start,
                            std::size_t end, std::string_view continuation) {
    if (continuation.empty()) {
        copy_source_with_ranges(writer, source, no_split, start, end);
        return;
    }
    LineIterator lines{range_text(source, start, end), 0};
    bool first = true;
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        if (!first) {
            writer.text.append(continuation);
        }
        first = false;
        const std::size_t line_start = start + line->start;
        copy_source_with_ranges(writer, source, no_split, line_start,
                                line_start + line->line.size());
    }
}

void emit_wrapped_lines(const WrapPiece& piece, std::string_view text, RenderedText& writer) {
    const std::string_view prepared = piece.text.text(text);
    const std::string_view first_prefix = piece.first_prefix.text(text);
    const std::string_view continuation = piece.continuation_prefix.text(text);
    for (std::size_t index = 0; index < piece.lines.size(); ++index) {
        const WrappedLine& line = piece.lines[index];
        if (index > 0 && !piece.ending_after_every_line) {
            writer.text.append(piece.line_ending);
        }
        writer.text.append(index == 0 ? first_prefix : continuation);
        if (index == 0 && piece.escape_first_line) {
            writer.text.push_back('\\');
        }
        for (std::uint64_t f = line.first_fragment; f < line.end_fragment; ++f) {
            if (f > line.first_fragment) {
                writer.text.push_back(' ');
            }
            const TextFragment& fragment = piece.fragments[f];
            if (fragment.is_owned()) {
                writer.text.append(fragment.text(prepared));
                continue;
            }
            const Span span = fragment.span();
            copy_with_continuation(writer, prepared, piece.no_split, span.begin_offset(),
                                   span.end_offset(), continuation);
        }
        writer.text.append(hard_break_text(line.hard_break));
        if (piece.ending_after_every_line) {
            writer.text.append(piece.line_ending);
        }
    }
    writer.text.append(piece.final_line_ending);
}

void emit_unwrapped_paragraph(const WrapPiece& piece, std::string_view text, RenderedText& writer) {
    const std::string_view prepared = piece.text.text(text);
    writer.text.append(piece.first_prefix.text(text));
    if (piece.escape_first_line) {
        writer.text.push_back('\\');
    }
    copy_with_continuation(writer, prepared, piece.no_split, 0, prepared.size(),
                           piece.continuation_prefix.text(text));
    writer.text.append(piece.line_ending);
}

// Writes one line's nesting prefix; blank is whether the line has no content.
void write_nested_prefix(RenderedText& writer, const NestedLinePrefix& prefix, bool blank) {
    switch (prefix.kind) {
    case NestedLinePrefixKind::Indent:
        if (!blank) {
            writer.text.append(prefix.width, ' ');
        }
        break;
    case NestedLinePrefixKind::QuotePrefix:
        writer.text.append(prefix.text);
        writer.text.append(blank ? ">" : "> ");
        break;
    case NestedLinePrefixKind::IndentWithEnding:
        if (!blank) {
            writer.text.append(prefix.text);
        }
        break;
    }
}

// Writes a nested document's output with the prefix before every line,
// carrying its protected ranges and its end-of-last-piece mark over.
void write_prefixed_lines(RenderedText& writer, const NestedLinePrefix& prefix,
                          std::string_view nested, const std::vector<ByteRange>& ranges,
                          std::size_t mark) {
    LineIterator lines{nested, 0};
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        const bool blank = line->content.empty();
        write_nested_prefix(writer, prefix, blank);
        const std::size_t line_end = line->start + line->line.size();
        copy_source_with_ranges(writer, nested, ranges, line->start, line_end);
        if (mark == nested.size() && line_end == nested.size()) {
            writer.end_mark = writer.text.size();
        }
        if (prefix.kind == NestedLinePrefixKind::IndentWithEnding && line->terminator.empty() &&
            !blank) {
            writer.text.append(prefix.line_ending);
        }
    }
}

// Writes a nested text as it was read, its lines protected: what it holds
// may be code, whose trailing blanks are content, and what was read is never
// trimmed on the way into the parent's writer.
void write_nested_as_read(RenderedText& writer, const NestedLinePrefix& prefix,
                          std::string_view nested) {
    const std::vector<ByteRange> whole{ByteRange{0, nested.size()}};
    write_prefixed_lines(writer, prefix, nested, whole, 0);
}

// The number of line breaks in text before offset.
std::uint64_t lines_before(std::string_view text, std::size_t offset) {
    const std::string_view head = text.substr(0, std::min(offset, text.size()));
    std::uint64_t count = count_source_lines(head);
    // A head that stops mid-line counts its unfinished last line too.
    if (!head.empty() && !ends_with_line_break(head)) {
        --count;
    }
    return count;
}

} // namespace

// A nested document whose formatting was put off, left in its parent's output
// at `at` until the text around it is written.
struct NestedHole {
    std::size_t at = 0;
    // How many protected ranges the output held, and its end mark, when the
    // hole was left: what the output gained after it comes after the document.
    std::size_t ranges_before = 0;
    std::size_t mark_before = 0;
    std::shared_ptr<const DeferredMarkdown> deferred;
    NestedLinePrefix prefix;
    NestedEmission emission; // for the document's own lines
};

namespace {

std::optional<Diagnostic> write_deferred_document(NestedHole hole, RenderedText& writer);

// Writes the holes left in `buffer` into it, in order, keeping its protected
// ranges and end mark where they were written relative to the documents.
std::optional<Diagnostic> fill_holes(RenderedText& buffer, std::vector<NestedHole>& holes) {
    if (holes.empty()) {
        return std::nullopt;
    }
    std::vector<NestedHole> pending = std::move(holes);
    holes.clear();
    RenderedText out;
    out.text.reserve(buffer.text.size());
    std::size_t position = 0;
    std::size_t range = 0;
    std::size_t mark = 0; // the buffer's end mark as last seen
    // Copies the buffer up to `end`, the ranges it held up to `ranges_end`
    // and its end mark when that was set since the last hole.
    const auto copy_up_to = [&](std::size_t end, std::size_t ranges_end, std::size_t end_mark) {
        const std::size_t shift = out.text.size() - position;
        out.text.append(buffer.text, position, end - position);
        for (; range < ranges_end; ++range) {
            const ByteRange& protected_range = buffer.protected_ranges[range];
            out.protected_ranges.push_back(
                ByteRange{protected_range.start + shift, protected_range.end + shift});
        }
        if (end_mark != mark) {
            out.end_mark = end_mark + shift;
            mark = end_mark;
        }
        position = end;
    };
    for (NestedHole& hole : pending) {
        copy_up_to(hole.at, hole.ranges_before, hole.mark_before);
        if (auto error = write_deferred_document(std::move(hole), out)) {
            return error;
        }
    }
    copy_up_to(buffer.text.size(), buffer.protected_ranges.size(), buffer.end_mark);
    buffer = std::move(out);
    return std::nullopt;
}

// Writes the pieces of a formatted document into `nested`, leaving the
// documents they put off as holes.
std::optional<Diagnostic> emit_leaving_holes(const EmbeddedMarkdownResult& document,
                                             const NestedEmission& inner, RenderedText& nested,
                                             std::vector<NestedHole>& holes) {
    NestedEmission collecting = inner;
    collecting.holes = &holes;
    const std::string_view source_text =
        document.source ? std::string_view(document.source->text) : std::string_view();
    return emit_wrap_plan(document.pieces, source_text, nested, collecting);
}

// Appends text[start, end) to writer behind an indentation of `width`
// spaces, as write_prefixed_lines writes the whole text behind an Indent
// prefix: the spaces go before every line that starts in the stretch and
// holds content. `line_start` tells whether the stretch starts a line of the
// whole text (its start, or after a line break); the answer for its end is
// returned. Sets no end mark.
bool write_indented_stretch(RenderedText& writer, std::size_t width, std::string_view text,
                            const std::vector<ByteRange>& ranges, std::size_t start,
                            std::size_t end, bool line_start) {
    std::size_t at = start;
    while (at < end) {
        const std::size_t brk = find_line_break(text, at);
        std::size_t line_end = end;
        if (brk < end) {
            const bool crlf = text[brk] == '\r' && brk + 1 < end && text[brk + 1] == '\n';
            line_end = brk + (crlf ? 2 : 1);
        }
        // A line with no content opens with its line break; the byte after a
        // "\r" is a "\n" when the two make one break.
        if (line_start && text[at] != '\n' && text[at] != '\r') {
            writer.text.append(width, ' ');
        }
        copy_source_with_ranges(writer, text, ranges, at, line_end);
        line_start = text[line_end - 1] == '\n' || text[line_end - 1] == '\r';
        at = line_end;
    }
    return line_start;
}

// Where a document behind an indentation is written straight into the
// writer, the documents it put off with it: what write_prefixed_lines
// would have made of the document with its holes filled, tracked as it is
// written so that the writer's end mark comes out the same.
struct IndentedWrite {
    std::size_t width = 0;
    bool line_start = true;    // the text so far ends a line, or is empty
    bool empty = true;         // nothing written yet
    bool mark_at_end = true;   // the text's end mark stands at its end
    std::size_t mark_seen = 0; // the document's own end mark as last seen
};

constexpr std::size_t kNoMark = static_cast<std::size_t>(-1);

// Writes the document's own text up to `end` behind the indentation, its end
// mark when that was set since the last hole.
void write_own_text(IndentedWrite& state, const RenderedText& nested, std::size_t position,
                    std::size_t end, std::size_t end_mark, RenderedText& writer) {
    if (end > position) {
        state.line_start =
            write_indented_stretch(writer, state.width, nested.text, nested.protected_ranges,
                                   position, end, state.line_start);
        state.empty = false;
        state.mark_at_end = false;
    }
    if (end_mark != state.mark_seen) {
        state.mark_at_end = end_mark == end;
        state.mark_seen = end_mark;
    }
}

// Writes a put-off document in its hole behind the indentation. Behind an
// indentation of its own and starting a line, it is written straight into
// the writer behind both; otherwise into a buffer first.
std::optional<Diagnostic> write_indented_hole(IndentedWrite& state, NestedHole hole,
                                              RenderedText& writer) {
    if (hole.prefix.kind == NestedLinePrefixKind::Indent && state.line_start) {
        const std::size_t mark_before = writer.end_mark;
        const std::size_t size_before = writer.text.size();
        writer.end_mark = kNoMark;
        hole.prefix.width += state.width;
        if (auto error = write_deferred_document(std::move(hole), writer)) {
            return error;
        }
        const bool marked = writer.end_mark != kNoMark;
        writer.end_mark = mark_before;
        if (writer.text.size() > size_before) {
            state.empty = false;
            state.line_start = writer.text.back() == '\n' || writer.text.back() == '\r';
            state.mark_at_end = false;
        }
        // Written behind an indentation, the document marks its end if at all.
        state.mark_at_end = state.mark_at_end || marked;
        return std::nullopt;
    }
    RenderedText buffer;
    buffer.end_mark = kNoMark;
    if (auto error = write_deferred_document(std::move(hole), buffer)) {
        return error;
    }
    if (!buffer.text.empty()) {
        state.line_start =
            write_indented_stretch(writer, state.width, buffer.text, buffer.protected_ranges, 0,
                                   buffer.text.size(), state.line_start);
        state.empty = false;
        state.mark_at_end = false;
    }
    if (buffer.end_mark != kNoMark) {
        state.mark_at_end = buffer.end_mark == buffer.text.size();
    }
    return std::nullopt;
}

// Writes a document with its holes behind an indentation of `width` spaces,
// as filling its holes and writing it behind an Indent prefix would, without
// the copy of everything nested in it that this takes at every level: a
// list nested hundreds of levels deep is written once.
std::optional<Diagnostic> write_indented_with_holes(const RenderedText& nested,
                                                    std::vector<NestedHole>& holes,
                                                    std::size_t width, RenderedText& writer) {
    std::vector<NestedHole> pending = std::move(holes);
    holes.clear();
    IndentedWrite state;
    state.width = width;
    std::size_t position = 0;
    for (NestedHole& hole : pending) {
        write_own_text(state, nested, position, hole.at, hole.mark_before, writer);
        position = hole.at;
        if (auto error = write_indented_hole(state, std::move(hole), writer)) {
            return error;
        }
    }
    write_own_text(state, nested, position, nested.text.size(), nested.end_mark, writer);
    if (!state.empty && state.mark_at_end) {
        writer.end_mark = writer.text.size();
    }
    return std::nullopt;
}

// Fills the holes of a written document and writes it behind its prefix.
std::optional<Diagnostic> write_with_holes(RenderedText& nested, std::vector<NestedHole>& holes,
                                           const NestedLinePrefix& prefix, RenderedText& writer) {
    if (prefix.kind == NestedLinePrefixKind::Indent && !holes.empty()) {
        return write_indented_with_holes(nested, holes, prefix.width, writer);
    }
    if (auto error = fill_holes(nested, holes)) {
        return error;
    }
    write_prefixed_lines(writer, prefix, nested.text, nested.protected_ranges, nested.end_mark);
    return std::nullopt;
}

// Writes a formatted nested document behind its line prefix. Documents put
// off inside it are left as holes while it is written, and filled after.
std::optional<Diagnostic> write_formatted_document(const EmbeddedMarkdownResult& document,
                                                   const NestedLinePrefix& prefix,
                                                   const NestedEmission& inner,
                                                   RenderedText& writer) {
    const std::string_view source_text =
        document.source ? std::string_view(document.source->text) : std::string_view();
    switch (document.kind) {
    case EmbeddedMarkdownKind::Pieces: {
        RenderedText nested;
        std::vector<NestedHole> holes;
        if (auto error = emit_leaving_holes(document, inner, nested, holes)) {
            return error;
        }
        return write_with_holes(nested, holes, prefix, writer);
    }
    case EmbeddedMarkdownKind::Document:
        if (document.document && document.source) {
            // Without the file's registry (a caller that has none) chunks see
            // only the built-in formatters.
            const FormatterRegistry empty;
            const FormatterRegistry& registry = inner.registry ? *inner.registry : empty;
            internal_check(inner.write_document != nullptr,
                           "a nested document is written with the output assembly");
            auto nested = inner.write_document(*document.source, *document.document,
                                               document.document_options, registry, false,
                                               inner.first_line - 1);
            if (!nested) {
                return std::move(nested.error());
            }
            write_prefixed_lines(writer, prefix, nested->text, nested->protected_ranges,
                                 nested->end_mark);
            return std::nullopt;
        }
        write_nested_as_read(writer, prefix, source_text);
        return std::nullopt;
    case EmbeddedMarkdownKind::Verbatim:
        write_nested_as_read(writer, prefix, source_text);
        return std::nullopt;
    case EmbeddedMarkdownKind::Deferred:
        internal_error("internal error: a put-off nested document written unformatted");
    }
    return std::nullopt;
}

// Formats a put-off document now and writes it behind its prefix. The
// formatted fragment is released before the documents it put off in turn
// are formatted, so that no more than a level or two of a deep nesting is
// held at once.
std::optional<Diagnostic> write_deferred_document(NestedHole hole, RenderedText& writer) {
    internal_check(hole.deferred != nullptr && hole.deferred->format != nullptr,
                   "a put-off nested document can be formatted");
    RenderedText nested;
    std::vector<NestedHole> holes;
    {
        const EmbeddedMarkdownResult document = hole.deferred->format(*hole.deferred);
        hole.deferred.reset();
        internal_check(document.kind != EmbeddedMarkdownKind::Deferred,
                       "a put-off nested document is formatted when it is written");
        if (document.kind != EmbeddedMarkdownKind::Pieces) {
            return write_formatted_document(document, hole.prefix, hole.emission, writer);
        }
        if (auto error = emit_leaving_holes(document, hole.emission, nested, holes)) {
            return error;
        }
    }
    return write_with_holes(nested, holes, hole.prefix, writer);
}

std::optional<Diagnostic> emit_nested_document(const NestedDocumentPiece& piece,
                                               const NestedEmission& emission,
                                               RenderedText& writer) {
    internal_check(piece.document != nullptr, "a nested document piece holds its document");
    const EmbeddedMarkdownResult& document = *piece.document;
    NestedEmission inner = emission;
    inner.first_line = emission.first_line + piece.first_line;
    inner.holes = nullptr;
    if (document.kind != EmbeddedMarkdownKind::Deferred) {
        return write_formatted_document(document, piece.line_prefix, inner, writer);
    }
    NestedHole hole{writer.text.size(), writer.protected_ranges.size(),
                    writer.end_mark,    document.deferred,
                    piece.line_prefix,  inner};
    if (emission.holes != nullptr) {
        emission.holes->push_back(std::move(hole));
        return std::nullopt;
    }
    return write_deferred_document(std::move(hole), writer);
}

// Removes one final line break from what was written since start, never
// anything before it, and clips the protected ranges to what remains.
void trim_final_newline(RenderedText& writer, std::size_t start) {
    std::string& out = writer.text;
    const std::size_t written = out.size() - start;
    if (written >= 2 && out.ends_with("\r\n")) {
        out.resize(out.size() - 2);
    } else if (written >= 1 && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    } else {
        return;
    }
    std::vector<ByteRange>& ranges = writer.protected_ranges;
    for (ByteRange& range : ranges) {
        range.end = std::min(range.end, out.size());
        range.start = std::min(range.start, range.end);
    }
    std::erase_if(ranges, [](const ByteRange& range) { return range.start == range.end; });
}

} // namespace

bool writes_alone(const WrapResult& result) {
    for (const WrapPiece& piece : result.pieces) {
        if (piece.kind == WrapPieceKind::NestedPlanResult && !writes_alone(*piece.nested)) {
            return false;
        }
        if (piece.kind != WrapPieceKind::NestedDocumentResult) {
            continue;
        }
        const EmbeddedMarkdownResult* document =
            piece.nested_document ? piece.nested_document->document.get() : nullptr;
        // A document formatted only when it is written may turn out to need it.
        if (document == nullptr || document->kind == EmbeddedMarkdownKind::Document ||
            document->kind == EmbeddedMarkdownKind::Deferred ||
            (document->kind == EmbeddedMarkdownKind::Pieces && !writes_alone(document->pieces))) {
            return false;
        }
    }
    return true;
}

std::optional<Diagnostic> emit_wrap_plan(const WrapResult& result, std::string_view text,
                                         RenderedText& writer, const NestedEmission& emission) {
    const std::size_t start = writer.text.size();
    for (const WrapPiece& piece : result.pieces) {
        switch (piece.kind) {
        case WrapPieceKind::TextPiece:
            writer.text.append(piece.text.text(text));
            break;
        case WrapPieceKind::WrappedLines:
            emit_wrapped_lines(piece, text, writer);
            break;
        case WrapPieceKind::UnwrappedParagraph:
            emit_unwrapped_paragraph(piece, text, writer);
            break;
        case WrapPieceKind::NestedPlanResult: {
            // A slice of the block text starts on its own line of the file;
            // an owned copy is taken to start where the block does.
            NestedEmission inner = emission;
            if (!piece.text.is_owned()) {
                inner.first_line += lines_before(text, piece.text.span().begin_offset());
            }
            internal_check(piece.nested != nullptr, "a nested plan piece holds its result");
            if (auto error = emit_wrap_plan(*piece.nested, piece.text.text(text), writer, inner)) {
                return error;
            }
            break;
        }
        case WrapPieceKind::NestedDocumentResult:
            internal_check(piece.nested_document != nullptr,
                           "a nested document piece holds its document");
            if (auto error = emit_nested_document(*piece.nested_document, emission, writer)) {
                return error;
            }
            break;
        }
    }
    if (result.trim_final_newline) {
        // What is trimmed may be the last line of a document left as a hole.
        if (emission.holes != nullptr && !emission.holes->empty() &&
            emission.holes->back().at >= start) {
            if (auto error = fill_holes(writer, *emission.holes)) {
                return error;
            }
        }
        trim_final_newline(writer, start);
    }
    return std::nullopt;
}

} // namespace tovrin
