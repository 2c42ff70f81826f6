// The JSON5 value tree that the reader builds and the YAML writers consume:
// values with every comment of the input attached, as comment lines, to the
// element, member or container next to which it stood.
#pragma once

#include <string>
#include <vector>

namespace tovrin {

enum class Json5Kind : unsigned char { Null, Bool, Number, String, Array, Object };

struct Json5Element;
struct Json5Member;

struct Json5Value {
    Json5Kind kind = Json5Kind::Null;
    bool boolean = false;
    // Number: the normalised number text (0.5, -.inf, .nan, 0x1F, -31).
    // String: the decoded text.
    std::string text;
    std::vector<Json5Element> elements; // array
    std::vector<Json5Member> members;   // object
    // Array and object: the comment lines after the last comma, or between
    // the brackets of an empty container.
    std::vector<std::string> inner_lines;
};

struct Json5Element {
    std::vector<std::string> leading_lines;
    std::vector<std::string> trailing_lines;
    Json5Value value;
};

struct Json5Member {
    std::vector<std::string> leading_lines;
    std::string key; // decoded
    std::vector<std::string> trailing_lines;
    Json5Value value;
};

// A whole text: the root value with the comment lines before and after it.
struct Json5Document {
    std::vector<std::string> leading_lines;
    std::vector<std::string> trailing_lines;
    Json5Value root;
};

} // namespace tovrin
