// Every root-level comma is a token boundary, and what a part's reader sees
// around its items is what the whole reader sees there: the comments after
// the comma before its first item (read as the comments after the opening
// bracket, written the same), its items, and a comma with nothing after it.
// Whether the text is written in block or flow form is the whole text's
// choice (any comment anywhere), and the root object's keys are checked
// across parts, so that each part writes what the whole would.
#include "json_to_yaml/json5_root_parts.h"

#include "json_to_yaml/json5_decode.h"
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

// A member on the way from the root to a place where a part ends: its key
// token and whether its value is an object; or an object element of the
// root array, which has no key.
struct CutLevel {
    std::size_t key_start = 0;
    std::size_t key_end = 0;
    bool object = false;
    bool element = false;
};

// A place where a part ends: just after a comma between root items, or
// between the items of a collection that is a root object's member, an
// object element of a root array, or a member of such a collection
// (wrappers around one long list or object), whose keys are kept to open
// the next part.
struct RootCut {
    std::size_t at = 0;
    std::vector<CutLevel> levels; // outermost first; none at the root

    bool in_member() const { return !levels.empty(); }
};

// A collection open at the current token.
struct OpenCollection {
    std::size_t start = 0; // its bracket
    CutLevel level;        // the member whose value it is, below the root
    bool object = false;
    bool chain = false; // the root, a root array's object element, or a member's value
                        // in an object that is one
    bool expect_key = false;
    std::unordered_set<std::string> keys; // chain objects below the root: their keys
};

// What the first pass keeps: where parts end, and what decides the form.
struct RootCuts {
    std::vector<RootCut> cuts;
    char open = 0; // the root's bracket
    bool comments = false;
    bool closed = false;        // the root's closing bracket was read
    bool broken = false;        // no root collection, or a token after it
    bool cut_pending = false;   // the last cut has no item after it yet
    bool after_comment = false; // the token before is a comment
    std::size_t last_cut = 0;
    std::vector<OpenCollection> collections;
    CutLevel next_member; // the key of the last member whose key was read

    void take(std::string_view text, const Json5Token& token, std::size_t part_bytes) {
        if (is_json5_comment(token.kind)) {
            comments = true;
            after_comment = true;
            return;
        }
        const bool follows_comment = after_comment;
        after_comment = false;
        if (broken || closed) {
            broken = true;
            return;
        }
        if (open == 0) {
            broken = !is_opening(token.kind);
            open = token.kind == Json5TokenKind::LeftBrace ? '{' : '[';
            collections.push_back({token.start, {}, open == '{', true, open == '{', {}});
            return;
        }
        if (cut_pending && is_closing(token.kind)) {
            cuts.pop_back(); // a trailing comma: the last part would hold no item
        }
        cut_pending = false;
        OpenCollection& current = collections.back();
        if (current.expect_key && !is_closing(token.kind)) {
            current.expect_key = false;
            next_member = {token.start, token.end, false};
            if (current.chain && collections.size() > 1 && !note_key(text, token, current)) {
                broken = true;
            }
            return;
        }
        if (is_opening(token.kind)) {
            const bool object = token.kind == Json5TokenKind::LeftBrace;
            const bool element = !current.object && collections.size() == 1;
            CutLevel level = element ? CutLevel{0, 0, object, true} : next_member;
            level.object = object;
            collections.push_back({token.start,
                                   level,
                                   object,
                                   current.chain && (current.object || (element && object)),
                                   object,
                                   {}});
            return;
        }
        if (is_closing(token.kind)) {
            collections.pop_back();
            closed = collections.empty();
            return;
        }
        if (token.kind != Json5TokenKind::Comma) {
            return;
        }
        current.expect_key = current.object;
        // A part starts inside a member only once the member has run long,
        // and never right after a comment, which a run would end with.
        const bool root = collections.size() == 1;
        if (current.chain && token.end - last_cut >= part_bytes &&
            (root || (token.end - current.start >= part_bytes && !follows_comment))) {
            RootCut cut{token.end, {}};
            for (std::size_t k = 1; k < collections.size(); ++k) {
                cut.levels.push_back(collections[k].level);
            }
            cuts.push_back(std::move(cut));
            last_cut = token.end;
            cut_pending = true;
        }
    }

    // Adds a key of an object that may be read in more than one part; false
    // when it is there already or does not read (the whole read says why).
    static bool note_key(std::string_view text, const Json5Token& token, OpenCollection& object) {
        Expected<std::string, Json5SyntaxError> key = decode_json5_key(text, token);
        return key && object.keys.insert(std::move(*key)).second;
    }
};

// The opening of a part that goes on inside a member: each key and
// bracket, in the text the tokenizer read; and its closing.
std::string member_opening(std::string_view text, const std::vector<CutLevel>& levels) {
    std::string opening;
    for (const CutLevel& level : levels) {
        if (!level.element) {
            opening.append(text, level.key_start, level.key_end - level.key_start);
            opening += ':';
        }
        opening += level.object ? '{' : '[';
    }
    return opening;
}

std::string member_closing(const std::vector<CutLevel>& levels) {
    std::string closing;
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        closing += level->object ? '}' : ']';
    }
    return closing;
}

// What a part opened by a member's keys and brackets writes before the
// member's items: in flow form its keys, ": " and brackets (the root's
// bracket left out), in block form its keys' lines. Nothing when a key does
// not read.
std::optional<std::string> member_head(std::string_view text, char root,
                                       const std::vector<CutLevel>& levels, bool block) {
    if (levels.empty()) {
        return std::string();
    }
    std::unordered_set<std::string> keys;
    const bool object = levels.back().object;
    const std::string closing = member_closing(levels);
    const char root_close = root == '[' ? ']' : '}';
    std::string part = root + member_opening(text, levels);
    if (block) {
        part += object ? "m:0" : "0";
    }
    part += closing + root_close;
    std::optional<std::string> yaml = read_json5_part(part, block, keys, nullptr, nullptr);
    const std::string tail =
        block ? std::string(2 * levels.size(), ' ') + (object ? "m: 0\n" : "- 0\n")
              : closing + root_close + '\n';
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
    const std::string_view text = json5_tokenizer_text(input, *replacements, replaced);
    RootCuts root;
    const Json5TokenVisitor take = [&](const Json5Token& token) {
        root.take(text, token, part_bytes);
    };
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
            head = member_head(text, open, after->levels, root.comments);
            if (!head) {
                return std::nullopt;
            }
            part += open;
            part += member_opening(text, after->levels);
        } else if (k > 0) {
            part += open;
        }
        part.append(text, from, to - from);
        const std::string closing = member_cut ? member_closing(root.cuts[k].levels) : "";
        if (member_cut) {
            part += closing;
            part += close;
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
                result.member_cuts.push_back({result.yaml.size(), *head, 2 * after->levels.size(),
                                              !after->levels.back().object});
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
        const std::size_t strip_back = closing.size() + 2;
        if ((ends.empty() && !member_cut) || yaml->size() < strip_front + strip_back) {
            return std::nullopt;
        }
        if (member_cut && !ends.empty()) {
            ends.pop_back();
        }
        if (after != nullptr) {
            result.member_cuts.push_back({result.yaml.size(), *head, 2, true});
        }
        if (k > 0) {
            result.yaml += ',';
        }
        const std::size_t base = result.yaml.size();
        const std::size_t kept = yaml->size() - strip_front - strip_back;
        result.yaml.append(*yaml, strip_front, kept);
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
