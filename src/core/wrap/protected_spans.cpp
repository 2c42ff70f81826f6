// Finding the protected spans of a paragraph in one left-to-right walk. Every
// recogniser is asked through one InlineScanner, whose caches keep the walk
// linear on texts full of unclosed openers; the walk itself only moves forward.
#include "core/wrap/protected_spans.h"

#include "core/ascii.h"
#include "core/lines.h"
#include "core/wrap/inline/braces.h"
#include "core/wrap/inline/emphasis.h"
#include "core/wrap/inline/html.h"
#include "core/wrap/inline/links.h"
#include "core/wrap/inline/scanner.h"
#include "core/wrap/inline/strikethrough.h"
#include "core/wrap/inline/template_tags.h"

#include <bit>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tovrin {

namespace {

// The first position at or after i whose byte may start inline markup, or
// the text's size. Every paragraph is searched so, most of it prose that
// starts nothing: where the target has SSE2, sixteen bytes are tested at
// once against the ten bytes of kInlineMarkupStarts.
std::size_t next_markup_start(std::string_view text, std::size_t i) {
#if defined(__SSE2__)
    const auto equal = [](__m128i bytes, char byte) {
        return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte));
    };
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const __m128i first = _mm_or_si128(_mm_or_si128(equal(bytes, '!'), equal(bytes, '$')),
                                           _mm_or_si128(equal(bytes, '*'), equal(bytes, '<')));
        const __m128i second = _mm_or_si128(_mm_or_si128(equal(bytes, '['), equal(bytes, '\\')),
                                            _mm_or_si128(equal(bytes, '_'), equal(bytes, '`')));
        const __m128i third = _mm_or_si128(equal(bytes, '{'), equal(bytes, '~'));
        const auto marks = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(first, second), third)));
        if (marks != 0) {
            return i + static_cast<std::size_t>(std::countr_zero(marks));
        }
    }
#endif
    while (i < text.size() && !may_start_inline_markup(text[i])) {
        ++i;
    }
    return i;
}

bool any_template_opener(std::string_view text, std::span<const DelimiterPair> pairs) {
    for (const DelimiterPair& pair : pairs) {
        if (!pair.open.empty() && text.find(pair.open) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// The scan of one text; the result grows as constructs are found.
class SpanFinder {
public:
    SpanFinder(std::string_view text, std::span<const DelimiterPair> pairs, bool templates_matter)
        : text_(text), scanner_(text), pairs_(pairs), templates_matter_(templates_matter) {}

    ProtectedSpans run() {
        std::uint64_t i = 0;
        const std::uint64_t size = text_.size();
        while (i < size) {
            if (!templates_matter_) {
                // Without template tags, a byte that starts no markup is
                // passed with nothing asked of it.
                i = next_markup_start(text_, i);
                if (i == size) {
                    break;
                }
            }
            const std::optional<std::uint64_t> next = step(i);
            if (!next) {
                return ProtectedSpans{
                    {}, result_.links_normalisable, ProtectedSpansStatus::CannotWrap};
            }
            i = *next;
        }
        result_.status = ProtectedSpansStatus::Computed;
        return std::move(result_);
    }

private:
    static constexpr std::size_t kFirstSpanRoom = 8;

    void add(std::uint64_t start, std::uint64_t end, ProtectedSpanKind kind) {
        // A paragraph with spans mostly has a few: one reservation instead
        // of regrowing from one.
        if (result_.spans.empty()) {
            result_.spans.reserve(kFirstSpanRoom);
        }
        result_.spans.push_back(ProtectedSpan{new_span(start, end), kind});
    }

    // Whether an inline link or image opened inside the emphasis [start, end)
    // closes after end, as "[c*d](u)" does across the closer of "*a [c*d](u)".
    // A reader takes the link first, so the pair is no pair; and once a line
    // break falls inside it, the next run finds the link at the top level and
    // normalises it there. A few brackets are asked about at most, and the
    // openers before a link that their closer crosses are answered from the
    // last answer, so that a line of many pairs is still scanned in linear
    // time.
    bool closes_inside_inline_link(std::uint64_t start, std::uint64_t end) {
        if (end == crossed_end_ && start < crossing_link_) {
            return true;
        }
        constexpr int kBracketsAsked = 8;
        const std::string_view upto = text_.substr(0, end);
        int asked = 0;
        for (std::size_t q = upto.find('[', start + 1);
             q != std::string_view::npos && asked < kBracketsAsked;
             q = upto.find('[', q + 1), ++asked) {
            if (is_escaped(scanner_, q)) {
                continue;
            }
            const std::uint64_t opener = q > start + 1 && text_[q - 1] == '!' ? q - 1 : q;
            const std::optional<std::uint64_t> close = link_span_at(scanner_, opener, true);
            if (close && *close > end && text_[*close - 1] == ')') {
                crossed_end_ = end;
                crossing_link_ = opener;
                return true;
            }
        }
        return false;
    }

    // Whether an opening <pre> tag starts in [start, end), the inside of an
    // emphasis, strikethrough or element, whose tags a reader passes on as
    // raw HTML too. A tag inside a code span there is kept too: such a
    // paragraph is rare, and keeping it as read is safe. Spans do not
    // overlap, so each byte is looked at once.
    bool holds_pre_tag(std::uint64_t start, std::uint64_t end) {
        const std::string_view upto = text_.substr(0, end);
        for (std::size_t q = upto.find('<', start); q != std::string_view::npos;
             q = upto.find('<', q + 1)) {
            if (pre_tag_at(scanner_, q)) {
                return true;
            }
        }
        return false;
    }

    // Handles position i; gives the next position, or nothing when the
    // paragraph cannot be wrapped.
    std::optional<std::uint64_t> step(std::uint64_t i) {
        if (templates_matter_) {
            const TemplateTagMatch tag = template_tag_at(scanner_, i, pairs_);
            if (tag.kind == TemplateTagKind::Unclosed) {
                return std::nullopt;
            }
            if (tag.kind == TemplateTagKind::Complete) {
                add(i, tag.end, ProtectedSpanKind::Code);
                return tag.end;
            }
        }
        const char c = text_[i];
        if (!may_start_inline_markup(c)) {
            // With template pairs the walk stays on character boundaries,
            // since the template test is asked at every position.
            return i + (templates_matter_ ? char_length_at(text_, i) : 1);
        }
        if (c != '`' && is_escaped(scanner_, i)) {
            return i + 1;
        }

        // Each recogniser below is asked only at the bytes its construct may
        // start with (this scanner has no verbatim spans): at any other it
        // finds nothing.
        if (c == '`' || c == '$') {
            if (const auto end = code_or_math_span_at(scanner_, i)) {
                add(i, *end, ProtectedSpanKind::Code);
                // Backticks right after the closer open a span of their own:
                // the closer may be the first backticks of a longer run.
                return *end;
            }
        }
        if (c == '`') {
            const std::uint64_t end = i + byte_run_length(text_, i, '`');
            add(i, end, ProtectedSpanKind::Verbatim);
            return end;
        }

        if (c == '{') {
            // Not escaped here, so this is the attribute-block answer too.
            if (const auto group = matching_brace_at(scanner_, i)) {
                if (holds_line_break(text_.substr(i, *group - i))) {
                    return std::nullopt;
                }
            }
        }
        std::optional<std::uint64_t> verbatim;
        if (c == '[' || c == '!') {
            verbatim = reference_link_span_at(scanner_, i);
        } else if (c == '{') {
            verbatim = attribute_span_at(scanner_, i);
        } else if (c == '\\') {
            verbatim = latex_command_span_at(scanner_, i);
        }
        if (verbatim) {
            add(i, *verbatim, ProtectedSpanKind::Verbatim);
            return *verbatim;
        }

        // After an opening <pre> tag, passed on as raw HTML, a browser shows
        // the paragraph's line breaks and blanks as they stand: no line of
        // it may move.
        if (c == '<' && pre_tag_at(scanner_, i)) {
            return std::nullopt;
        }
        std::optional<std::uint64_t> markup;
        if (c == '~') {
            markup = strikethrough_span_at(text_, i);
        }
        // Emphasis and strikethrough pair only within a line: once a line
        // breaks inside one, its tags stand at the top level, where they are
        // not raw. So they are not raw inside the pair either.
        bool tags_inside_are_markup = markup.has_value();
        if (c == '<') {
            markup = html_element_span_at(scanner_, i);
            if (!markup && html_tag_at(scanner_, i)) {
                // A tag ends just after the first ">" after its "<".
                markup = text_.find('>', i + 1) + 1;
            }
        }
        if (!markup && (c == '*' || c == '_')) {
            const auto emphasis = emphasis_span_at(scanner_, i);
            if (emphasis && !closes_inside_inline_link(i, emphasis->end)) {
                markup = emphasis->end;
                tags_inside_are_markup = true;
            }
        }
        if (markup) {
            add(i, *markup, ProtectedSpanKind::Markup);
            // The "<" that opens an HTML tag or element is the construct's
            // own; only a "<" after it can be raw.
            const std::string_view inside = text_.substr(i + 1, *markup - i - 1);
            if (inside.find('<') != std::string_view::npos &&
                has_raw_angle_bracket(inside, tags_inside_are_markup)) {
                result_.links_normalisable = false;
            }
            if (holds_pre_tag(i + 1, *markup)) {
                return std::nullopt;
            }
            return *markup;
        }

        if (const auto end = c == '<' ? autolink_span_at(scanner_, i) : std::nullopt) {
            add(i, *end, ProtectedSpanKind::Verbatim);
            result_.links_normalisable = false;
            return *end;
        }

        if (c == '[' || (c == '!' && i + 1 < text_.size() && text_[i + 1] == '[')) {
            const auto end = link_span_at(scanner_, i, false);
            if (!end) {
                return std::nullopt;
            }
            add(i, *end, ProtectedSpanKind::Link);
            return *end;
        }
        if (c == '<') {
            result_.links_normalisable = false;
            return i + 1;
        }
        if (c == '~' && i + 1 < text_.size() && text_[i + 1] == '~') {
            // Not escaped (see above) and not strikethrough: a stray "~~".
            return std::nullopt;
        }
        return i + 1;
    }

    std::string_view text_;
    InlineScanner scanner_;
    std::span<const DelimiterPair> pairs_;
    bool templates_matter_;
    ProtectedSpans result_;
    // The last emphasis end found inside an inline link, and where that
    // link starts.
    std::uint64_t crossed_end_ = 0;
    std::uint64_t crossing_link_ = 0;
};

} // namespace

bool may_start_inline_markup(char c) {
    return kInlineMarkupStarts.contains(c);
}

bool has_no_inline_markup(std::string_view text) {
    const std::size_t size = text.size();
    for (std::size_t i = next_markup_start(text, 0); i < size; i = next_markup_start(text, i + 1)) {
        if (text[i] != '!' || (i + 1 < size && text[i + 1] == '[')) {
            return false;
        }
    }
    return true;
}

ProtectedSpans find_protected_spans(std::string_view text, std::span<const DelimiterPair> pairs) {
    const bool templates_matter = any_template_opener(text, pairs);
    if (!templates_matter && has_no_inline_markup(text)) {
        return ProtectedSpans{{}, true, ProtectedSpansStatus::NoInlineMarkup};
    }
    SpanFinder finder(text, pairs, templates_matter);
    return finder.run();
}

bool has_raw_angle_bracket(std::string_view text, bool skip_html_tags) {
    InlineScanner scanner(text);
    std::uint64_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '<' && !is_escaped(scanner, i)) {
            if (!skip_html_tags || !html_tag_at(scanner, i)) {
                return true;
            }
            // The tag's own "<" is not raw; another one before its ">" is,
            // as it is in a tag at the top level.
            const std::size_t close = text.find('>', i + 1);
            if (text.substr(i + 1, close - i - 1).find('<') != std::string_view::npos) {
                return true;
            }
            i = close + 1;
            continue;
        }
        std::optional<std::uint64_t> end;
        if (c == '$' || c == '`') {
            end = code_or_math_span_at(scanner, i);
            if (!end && c == '`') {
                end = i + byte_run_length(text, i, '`');
            }
        } else if (c == '{') {
            end = attribute_span_at(scanner, i);
        } else if (c == '[' || c == '!') {
            end = reference_link_span_at(scanner, i);
            if (!end) {
                end = link_span_at(scanner, i, true);
            }
        }
        i = end ? *end : i + char_length_at(text, i);
    }
    return false;
}

} // namespace tovrin
