/*
 * Looks up the word at the end of a text in a fixed, sorted table, and applies that lookup to the
 * lines of a text that end in a blank. The line scan trims the trailing blanks first, because the
 * lookup needs the full stop as the last byte.
 */
#include "core/wrap/abbreviations.h"

#include "core/ascii.h"
#include "core/lines.h"

#include <algorithm>
#include <array>

namespace tovrin {

namespace {

// As `pandoc --print-default-data-file abbreviations` prints them, sorted.
constexpr std::array<std::string_view, 80> kAbbreviations = {
    "Apr.",   "Aug.",  "Bros.", "Capt.", "Co.",   "Corp.", "Dec.",  "Dr.",  "Feb.",  "Fr.",
    "Gen.",   "Gov.",  "Hon.",  "Inc.",  "Jan.",  "Jr.",   "Jul.",  "Jun.", "Ltd.",  "M.A.",
    "M.D.",   "Mar.",  "Mr.",   "Mrs.",  "Ms.",   "No.",   "Nov.",  "Oct.", "Ph.D.", "Pres.",
    "Prof.",  "Rep.",  "Rev.",  "Sen.",  "Sep.",  "Sept.", "Sgt.",  "Sr.",  "St.",   "aet.",
    "aetat.", "al.",   "bk.",   "c.",    "cf.",   "ch.",   "chap.", "chs.", "col.",  "cp.",
    "d.",     "e.g.",  "ed.",   "eds.",  "esp.",  "f.",    "fasc.", "ff.",  "fig.",  "fl.",
    "fol.",   "fols.", "i.e.",  "ill.",  "incl.", "n.",    "n.b.",  "nn.",  "p.",    "pp.",
    "pt.",    "q.v.",  "s.v.",  "s.vv.", "saec.", "sec.",  "univ.", "viz.", "vol.",  "vs.",
};

// The binary search below relies on this byte order, in which capitals come before small letters:
// "St." stands before "aet.".
static_assert(std::ranges::is_sorted(kAbbreviations));

// The longest entry: a longer word run is none of them.
constexpr std::size_t kLongestAbbreviation = 6;

} // namespace

std::span<const std::string_view> pandoc_abbreviations() {
    // The table has static storage, so the span stays valid for the whole run.
    return kAbbreviations;
}

bool ends_with_pandoc_abbreviation(std::string_view text) {
    if (!text.ends_with('.')) {
        return false;
    }
    std::size_t start = text.size();
    // Takes at most seven bytes, one more than the longest entry: a long run such as "xaetat." is
    // cut off there and still matches nothing, so the cost does not grow with the text.
    while (start > 0 && text.size() - start <= kLongestAbbreviation) {
        const char c = text[start - 1];
        if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '.') {
            break;
        }
        --start;
    }
    return std::ranges::binary_search(kAbbreviations, text.substr(start));
}

bool abbreviation_blank_ends_line(std::string_view text) {
    LineIterator lines{text, 0};
    while (const std::optional<SourceLine> line = next_source_line(lines)) {
        const std::string_view content = line->content;
        // The emptiness test must come first, as back() needs a character. A line of blanks alone
        // trims to nothing and does not match.
        if (!content.empty() && is_space_or_tab(content.back()) &&
            ends_with_pandoc_abbreviation(trim_spaces_and_tabs_end(content))) {
            return true;
        }
    }
    return false;
}

} // namespace tovrin
