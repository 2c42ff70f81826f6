/*
 * Builds a deterministic Markdown text by appending whole sections to one string until it reaches
 * the requested size. One WordPicker serves the whole call and its state moves on with each word
 * picked, so adding, dropping or reordering a pick changes the text after it. Prose is first
 * joined into one run of sentences and then cut into prefixed source lines, while list items take
 * one sentence and table notes one word.
 */
#include "markdown_generated.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tovrin::bench {
namespace {

// The words are views into `text`, which must outlive them; the caller below passes a string
// literal.
std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        words.push_back(text.substr(0, space));
        // Without a further space the rest was the last word, and dropping all of it ends the
        // loop.
        text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    }
    return words;
}

// A small deterministic generator, so that every run measures the same text.
struct WordPicker {
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;

    std::string_view next() {
        static const std::vector<std::string_view> words = split_words(
            "the formatter reads each block of a document and writes it back with lines filled to "
            "width *quietly* `code` tables **strong** quotes lists headings e.g. values stay as "
            "written when nothing changes [link](https://example.com/docs/page) café naïve über "
            "one two three words");
        // The step wraps modulo 2^64; the low bits of such a generator repeat quickly, so the
        // index comes from the high ones.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return words[(state >> 33) % words.size()];
    }

    // A sentence of `count` words ending in a full stop, no space after it.
    void sentence(std::string& out, int count) {
        for (int index = 0; index < count; ++index) {
            std::string_view word = next();
            // Only an ASCII lowercase start is raised: "one" becomes "One", while "a", "*quietly*"
            // and "über" stay as they are.
            if (index == 0 && word.size() > 1 && word[0] >= 'a' && word[0] <= 'z') {
                out += static_cast<char>(word[0] - 'a' + 'A');
                word.remove_prefix(1);
            }
            out += word;
            out += index + 1 == count ? "." : " ";
        }
    }

    // Prose broken into source lines of about `line_width` bytes.
    void prose(std::string& out, std::string_view prefix, int sentences, std::size_t line_width) {
        std::string text;
        for (int index = 0; index < sentences; ++index) {
            if (index > 0) {
                text += ' ';
            }
            // Gives 6 to 16 words, read from the state without advancing it.
            sentence(text, 6 + static_cast<int>(state % 11));
        }
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = std::min(text.size(), start + line_width);
            if (end < text.size()) {
                // Breaks at the first space at or after the width, so no word is split: with width
                // 50 and a space at offset 53, the line has 53 bytes plus its prefix.
                const std::size_t space = text.find(' ', end);
                end = space == std::string::npos ? text.size() : space;
            }
            out += prefix;
            out.append(text, start, end - start);
            out += '\n';
            start = end + 1;
        }
    }
};

} // namespace

std::string generated_markdown(std::size_t bytes) {
    std::string out =
        "---\ntitle: \"A generated document\"\nauthor: bench\ntags: [markdown, bench]\n"
        "output:\n  html_document:\n    toc: true\n---\n\n# A generated document\n\n";
    WordPicker words;
    // Size is checked between sections only, so the last one may overshoot; a small `bytes` yields
    // just the opening.
    for (long section = 0; out.size() < bytes; ++section) {
        out += "## Section ";
        out += std::to_string(section);
        out += "\n\n";
        words.prose(out, "", 5, 100); // lines longer than the column: refilled
        out += '\n';
        words.prose(out, "", 3, 50); // short lines: joined
        out += "\n- ";
        words.sentence(out, 9);
        out += "\n- ";
        words.sentence(out, 14);
        out += "\n  - ";
        words.sentence(out, 7);
        out += "\n- [ ] a task\n\n1. ";
        words.sentence(out, 8);
        out += "\n2. ";
        words.sentence(out, 20);
        out += "\n\n";
        words.prose(out, "> ", 3, 70);
        out += "\n| Name | Count | Note |\n|:-----|------:|:----:|\n";
        for (int row = 0; row < 4; ++row) {
            out += "| item ";
            out += std::to_string(section * 4 + row);
            out += " | ";
            // The rows count 0, 37, 74 and 10, mixing one and two digits.
            out += std::to_string(row * 37 % 101);
            out += " | ";
            out += words.next();
            out += " |\n";
        }
        out += "\n### Details\n\n```python\ndef f(x):\n    return x * 2\n```\n\n";
        words.prose(out, "", 2, 80);
        out += "\n***\n\n";
    }
    return out;
}

} // namespace tovrin::bench
