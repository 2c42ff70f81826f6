// The two wrap gates that decide, before a prose block is planned, whether
// its text may be re-wrapped at all, and the iterator over inline spans that
// run across a line break which the block parser uses.
//
// Gate 1 (`block_must_stay_verbatim`) keeps a block as read when it holds a
// LaTeX command written without braces, a Unicode space other than the
// ASCII ones, a form feed or vertical tab, or a template opener that never
// closes. Gate 2
// (`has_unsafe_template_markup`) keeps it as read when template tags sit in
// inline markup that cannot be followed reliably. Neither ever reports an
// error: a block that fails a gate is simply copied unchanged.
#pragma once

#include "core/document/blocks.h"
#include "core/document/wrap_plan.h"
#include "core/options.h"
#include "core/source.h"
#include "core/wrap/inline/scanner.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tovrin {

// The per-block cache of gate 2's scan (TemplateScan, kept in the block's
// planning record); empty until the gate first runs for the block, then
// reused on every later call.
using TemplateScanSlot = std::optional<TemplateScan>;

// Gate 1: true when the block must keep its source text.
// What `known` says the text does not hold is not looked for again.
bool block_must_stay_verbatim(std::string_view text, std::span<const DelimiterPair> pairs,
                              const TextAbsences& known = {});

// Gate 2: true when the block must keep its source text. `planned_kind` is
// one of the planned block variants (Paragraph to BlockQuote); tables always
// pass. The scan is stored in `cache` on the first call that needs it.
bool has_unsafe_template_markup(TemplateScanSlot& cache, std::string_view text,
                                BlockVariant planned_kind, std::span<const DelimiterPair> pairs,
                                const TextAbsences& known = {});

// What the gates look for and the text does not hold, added to what was
// known of it already (which is not looked for again): handed to the
// fragments cut out of the text's lines.
TextAbsences learn_absences(std::string_view text, std::span<const DelimiterPair> pairs,
                            TextAbsences known);

// Whether every template delimiter in the text belongs to a complete tag on
// its line (a shortcode, "{{<" or "{{%" up to "}}", counts as one): a tag the
// text leaves open, or closes from before, runs on into the text around it.
bool template_tags_complete(std::string_view text, std::span<const DelimiterPair> pairs);

// Gate 2's scan itself (what the cache holds), exposed for tests.
TemplateScan scan_template_markup(std::string_view text, std::span<const DelimiterPair> pairs);

// When an inline construct that gate 1 steps over starts at `position` of
// the scanner's text, the position just after it.
std::optional<std::uint64_t> skip_inline_construct(InlineScanner& scanner, std::uint64_t position);

// A forward search for a needle whose last answer is remembered: asking
// again from a later position that still lies before that occurrence costs
// nothing, so a walk over a text full of unclosed openers stays linear.
struct NextOccurrence {
    std::string_view needle;
    bool any_byte = false; // the needle is a set of bytes, any one of which is found
    bool valid = false;
    std::uint64_t from = 0;
    std::optional<std::uint64_t> found;
};

// The searches that one walk over a text shares between its steps.
struct InlineWalkMemo {
    NextOccurrence next_gt{">", false, false, 0, std::nullopt};
    NextOccurrence next_shortcode_close{"}}", false, false, 0, std::nullopt};
};

// Iterator over the inline spans of one text that run across a line break:
// first the link destinations that hold a line break (destination start to
// the closing ")", or to the end of an attribute block opened over lines
// right after it), then the code and math spans that hold one. The scanner
// is borrowed and must outlive the iterator.
struct MultilineInlineSpans {
    explicit MultilineInlineSpans(InlineScanner& scanner);

    InlineScanner* scanner = nullptr;
    std::uint8_t phase = 0;     // 0: link destinations, 1: code and math spans, 2: done
    std::uint64_t position = 0; // where the current phase continues
    InlineWalkMemo memo;
    NextOccurrence next_line_break{"\r\n", true, false, 0, std::nullopt};
    // For every position p (and the quote state the scan is in there: none,
    // double, single), where a link destination scanned from p closes;
    // kNoDestinationEnd when it never does. Built on the first "](" found,
    // so that a text full of unclosed destinations is not scanned again
    // from each one.
    std::vector<std::array<std::uint32_t, 3>> destination_ends;
};

inline constexpr std::uint32_t kNoDestinationEnd = 0xFFFFFFFFU;

// The table above for a whole text: destination_end_table(text)[p][0] is
// link_destination_end(text, p) for an unescaped p.
std::vector<std::array<std::uint32_t, 3>> destination_end_table(std::string_view text);

std::optional<OffsetPair> multiline_inline_spans_next(MultilineInlineSpans& spans);

} // namespace tovrin
