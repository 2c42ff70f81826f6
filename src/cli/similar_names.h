// Suggestions for mistyped option and command names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tovrin::cli {

// The Jaro similarity of two texts, compared by Unicode scalar value: 1 for
// equal texts, 0 when they share nothing (or exactly one is empty).
double jaro_similarity(std::string_view a, std::string_view b);

// The candidates whose similarity to typed is above 0.7, most similar first;
// equally similar ones keep their given order. typed must be valid UTF-8.
std::vector<std::string> similar_names(std::string_view typed,
                                       const std::vector<std::string>& candidates);

} // namespace tovrin::cli
