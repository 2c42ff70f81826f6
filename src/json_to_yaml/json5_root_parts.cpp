// Every root-level comma is a token boundary, and what a part's reader sees
// around its items is what the whole reader sees there: the comments after
// the comma before its first item (read as the comments after the opening
// bracket, written the same), its items, and a comma with nothing after it.
// Whether the text is written in block or flow form is the whole text's
// choice (any comment anywhere), and the root object's keys are checked
// across parts, so that each part writes what the whole would.
#include "json_to_yaml/json5_root_parts.h"

#include "json_to_yaml/json5_prescan.h"
#include "json_to_yaml/json5_to_yaml.h"
#include "json_to_yaml/json5_tokenizer.h"

#include <unordered_set>

namespace tovrin {

namespace {

bool is_opening(Json5TokenKind kind) {
    return kind == Json5TokenKind::LeftBracket || kind == Json5TokenKind::LeftBrace;
}

bool is_closing(Json5TokenKind kind) {
    return kind == Json5TokenKind::RightBracket || kind == Json5TokenKind::RightBrace;
}

// What the first pass keeps: where parts end, and what decides the form.
struct RootCuts {
    std::vector<std::size_t> cuts; // just after a root-level comma
    char open = 0;                 // the root's bracket
    bool comments = false;
    bool closed = false;      // the root's closing bracket was read
    bool broken = false;      // no root collection, or a token after it
    bool cut_pending = false; // the last cut has no item after it yet
    std::size_t depth = 0;
    std::size_t last_cut = 0;

    void take(const Json5Token& token, std::size_t part_bytes) {
        if (is_json5_comment(token.kind)) {
            comments = true;
            return;
        }
        if (broken || closed) {
            broken = true;
            return;
        }
        if (open == 0) {
            broken = !is_opening(token.kind);
            open = token.kind == Json5TokenKind::LeftBrace ? '{' : '[';
            depth = 1;
            return;
        }
        if (cut_pending && depth == 1 && is_closing(token.kind)) {
            cuts.pop_back(); // a trailing comma: the last part would hold no item
        }
        cut_pending = false;
        if (is_opening(token.kind)) {
            ++depth;
        } else if (is_closing(token.kind)) {
            closed = --depth == 0;
        } else if (token.kind == Json5TokenKind::Comma && depth == 1 &&
                   token.end - last_cut >= part_bytes) {
            cuts.push_back(token.end);
            last_cut = token.end;
            cut_pending = true;
        }
    }
};

} // namespace

std::optional<Json5PartsYaml> read_json5_text_in_parts(std::string_view input,
                                                       std::size_t part_bytes) {
    Expected<std::vector<Json5Replacement>, Diagnostic> replacements = prescan_json5(input);
    if (!replacements) {
        return std::nullopt;
    }
    // The parts are cut from the text the tokenizer reads, which has no
    // line separator left to replace.
    std::string replaced;
    std::string_view text = input;
    if (!replacements->empty()) {
        replaced = apply_json5_replacements(input, *replacements);
        text = replaced;
    }
    RootCuts root;
    const Json5TokenVisitor take = [&](const Json5Token& token) { root.take(token, part_bytes); };
    if (tokenize_json5_each(text, take) || root.broken || !root.closed || root.cuts.empty()) {
        return std::nullopt;
    }
    const char open = root.open;
    const char close = open == '[' ? ']' : '}';
    Json5PartsYaml result;
    // About as long as the input: reserved, its pages taken only as written.
    result.yaml.reserve(text.size() + text.size() / 4);
    if (!root.comments) {
        result.yaml += open;
    }
    std::unordered_set<std::string> root_keys;
    std::size_t from = 0;
    for (std::size_t k = 0; k <= root.cuts.size(); ++k) {
        const std::size_t to = k < root.cuts.size() ? root.cuts[k] : text.size();
        std::string part;
        if (k > 0) {
            part += open;
        }
        part.append(text, from, to - from);
        if (k < root.cuts.size()) {
            part += close;
        }
        from = to;
        std::vector<std::size_t> ends;
        std::vector<std::size_t> starts;
        std::optional<std::string> yaml =
            read_json5_part(part, root.comments, root_keys, &ends, &starts);
        if (!yaml) {
            return std::nullopt;
        }
        if (root.comments) {
            for (const std::size_t start : starts) {
                result.item_starts.push_back(result.yaml.size() + start);
            }
            result.yaml += *yaml;
            continue;
        }
        // The part's flow line is its bracket, its items, the closing bracket
        // and a line feed: the items join the others after a comma.
        if (ends.empty() || yaml->size() < 3) {
            return std::nullopt;
        }
        if (k > 0) {
            result.yaml += ',';
        }
        const std::size_t base = result.yaml.size();
        result.yaml.append(*yaml, 1, yaml->size() - 3);
        for (const std::size_t end : ends) {
            result.item_ends.push_back(base + end - 1);
        }
    }
    if (!root.comments) {
        result.yaml += close;
        result.yaml += '\n';
    }
    return result;
}

} // namespace tovrin
