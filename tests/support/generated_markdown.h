// Whole Markdown documents generated from small pieces that mean something
// to a Markdown reader (quote markers, bullets, definition and table marks,
// heading marks, blanks, every kind of line ending, two spaces before a line
// end, words), and the wrap modes they are formatted in. The generator is
// seeded, so a failure names an input that fails every run.
#pragma once

#include "core/document_kind.h"
#include "core/options.h"
#include "core/pipeline.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin::generated_markdown {

inline constexpr std::string_view kPieces[] = {
    ">", "> ", ">>",  "-",  "- ", "*",  "* ", ":",    ": ", "|",    "| ", "#", "# ",  "+",    "1. ",
    "=", " ",  "   ", "\t", "\n", "\n", "\n", "\r\n", "\r", "  \n", "a",  "b", "Foo", "bar.", "x y",
};

struct Mode {
    const char* name;
    WrapMode wrap;
};

inline const Mode kModes[] = {
    {"none", {WrapKind::None, 0}},         {"paragraph", {WrapKind::Paragraph, 0}},
    {"sentence", {WrapKind::Sentence, 0}}, {"1", {WrapKind::Column, 1}},
    {"40", {WrapKind::Column, 40}},        {"sentence:40", {WrapKind::SentenceColumn, 40}},
};

// Deterministic on every standard library: only the engine's raw output is
// used, never a distribution.
inline std::vector<std::string> generated_documents(std::uint32_t seed, std::size_t count) {
    std::mt19937 random(seed);
    std::vector<std::string> documents;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t pieces = 2 + random() % 18;
        std::string text;
        for (std::size_t p = 0; p < pieces; ++p) {
            text += kPieces[random() % std::size(kPieces)];
        }
        documents.push_back(std::move(text));
    }
    return documents;
}

// Documents built a line at a time from the block structure where readers
// disagree most: list items of mixed marker widths and continuation
// indents, lazy lines, quotes, HTML blocks of every start condition
// (closing tags included), pipe tables next to lazy text and tab-indented
// rows, fences in nested items, display math, divs, alerts and attribute
// lines, with blank lines between some of them.
inline constexpr std::string_view kLineIndents[] = {"", "", "", " ", "  ", "   ", "    ", "\t"};
inline constexpr std::string_view kLineOpeners[] = {
    "",           "",
    "",           "- ",
    "* ",         "*  ",
    "+ ",         "1. ",
    "10) ",       "2)  ",
    "-",          "1)",
    "> ",         "> - ",
    "- > ",       "- - ",
    "| a | b |",  "|---|---|",
    "| x |",      "```",
    "~~~",        "<div>",
    "</div>",     "</details>",
    "</em>",      "<span>",
    "<!-- c -->", "<?x y ?>",
    "<![CDATA[",  "<!DOCTYPE html>",
    "<pre>",      "</pre>",
    "# ",         "***",
    "---",        "$$",
    ":::",        "::: {.note}",
    "> [!NOTE]",  "{: .c}",
    "{% raw %}",  "[^a]:",
};
inline constexpr std::string_view kLineWords[] = {
    "alpha", "beta", "gamma", "x y", "Foo.", "e.g.", "*em*", "`c`",  "[l](u)",
    "a|b",   "<b>",  "</b>",  "2.",  "-",    "=",    "(x)",  "[^a]", "word,",
};

inline std::vector<std::string> generated_block_documents(std::uint32_t seed, std::size_t count) {
    std::mt19937 random(seed);
    std::vector<std::string> documents;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t lines = 2 + random() % 9;
        std::string text;
        for (std::size_t l = 0; l < lines; ++l) {
            if (random() % 4 == 0) {
                text += "\n";
            }
            text += kLineIndents[random() % std::size(kLineIndents)];
            text += kLineOpeners[random() % std::size(kLineOpeners)];
            const std::size_t words = random() % 5;
            for (std::size_t w = 0; w < words; ++w) {
                if (w > 0) {
                    text += ' ';
                }
                text += kLineWords[random() % std::size(kLineWords)];
            }
            if (random() % 8 == 0) {
                text += "  ";
            }
            text += '\n';
        }
        documents.push_back(std::move(text));
    }
    return documents;
}

inline std::optional<std::string> formatted(const std::string& text, WrapMode wrap,
                                            std::string_view path = "doc.md") {
    FormatOptions options;
    options.wrap = wrap;
    options.skip_embedded_formatters = true;
    auto result = format_document(std::filesystem::path(path), text, DocumentKind::Markdown,
                                  options, default_config(), RunOptions{});
    if (!result) {
        return std::nullopt;
    }
    return std::move(result->output);
}

inline std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

inline std::size_t generated_count() {
    const char* configured = std::getenv("TOVRIN_GENERATED_DOCUMENTS");
    return configured ? std::strtoul(configured, nullptr, 10) : 150;
}

inline constexpr std::uint32_t kSeed = 20260523;

// The seed of the Markdown document generators: the fixed one, unless
// TOVRIN_GENERATED_SEED names another for a run by hand.
inline std::uint32_t generated_seed() {
    const char* configured = std::getenv("TOVRIN_GENERATED_SEED");
    return configured ? static_cast<std::uint32_t>(std::strtoul(configured, nullptr, 10)) : kSeed;
}

// Reports the first few failures in full (every one when
// TOVRIN_GENERATED_ALL is set, for a run by hand) and counts them all.
struct FailureLog {
    std::size_t count = 0;
    void add(const Mode& mode, const std::string& input, std::string_view what,
             std::string_view detail) {
        if (++count <= (std::getenv("TOVRIN_GENERATED_ALL") ? 100000U : 20U)) {
            ADD_FAILURE() << mode.name << ": " << what << "\n  input:  " << escaped(input) << "\n  "
                          << detail;
        }
    }
};

} // namespace tovrin::generated_markdown
