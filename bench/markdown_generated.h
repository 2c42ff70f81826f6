// A generated Markdown document of a given size, shared by the Markdown
// benchmarks and the peak memory benchmark.
#pragma once

#include <cstddef>
#include <string>

namespace tovrin::bench {

// A Markdown text of at least `bytes` bytes: front matter, headings, prose
// to refill and to join, lists, a task, a block quote, a table, a fenced
// code block and a thematic break, repeated with deterministic words.
std::string generated_markdown(std::size_t bytes);

} // namespace tovrin::bench
