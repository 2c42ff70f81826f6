// The output writer documents are emitted through. In trim mode it drops the
// spaces and tabs that would end an output line (but not those of a hard line
// break) while keeping every line break as given (except one that would merge
// with a lone carriage return before it), and it keeps a list of protected
// output ranges (text copied verbatim) that trimming never touches.
#pragma once

#include "core/source.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

// Text produced by a renderer before it goes into a writer, with its own
// protected ranges (offsets into `text`, ascending, not overlapping).
struct RenderedText {
    std::string text;
    std::vector<ByteRange> protected_ranges;
    // Length of `text` just after its last protected verbatim block; 0 when none.
    std::size_t end_mark = 0;
};

struct OutputWriter {
    std::string text;
    std::vector<ByteRange> protected_ranges; // ascending, not overlapping
    std::string newline;                     // used where a line break has to be added
    // Output length just after the last text trimming must keep.
    std::size_t blank_mark = 0;
    // Output length just after the last protected verbatim block written whole.
    std::size_t end_mark = 0;
    bool trim = false;
    // Keeps only the newest protected range: for the output of a whole file,
    // whose ranges nobody reads once the next piece is written, except the
    // last one, which a block ending in a hard break checks. A large file
    // would otherwise hold a range for every code block and kept line.
    bool last_range_only = false;
};

// An empty writer whose buffer is reserved once, with some headroom, for the
// expected output size.
OutputWriter new_output_writer(std::string_view newline, bool trim, std::size_t capacity);

// Records a protected range of the output, after every other one.
void add_protected_range(OutputWriter& writer, ByteRange range);

// Appends text; in trim mode spaces and tabs before each line break go,
// except a hard line break: a run ending in two spaces after other text on
// its line, when the line after the break, in the same text, is not blank.
// An empty line ending in a line feed right after a lone carriage return is
// ended by a carriage return, so that the two breaks stay two.
void write_output_text(OutputWriter& writer, std::string_view text);

// Appends text unchanged and moves blank_mark past its last character that is
// neither space nor tab, if it has one.
void track_trailing_blank(OutputWriter& writer, std::string_view text);

// Appends rendered text: unprotected stretches through write_output_text,
// protected ranges verbatim, recorded as protected output.
void write_protected_text(OutputWriter& writer, const RenderedText& rendered);

// Appends source_text[start, end) to rendered verbatim and records every
// protected source range overlapping it, clipped to the slice. The ranges are
// sorted and do not overlap.
void copy_source_with_ranges(RenderedText& rendered, std::string_view source_text,
                             const std::vector<ByteRange>& protected_ranges, std::size_t start,
                             std::size_t end);

// Ends the output with a line break unless it is empty, already ends in one,
// or ends exactly with a protected verbatim block; trailing blanks go first.
void finish_output(OutputWriter& writer);

// The writer's text, protected ranges and end mark, for writing into a parent.
RenderedText rendered_text_of(OutputWriter&& writer);

} // namespace tovrin
