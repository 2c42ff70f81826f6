// The rebuilt line of a heading: whatever stood before the heading's marker
// (or, for a setext heading, before its text), the "#" run, one space and
// the heading's text in canonical form, and the block's own line ending. A
// setext heading thereby becomes one ATX line and loses its underline; an ATX
// heading loses its closing "#" run and extra blanks.
#pragma once

#include "core/document/blocks.h"
#include "core/options.h"
#include "core/source.h"

#include <optional>
#include <string>

namespace tovrin {

// The rebuilt line of an AtxHeading or SetextHeading block; any other kind
// is an internal error. With options.canonical set, "_" emphasis in the text
// is written with "*". Nothing when the rebuilt line would not read back as
// the same heading: a text that ends in a blank and a run of "#" (a setext
// heading "Title #", or the ATX "# a # #" whose text is "a #") would lose that
// run as a closing sequence, so such a heading keeps its source text.
std::optional<std::string> rebuild_heading_line(const Source& source, const MarkdownBlock& block,
                                                const FormatOptions& options);

} // namespace tovrin
