// The spans that a CommonMark (GFM) reader takes whole while it reads inline
// text: autolinks, raw HTML, the destination and title of an inline link, the
// label of a reference link and the URLs the autolink extension may take.
// Each answers where its span ends when one starts at a position, counting
// the bytes it reads against a budget that the caller sets; once the budget
// is spent every answer is nothing and `exhausted` tells it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tovrin {

bool is_ascii_punctuation(char c);

struct CommonMarkSpans {
    std::string_view text;
    std::uint64_t budget = 0;
    bool exhausted = false;

    char at(std::uint64_t p) const { return p < text.size() ? text[p] : '\0'; }
    // Counts work against the budget; false (and exhausted) once it is spent.
    bool spend(std::uint64_t work);
    // The first occurrence of needle at or after from, counted as work.
    std::optional<std::uint64_t> find(std::string_view needle, std::uint64_t from);

    // An autolink "<scheme:...>" or "<local@domain>" at the "<" at p.
    std::optional<std::uint64_t> autolink(std::uint64_t p);
    // An open or closing tag, a comment, a processing instruction, a
    // declaration or a CDATA section at the "<" at p.
    std::optional<std::uint64_t> raw_html(std::uint64_t p);
    // A URL that the autolink extension may take ("www.", "http://",
    // "https://", "ftp://", in any case), up to the next white space or "<".
    std::optional<std::uint64_t> bare_url(std::uint64_t p);
    // The end of an inline link's "(destination title)" starting at the "("
    // at open, when it certainly is one.
    std::optional<std::uint64_t> inline_link_end(std::uint64_t open);
    // Where a reference link would end after the "]" at close: after a
    // following "[label]" or "[]", else just after the "]".
    std::uint64_t reference_end(std::uint64_t close);

private:
    std::uint64_t skip_blanks(std::uint64_t q) const;
    std::uint64_t tag_name_end(std::uint64_t q) const;
    std::optional<std::uint64_t> open_tag(std::uint64_t p);
    std::uint64_t skip_link_blanks(std::uint64_t q) const;
};

} // namespace tovrin
