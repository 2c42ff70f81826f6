// A long JSON5 text read a part of its root items at a time writes the YAML
// text, and the item offsets, of the whole read; any fault, and any text that
// cannot be cut, is left to the whole read.
#include "json_to_yaml/json5_root_parts.h"
#include "json_to_yaml/json5_to_yaml.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace json_to_yaml_json5_root_parts_test {
namespace {

// Root items of JSON5's own kinds, with comments around them when commented
// is set: above an item, at a key, after a value, after the trailing comma.
std::string json5_root(bool object, bool commented, int item_count) {
    const std::vector<std::string> items = {
        "{hex: 0x1F, inf: -Infinity, nan: NaN, plus: +.5, s: 'it\\'s', 'k e y': [1, 2,],}",
        "'line one\\nline two'",
        "[null, true, \"\u2028\", [], {}]",
        "{true: 1, null: 'x', $y: {z: [0x0, -0x10]}}",
        "\"long " + std::string(100, 'w') + " words\"",
    };
    std::string text = commented ? "// before\n" : "";
    text += object ? "{" : "[";
    for (int i = 0; i < item_count; ++i) {
        text += i > 0 ? ",\n" : "\n";
        if (commented && i % 3 == 0) {
            text += "/* item " + std::to_string(i) + " */\n";
        }
        if (object) {
            text += (i % 2 == 0 ? "key" : "'k ") + std::to_string(i) + (i % 2 == 0 ? "" : "'");
            text += commented && i % 4 == 1 ? " // at the key\n: " : ": ";
        }
        text += items[static_cast<std::size_t>(i) % items.size()];
        text += commented && i % 5 == 2 ? " /* after */" : "";
    }
    text += commented ? ", // last\n" : ",\n";
    return text + (object ? "}" : "]") + (commented ? "\n// after\n" : "\n");
}

// The parts of a text that reads, when they write the YAML text and item
// offsets of the whole read; nothing (and a failure) otherwise.
std::optional<Json5PartsYaml> parts_as_whole(const std::string& text, std::size_t part_bytes) {
    std::vector<std::size_t> ends;
    std::vector<std::size_t> starts;
    auto whole = read_json5_text(text, &ends, &starts);
    auto parts = read_json5_text_in_parts(text, part_bytes);
    if (!whole || !parts) {
        ADD_FAILURE() << "not read: " << text.substr(0, 60);
        return std::nullopt;
    }
    EXPECT_EQ(parts->yaml, *whole);
    EXPECT_EQ(parts->item_ends, ends);
    EXPECT_EQ(parts->item_starts, starts);
    return parts;
}

TEST(Json5RootParts, PartsWriteWhatTheWholeReadWrites) {
    for (const bool object : {false, true}) {
        for (const bool commented : {false, true}) {
            for (const std::string& text :
                 {json5_root(object, commented, 60),
                  // Line separators to replace, inside and outside strings.
                  "\u2028" + json5_root(object, commented, 60) + "\u2029"}) {
                for (const std::size_t part_bytes : {std::size_t{1}, std::size_t{200}}) {
                    EXPECT_TRUE(parts_as_whole(text, part_bytes)) << object << commented;
                }
            }
        }
    }
}

// A wrapper object around one long list of root items, between two members.
std::string json5_wrapper(bool commented, const std::string& after = "") {
    return std::string(commented ? "// wrapper\n" : "") + "{kind: 'list', data" +
           (commented ? " /* at the key */" : "") + ": " + json5_root(false, commented, 60) +
           ", count: 60," + after + "}\n";
}

TEST(Json5RootParts, AMembersListIsCutAndWritesWhatTheWholeReadWrites) {
    for (const bool commented : {false, true}) {
        const std::string text = json5_wrapper(commented);
        auto whole = read_json5_text(text);
        ASSERT_TRUE(whole.has_value()) << text;
        for (const std::size_t part_bytes : {std::size_t{1}, std::size_t{200}}) {
            auto parts = parts_as_whole(text, part_bytes);
            ASSERT_TRUE(parts) << commented << part_bytes;
            ASSERT_FALSE(parts->member_cuts.empty());
            // Each cut stands where a run of the list's items may start, and
            // the head opens the list as the whole writes it.
            const std::string_view head = parts->member_cuts.front().head;
            EXPECT_EQ(head, commented ? "data:\n" : "data: [");
            EXPECT_NE(whole->find(head), std::string::npos);
            for (const auto& cut : parts->member_cuts) {
                if (commented) {
                    EXPECT_EQ(whole->substr(cut.at, 2), "  ");
                } else {
                    EXPECT_EQ((*whole)[cut.at], ',');
                }
            }
        }
        // A key of the root repeated after the list: across parts.
        for (const char* after : {" kind: 2", " data: 1"}) {
            EXPECT_FALSE(read_json5_text_in_parts(json5_wrapper(commented, after), 200)) << after;
        }
    }
}

// Long members inside wrapper members: a list under two keys, an object
// under one, a list after a small member of its wrapper; text to add inside
// the long object and after the list.
std::string json5_nested(bool commented, const std::string& inside = "",
                         const std::string& after = "") {
    std::string deep = json5_root(true, commented, 60);
    deep.insert(deep.rfind('}'), inside);
    return std::string(commented ? "// nested\n" : "") + "{kind: 'x', outer: {inner" +
           (commented ? " /* key */" : "") + ": " + json5_root(false, commented, 60) +
           "}, obj: {deep: " + deep +
           "}, mixed: {note: 1, list: " + json5_root(false, commented, 60) + after + "}, n: 1}\n";
}

TEST(Json5RootParts, NestedMembersAreCutAndWriteWhatTheWholeReadWrites) {
    for (const bool commented : {false, true}) {
        auto parts = parts_as_whole(json5_nested(commented), 200);
        ASSERT_TRUE(parts) << commented;
        std::vector<std::string> heads;
        for (const auto& cut : parts->member_cuts) {
            if (heads.empty() || heads.back() != cut.head) {
                heads.push_back(cut.head);
            }
        }
        const std::vector<std::string> expected =
            commented
                ? std::vector<std::string>{"outer:\n  inner:\n", "obj:\n  deep:\n",
                                           "mixed:\n  list:\n"}
                : std::vector<std::string>{"outer: {inner: [", "obj: {deep: {", "mixed: {list: ["};
        EXPECT_EQ(heads, expected);
        // A key repeated in a wrapper, in another part, spelled otherwise.
        for (const auto& [inside, after] :
             {std::pair{std::string("key0: 2,"), std::string()},
              std::pair{std::string("'k 1': 2,"), std::string()},
              std::pair{std::string(), std::string(", \"no\\u0074e\": 2")}}) {
            EXPECT_FALSE(read_json5_text_in_parts(json5_nested(commented, inside, after), 200))
                << inside << after;
        }
    }
}

std::string repeated(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

TEST(Json5RootParts, LeavesFaultsAndUncutTextsToTheWholeRead) {
    const std::string good = json5_root(false, true, 40);
    const std::size_t close = good.rfind(']');
    const std::string object = json5_root(true, false, 40);
    const std::string faulty[] = {
        good.substr(0, close) + "@" + good.substr(close), // refused by the tokenizer, late
        good + "[1]",                                     // a value after the root
        good.substr(0, close),                            // never closed
        good.substr(0, close) + "1, + /* x */ -1" + good.substr(close), // two signs
        good.substr(0, close) + "1, \u0085" + good.substr(close),       // U+0085 between tokens
        good.substr(0, close) + std::string(300, '[') + std::string(300, ']') + good.substr(close),
        good.substr(0, close) + "{a: 1, a: 2}" + good.substr(close), // repeated in one part
        object.substr(0, object.rfind('}')) + "key0: 1}",            // repeated across parts
        "'" + std::string(5000, 'x') + "'",                          // a root scalar
        "[" + repeated("1, ", 100) + ", 3]",                         // an empty item
    };
    for (const std::string& text : faulty) {
        EXPECT_FALSE(read_json5_text_in_parts(text, 50).has_value()) << text.substr(0, 60);
    }
    // No comma between root items far enough from the start to cut at.
    EXPECT_FALSE(read_json5_text_in_parts(good, good.size()).has_value());
    EXPECT_FALSE(read_json5_text_in_parts("[" + good + "]", 50).has_value());
}

} // namespace
} // namespace json_to_yaml_json5_root_parts_test
} // namespace tovrin
