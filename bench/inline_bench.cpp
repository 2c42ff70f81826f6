// Inline recognition on hostile paragraphs: thousands of unclosed openers of
// every kind, long backslash and backtick runs, deeply nested brackets and
// emphasis. Each input is built at 10,000, 100,000 and 1,000,000 bytes and run
// through the protected-span finder and the other whole-paragraph walks; the
// "per_char" counter (time per byte of input) must stay flat as the length
// grows, or some recogniser scans the same stretch again for every opener.
//
// The caches these scans build take a few hundred kilobytes on the largest
// inputs. glibc hands such memory back to the system between iterations, and
// on a loaded virtual machine faulting it in again can cost more than the scan,
// which makes the figures look as if they grew with the length. To measure
// the scans alone, run with
//   GLIBC_TUNABLES=glibc.malloc.trim_threshold=4294967295:glibc.malloc.mmap_threshold=4294967295:glibc.malloc.top_pad=268435456
#include "core/options.h"
#include "core/wrap/heading_text.h"
#include "core/wrap/inline/composite.h"
#include "core/wrap/inline/link_normalize.h"
#include "core/wrap/protected_spans.h"

#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

namespace inline_bench {
namespace {

// `unit` repeated up to exactly `size` bytes (all units are ASCII).
std::string repeated(std::string_view unit, std::size_t size) {
    std::string text;
    text.reserve(size + unit.size());
    while (text.size() < size) {
        text += unit;
    }
    text.resize(size);
    return text;
}

// Backtick runs of falling length, so that no run finds a later run long
// enough to close it: every run opens nothing.
std::string falling_backtick_runs(std::size_t size) {
    std::size_t longest = 1;
    while ((longest + 1) * (longest + 4) / 2 < size) {
        ++longest;
    }
    std::string text;
    for (std::size_t k = longest; k >= 1 && text.size() < size; --k) {
        text.append(k, '`');
        text += " a ";
    }
    return repeated(text, size);
}

// "[[[…[x](u)](u)…](u)": links nested as deep as the size allows.
std::string nested_links(std::size_t size) {
    const std::size_t depth = size / 5;
    std::string text(depth, '[');
    text += 'x';
    for (std::size_t k = 0; k < depth; ++k) {
        text += "](u)";
    }
    return repeated(text, size);
}

// "*a _a *a _a … x … a_ a* a_ a*": emphasis of both kinds nested deep.
std::string nested_emphasis(std::size_t size) {
    const std::size_t pairs = size / 24;
    std::string open;
    std::string close;
    for (std::size_t k = 0; k < pairs; ++k) {
        open += "*a _a ";
        close += " a_ a*";
    }
    return repeated(open + "x" + close, size);
}

std::string backslash_runs(std::size_t size) {
    std::string unit(999, '\\');
    unit += '$';
    return repeated(unit, size);
}

enum class Input : int {
    Stars,
    Underscores,
    StrongStars,
    Tildes,
    Angles,
    Braces,
    Brackets,
    Backticks,
    Dollars,
    Backslashes,
    NestedLinks,
    NestedEmphasis,
};

std::string hostile_text(Input input, std::size_t size) {
    switch (input) {
    case Input::Stars:
        return repeated("word *open ", size);
    case Input::Underscores:
        return repeated("word _open ", size);
    case Input::StrongStars:
        return repeated("word **open ", size);
    case Input::Tildes:
        return repeated("word ~~open\n", size);
    case Input::Angles:
        return repeated("word <open ", size);
    case Input::Braces:
        return repeated("word {open ", size);
    case Input::Brackets:
        return repeated("word [open ", size);
    case Input::Backticks:
        return falling_backtick_runs(size);
    case Input::Dollars: {
        // One opener; every later "$" is escaped, so none closes it.
        std::string text = repeated("word \\$", size);
        text[0] = '$';
        return text;
    }
    case Input::Backslashes:
        return backslash_runs(size);
    case Input::NestedLinks:
        return nested_links(size);
    case Input::NestedEmphasis:
        return nested_emphasis(size);
    }
    return {};
}

void set_per_char(benchmark::State& state, std::size_t size) {
    state.counters["per_char"] = benchmark::Counter(static_cast<double>(size),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_FindProtectedSpans(benchmark::State& state) {
    const std::string text = hostile_text(static_cast<Input>(state.range(0)), state.range(1));
    const std::vector<tovrin::DelimiterPair> pairs = tovrin::default_config().template_delimiters;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tovrin::find_protected_spans(text, pairs));
    }
    set_per_char(state, text.size());
}

void BM_HasRawAngleBracket(benchmark::State& state) {
    const std::string text = hostile_text(static_cast<Input>(state.range(0)), state.range(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tovrin::has_raw_angle_bracket(text));
    }
    set_per_char(state, text.size());
}

void BM_CollapseInlineWhitespace(benchmark::State& state) {
    // A leading blank makes the whole text go through the collapsing walk.
    std::string text = hostile_text(static_cast<Input>(state.range(0)), state.range(1));
    text.insert(text.begin(), ' ');
    for (auto _ : state) {
        benchmark::DoNotOptimize(tovrin::collapse_inline_whitespace(text));
    }
    set_per_char(state, text.size());
}

void BM_CanonicalizeEmphasis(benchmark::State& state) {
    const std::string text = hostile_text(static_cast<Input>(state.range(0)), state.range(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tovrin::canonicalize_emphasis(text, {}, 0));
    }
    set_per_char(state, text.size());
}

void BM_NormalizeLinks(benchmark::State& state) {
    const std::string text = hostile_text(static_cast<Input>(state.range(0)), state.range(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tovrin::normalize_links(text));
    }
    set_per_char(state, text.size());
}

void hostile_inputs(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"input", "bytes"});
    for (int input = static_cast<int>(Input::Stars);
         input <= static_cast<int>(Input::NestedEmphasis); ++input) {
        for (const std::int64_t size : {10000, 100000, 1000000}) {
            bench->Args({input, size});
        }
    }
    bench->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_FindProtectedSpans)->Apply(hostile_inputs);
BENCHMARK(BM_HasRawAngleBracket)->Apply(hostile_inputs);
BENCHMARK(BM_CollapseInlineWhitespace)->Apply(hostile_inputs);
BENCHMARK(BM_CanonicalizeEmphasis)->Apply(hostile_inputs);
BENCHMARK(BM_NormalizeLinks)->Apply(hostile_inputs);

} // namespace
} // namespace inline_bench
