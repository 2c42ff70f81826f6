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

#include <optional>
#include <unordered_set>

namespace tovrin {

namespace {

bool is_opening(Json5TokenKind kind) {
    return kind == Json5TokenKind::LeftBracket || kind == Json5TokenKind::LeftBrace;
}

bool is_closing(Json5TokenKind kind) {
    return kind == Json5TokenKind::RightBracket || kind == Json5TokenKind::RightBrace;
}

// A place where a part ends: just after a comma between root items, or
// between the items of an array that is a root object's member (a wrapper
// around one long list), whose key token is kept to open the next part.
struct RootCut {
    std::size_t at = 0;
    std::size_t key_start = 0; // the member's key token, when inside one
    std::size_t key_end = 0;

    bool in_member() const { return key_end > key_start; }
};

// What the first pass keeps: where parts end, and what decides the form.
struct RootCuts {
    std::vector<RootCut> cuts;
    char open = 0; // the root's bracket
    bool comments = false;
    bool closed = false;      // the root's closing bracket was read
    bool broken = false;      // no root collection, or a token after it
    bool cut_pending = false; // the last cut has no item after it yet
    std::size_t depth = 0;
    std::size_t last_cut = 0;
    bool expect_key = false;   // the next root token is a member's key
    bool member_array = false; // the root member being read is an array
    std::size_t key_start = 0; // the last root member's key token
    std::size_t key_end = 0;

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
            expect_key = open == '{';
            depth = 1;
            return;
        }
        if (cut_pending && is_closing(token.kind) && depth == (cuts.back().in_member() ? 2 : 1)) {
            cuts.pop_back(); // a trailing comma: the last part would hold no item
        }
        cut_pending = false;
        if (depth == 1 && expect_key && !is_closing(token.kind)) {
            key_start = token.start;
            key_end = token.end;
            expect_key = false;
        } else if (depth == 1 && open == '{' && token.kind != Json5TokenKind::Colon) {
            member_array = token.kind == Json5TokenKind::LeftBracket;
        }
        if (is_opening(token.kind)) {
            ++depth;
        } else if (is_closing(token.kind)) {
            closed = --depth == 0;
        } else if (token.kind == Json5TokenKind::Comma && token.end - last_cut >= part_bytes &&
                   (depth == 1 || (depth == 2 && open == '{' && member_array))) {
            cuts.push_back(depth == 1 ? RootCut{token.end}
                                      : RootCut{token.end, key_start, key_end});
            last_cut = token.end;
            cut_pending = true;
        }
        if (depth == 1 && token.kind == Json5TokenKind::Comma) {
            expect_key = open == '{';
        }
    }
};

// What a part opened by a member's key and bracket writes before the
// member's items: in flow form its key, ": " and "[" (the "{" left out), in
// block form its key's lines. Nothing when the key does not read.
std::optional<std::string> member_head(std::string_view key, bool block) {
    std::unordered_set<std::string> keys;
    std::string text = "{";
    text += key;
    text += block ? ":[0]}" : ":[]}";
    std::optional<std::string> yaml = read_json5_part(text, block, keys, nullptr, nullptr);
    const std::string_view tail = block ? "  - 0\n" : "]}\n";
    if (!yaml || !yaml->ends_with(tail)) {
        return std::nullopt;
    }
    yaml->resize(yaml->size() - tail.size());
    if (!block) {
        yaml->erase(0, 1);
    }
    return yaml;
}

// Adds the keys of a part that goes on with a member to the root's: false
// when one besides the member's own key is already there.
bool add_part_keys(std::unordered_set<std::string>& root_keys,
                   const std::unordered_set<std::string>& part_keys) {
    std::size_t known = 0;
    for (const std::string& key : part_keys) {
        known += root_keys.contains(key) ? 1U : 0U;
    }
    root_keys.insert(part_keys.begin(), part_keys.end());
    return known <= 1;
}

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
        const std::size_t to = k < root.cuts.size() ? root.cuts[k].at : text.size();
        // A part after a cut inside a member opens with the member's key and
        // bracket; a part cut inside one closes it.
        const RootCut* after = k > 0 && root.cuts[k - 1].in_member() ? &root.cuts[k - 1] : nullptr;
        const bool member_cut = k < root.cuts.size() && root.cuts[k].in_member();
        std::string part;
        std::optional<std::string> head;
        if (after != nullptr) {
            head = member_head(text.substr(after->key_start, after->key_end - after->key_start),
                               root.comments);
            if (!head) {
                return std::nullopt;
            }
            part += '{';
            part.append(text, after->key_start, after->key_end - after->key_start);
            part += ":[";
        } else if (k > 0) {
            part += open;
        }
        part.append(text, from, to - from);
        if (member_cut) {
            part += "]}";
        } else if (k < root.cuts.size()) {
            part += close;
        }
        from = to;
        std::vector<std::size_t> ends;
        std::vector<std::size_t> starts;
        // A part that goes on with a member holds its key again: its keys
        // are checked against the others' apart from that one.
        std::unordered_set<std::string> part_keys;
        std::optional<std::string> yaml = read_json5_part(
            part, root.comments, after != nullptr ? part_keys : root_keys, &ends, &starts);
        if (!yaml || (after != nullptr && !add_part_keys(root_keys, part_keys))) {
            return std::nullopt;
        }
        if (after != nullptr &&
            (std::string_view(*yaml).substr(root.comments ? 0 : 1).substr(0, head->size()) !=
                 *head ||
             (root.comments && starts.empty()))) {
            return std::nullopt;
        }
        if (root.comments) {
            std::size_t strip = 0;
            if (after != nullptr) {
                // The member's start is the earlier part's.
                strip = head->size();
                result.member_cuts.push_back({result.yaml.size(), *head});
                starts.erase(starts.begin());
            }
            for (const std::size_t start : starts) {
                result.item_starts.push_back(result.yaml.size() + start - strip);
            }
            result.yaml.append(*yaml, strip);
            continue;
        }
        // The part's flow line is its bracket, its items, the closing bracket
        // and a line feed: the items join the others after a comma. A member
        // cut in the part closes where the whole does not.
        const std::size_t strip_front = after != nullptr ? head->size() + 1 : 1;
        const std::size_t strip_back = member_cut ? 3 : 2;
        if ((ends.empty() && !member_cut) || yaml->size() < strip_front + strip_back) {
            return std::nullopt;
        }
        if (member_cut && !ends.empty()) {
            ends.pop_back();
        }
        if (after != nullptr) {
            result.member_cuts.push_back({result.yaml.size(), *head});
        }
        if (k > 0) {
            result.yaml += ',';
        }
        const std::size_t base = result.yaml.size();
        result.yaml.append(*yaml, strip_front, yaml->size() - strip_front - strip_back);
        for (const std::size_t end : ends) {
            result.item_ends.push_back(base + end - strip_front);
        }
    }
    if (!root.comments) {
        result.yaml += close;
        result.yaml += '\n';
    }
    return result;
}

} // namespace tovrin
