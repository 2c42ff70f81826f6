// Formatting is stable: whatever the formatter writes, formatting it again
// changes nothing. Checked over generated YAML texts that mix what makes
// layouts drift between runs: LF, CRLF and lone CR line endings in one file,
// lines of only spaces, block scalars of every header with blank lines in and
// after their bodies, quoted values with line breaks, comments at odd
// columns, flow collections, and widths of 1, 40 and 80. The generator is
// seeded, so a failure names its seed and repeats.
#include "core/yaml/format_golden_fixture.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_yaml_stability_property_test {
namespace {

class StabilityGenerator {
public:
    explicit StabilityGenerator(std::uint32_t seed) : random_(seed) {}

    // A document of a few top-level entries, its lines ended at random.
    std::string document() {
        lines_.clear();
        const std::size_t entries = 1 + pick(5);
        for (std::size_t i = 0; i < entries; ++i) {
            entry(0, 0);
        }
        std::string text;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            text += lines_[i];
            if (i + 1 < lines_.size() || pick(4) != 0) {
                text += line_ending();
            }
        }
        return text;
    }

private:
    std::size_t pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

    template <std::size_t N>
    const char* one_of(const char* const (&choices)[N]) {
        return choices[pick(N)];
    }

    std::string line_ending() {
        switch (pick(8)) {
        case 0:
            return "\r\n";
        case 1:
            return "\r";
        default:
            return "\n";
        }
    }

    void line(std::size_t column, const std::string& text) {
        lines_.push_back(std::string(column, ' ') + text);
    }

    // Now and then a blank line, a line of only spaces or a comment line.
    void trivia(std::size_t column) {
        switch (pick(10)) {
        case 0:
            lines_.emplace_back();
            break;
        case 1:
            lines_.push_back(std::string(1 + pick(6), ' '));
            break;
        case 2:
            line(column + pick(3) * 2, "# note");
            break;
        default:
            break;
        }
    }

    std::string words(std::size_t count) {
        static const char* const kWords[] = {"alpha",   "it's", "b:c", "x",   "long-word-here",
                                             "{{ v }}", "a#b",  "- d", "q\"", "e"};
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            if (i != 0) {
                text += ' ';
            }
            text += one_of(kWords);
        }
        return text;
    }

    std::string scalar() {
        static const char* const kQuoted[] = {
            "\"x\\ny\\n\\n\"", "\"x\\ny\\n\"", "\"x\\ny\"", "\"\\n\"",   "' lead'",
            "'it''s \"q\"'",   "\"a\\tb\"",    "\"?x\"",    "\":8080\"", "\"http://x.org/a?b=1\""};
        switch (pick(4)) {
        case 0:
            return one_of(kQuoted);
        case 1:
            return "\"" + words(2 + pick(20)) + "\"";
        default: {
            std::string plain = words(1 + pick(16));
            // A plain scalar may not start with an indicator or hold ": ".
            return plain.starts_with("-") || plain.starts_with("{") ? "v " + plain : plain;
        }
        }
    }

    std::string key() {
        static const char* const kKeys[] = {"a",       "name", "when",     "key with space",
                                            "\"q k\"", "x1",   "set_fact", "b"};
        return one_of(kKeys);
    }

    void block_scalar_body(std::size_t column) {
        const std::size_t count = 1 + pick(4);
        // The first line of text sets the body's indentation: lines of
        // spaces before it are no wider, lines of text after it no narrower.
        bool text_seen = false;
        for (std::size_t i = 0; i < count; ++i) {
            switch (pick(6)) {
            case 0:
                lines_.emplace_back();
                break;
            case 1:
                lines_.push_back(std::string(pick(text_seen ? column + 3 : column + 1), ' '));
                break;
            case 2:
                // More indented than the first line of text, never before it.
                line(text_seen ? column + 2 : column, words(1 + pick(3)));
                text_seen = true;
                break;
            default:
                line(column, words(1 + pick(14)));
                text_seen = true;
                break;
            }
        }
        // What follows the body: nothing, a blank line, spaces.
        switch (pick(4)) {
        case 0:
            lines_.emplace_back();
            break;
        case 1:
            lines_.push_back(std::string(1 + pick(column + 2), ' '));
            break;
        default:
            break;
        }
    }

    // One value after "key:" (or "-") whose entry stands at `column`; nested
    // lines go to `child`.
    void value(std::string head, std::size_t column, std::size_t child, std::size_t depth) {
        static const char* const kHeaders[] = {"|", "|-", "|+", ">", ">-", ">+", "|2", ">-2"};
        static const char* const kFlow[] = {
            "[a, b]", "[\"y\", \"?x\", \":8080\"]", "{a: 1, b: [x, y]}", "[]",
            "{}",     "[http://x.org/a?b=1, \"z\"]"};
        const std::size_t kind = depth >= 3 ? pick(3) : pick(6);
        switch (kind) {
        case 0:
            line(column, head + " " + scalar());
            return;
        case 1:
            line(column, head + " " + one_of(kHeaders));
            block_scalar_body(child + (pick(3) == 0 ? 2 : 0));
            return;
        case 2:
            line(column, head + " " + one_of(kFlow));
            return;
        case 3: {
            line(column, head);
            trivia(child);
            const std::size_t count = 1 + pick(3);
            for (std::size_t i = 0; i < count; ++i) {
                entry(child, depth + 1);
            }
            return;
        }
        case 4: {
            line(column, head);
            trivia(child);
            // Items at the key's column or deeper.
            const std::size_t items = pick(2) == 0 ? column : child;
            const std::size_t count = 1 + pick(3);
            for (std::size_t i = 0; i < count; ++i) {
                item(items, depth + 1);
            }
            return;
        }
        default:
            // A plain scalar continued on the next lines.
            line(column, head + " " + words(2));
            line(child, words(1 + pick(3)));
            return;
        }
    }

    void entry(std::size_t column, std::size_t depth) {
        trivia(column);
        value(key() + ":", column, column + 2 + 2 * pick(2), depth);
    }

    void item(std::size_t column, std::size_t depth) {
        trivia(column);
        if (pick(3) == 0) {
            // A mapping that starts on the item line.
            value("- " + key() + ":", column, column + 4, depth);
            if (pick(2) == 0) {
                value(key() + ":", column + 2, column + 4, depth + 1);
            }
            return;
        }
        value("-", column, column + 2, depth);
    }

    std::mt19937 random_;
    std::vector<std::string> lines_;
};

std::string visible(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        if (c == '\r') {
            shown += "\\r";
        } else if (c == '\n') {
            shown += "\\n\n";
        } else {
            shown += c;
        }
    }
    return shown;
}

TEST(YamlStabilityProperty, GeneratedTextsFormatToThemselvesOnTheSecondRun) {
    static constexpr std::uint64_t kWidths[] = {1, 40, 80};
    std::size_t formatted = 0;
    std::size_t changed = 0;
    for (std::uint32_t seed = 1; seed <= 600; ++seed) {
        StabilityGenerator generator(seed);
        const std::string input = generator.document();
        FormatOptions options;
        options.line_width = kWidths[seed % 3];
        options.prose_width = kWidths[(seed / 3) % 3];
        options.indent_width = seed % 7 == 0 ? 4 : 2;
        options.compact = seed % 5 == 0;
        const std::string once = format_yaml_text(input, options);
        if (once.starts_with("error ")) {
            continue;
        }
        ++formatted;
        changed += once != input ? 1 : 0;
        const std::string twice = format_yaml_text(once, options);
        EXPECT_EQ(twice, once) << "seed " << seed << ", line width " << options.line_width
                               << ", prose width " << options.prose_width << ", indent "
                               << options.indent_width << ", compact " << options.compact
                               << "\n--- input:\n"
                               << visible(input) << "\n--- first run:\n"
                               << visible(once) << "\n--- second run:\n"
                               << visible(twice);
    }
    // The generator must mostly make texts that are formatted and changed.
    EXPECT_GT(formatted, 400U);
    EXPECT_GT(changed, 200U);
}

} // namespace
} // namespace core_yaml_stability_property_test
} // namespace tovrin
