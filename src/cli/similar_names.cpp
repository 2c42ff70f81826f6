/*
 * Ranks candidate names by how closely they resemble a typed one. similar_names scores each
 * candidate with jaro_similarity, drops those at or below the cutoff and sorts the rest by score.
 * Scoring works on decoded code points rather than bytes, so a multi-byte character counts as one
 * position.
 */
#include "cli/similar_names.h"

#include "core/utf8.h"

#include <algorithm>

namespace tovrin::cli {

namespace {

std::u32string code_points(std::string_view text) {
    std::u32string out;
    std::size_t offset = 0;
    while (offset < text.size()) {
        const DecodedChar decoded = decode_utf8_char(text, offset);
        out.push_back(decoded.code_point);
        offset += decoded.length;
    }
    return out;
}

} // namespace

double jaro_similarity(std::string_view a_text, std::string_view b_text) {
    const std::u32string a = code_points(a_text);
    const std::u32string b = code_points(b_text);
    if (a.empty() && b.empty()) {
        return 1.0;
    }
    if (a.empty() || b.empty()) {
        return 0.0;
    }
    const std::size_t longer = std::max(a.size(), b.size());
    // How far apart two equal characters may stand and still match. For lengths 6 and 5 it is 2,
    // so a[3] is compared with b[1] to b[4]. A longer length of 1 is held at 0, because the
    // unsigned subtraction would wrap.
    const std::size_t window = longer / 2 == 0 ? 0 : longer / 2 - 1;

    std::vector<bool> a_matched(a.size(), false);
    std::vector<bool> b_matched(b.size(), false);
    std::size_t matches = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::size_t from = i > window ? i - window : 0;
        const std::size_t to = std::min(i + window + 1, b.size());
        for (std::size_t j = from; j < to; ++j) {
            // A character of b is claimed once, so a repeated letter in a needs its own partner in
            // b.
            if (!b_matched[j] && a[i] == b[j]) {
                a_matched[i] = true;
                b_matched[j] = true;
                ++matches;
                break;
            }
        }
    }
    if (matches == 0) {
        return 0.0;
    }
    // Matched characters that appear in a different order, counted in halves.
    std::size_t out_of_order = 0;
    std::size_t j = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a_matched[i]) {
            continue;
        }
        // Both flag lists hold the same number of set entries, so a matched character of a always
        // has one left in b and j needs no bounds check.
        while (!b_matched[j]) {
            ++j;
        }
        if (a[i] != b[j]) {
            ++out_of_order;
        }
        ++j;
    }
    const double m = static_cast<double>(matches);
    const double transpositions = static_cast<double>(out_of_order) / 2.0;
    // For "wrpa" and "wrap" all 4 characters match and 2 are out of order, which is 1
    // transposition: (4/4 + 4/4 + 3/4) / 3, about 0.917.
    return (m / static_cast<double>(a.size()) + m / static_cast<double>(b.size()) +
            (m - transpositions) / m) /
           3.0;
}

std::vector<std::string> similar_names(std::string_view typed,
                                       const std::vector<std::string>& candidates) {
    std::vector<std::pair<double, std::string>> scored;
    for (const std::string& candidate : candidates) {
        const double similarity = jaro_similarity(typed, candidate);
        if (similarity > 0.7) {
            scored.emplace_back(similarity, candidate);
        }
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& x, const auto& y) { return x.first > y.first; });
    std::vector<std::string> names;
    for (auto& [similarity, name] : scored) {
        names.push_back(std::move(name));
    }
    return names;
}

} // namespace tovrin::cli
