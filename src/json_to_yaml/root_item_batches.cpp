// The YAML text of a JSON document is its root's flow form on one line. When
// that line is too wide for the line width, the formatter writes the root in
// block form, each item laid out on its own from its own text and its
// indentation, which a run of the items shares with the whole. So a run of
// items, itself too wide for one line, formats exactly as those items do in
// the whole text. A run that comes back otherwise sends the document back to
// the whole conversion.
//
// A root member too big for one run (a wrapper object around one long list,
// as GeoJSON and lock files have) is read and formatted in parts the same
// way, each part its key and some of its items. A mark item that the input
// does not hold stands first in each part: where it comes back on a line of
// its own, the member was laid out in block form in that part, and the lines
// up to the mark (the root items before the member and its key, written once
// by the first part) are cut at it.
#include "json_to_yaml/root_item_batches.h"

#include "json_to_yaml/json_nesting.h"
#include "json_to_yaml/json_to_yaml.h"
#include "json_to_yaml/yaml_text_writers.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tovrin {

namespace {

// Whether a run's formatted output is a part of the whole's: in block form,
// not kept on one line or written as read.
bool is_block_layout(std::string_view piece) {
    return !piece.empty() && piece.front() != '[' && piece.front() != '{';
}

// The first byte of the first line of a YAML text that is neither empty nor
// a comment line at column 0.
std::optional<char> first_entry_byte(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t feed = text.find('\n', start);
        const std::size_t end = feed == std::string_view::npos ? text.size() : feed;
        if (end > start && text[start] != '#') {
            return text[start];
        }
        start = end + 1;
    }
    return std::nullopt;
}

// Whether a run of a block text came back with its root in block form, as
// the whole's, too long for any line, always is: the first line that is no
// comment line starts an entry, not a collection kept on one line.
bool is_block_root_layout(std::string_view piece, bool array) {
    const std::optional<char> first = first_entry_byte(piece);
    return first && (array ? *first == '-' : *first != '[' && *first != '{');
}

// A run's text is the root's flow form over some of its items: the open
// bracket, the items with commas between them, and (once closed) the close
// brackets and a line feed, as the whole text would be. Each member entered
// in the run put a mark before its items; a run that goes on with a member
// opens with the head of every member it is inside and the innermost one's
// mark.
struct Run {
    std::string text;
    bool head = false;     // opens with a head: its lines, up to its mark's, are cut
    std::size_t marks = 0; // marks in the text, each of whose lines is cut
};

// A member read in parts: what opens it after the items before it (its key,
// ":" and bracket, or a chain of such keys) and what closes it.
struct MemberLevel {
    std::string opening;
    std::string closing;
};

// Gathers root items (and the items of members read in parts, nested ones
// too) into runs, formats each run once the next one is full, and joins the
// outputs.
class RunWriter {
public:
    RunWriter(const YamlTextFormatter& format_yaml, std::size_t run_bytes, bool object,
              std::string mark)
        : format_yaml_(format_yaml), run_bytes_(run_bytes), root_open_(object ? '{' : '['),
          root_close_(object ? '}' : ']'), mark_(std::move(mark)) {}

    std::string output;
    std::optional<Diagnostic> error;
    bool laid_out_in_blocks = true;

    bool root_item(const JsonTree& tree, const JsonProperty* property, std::size_t value) {
        open_item();
        append_item(tree, property, value);
        return root_item_written();
    }

    // A root item (or a member's items) already in flow form.
    bool root_item(std::string_view flow) {
        open_item();
        current_.text += flow;
        return root_item_written();
    }

    bool root_item_written() {
        if (current_.text.size() < run_bytes_) {
            return true;
        }
        const bool formatted = !pending_ || format_run(std::move(*pending_), closing());
        pending_ = std::move(current_);
        current_ = Run{};
        return formatted;
    }

    // A member read in parts begins: the full run kept is formatted, and the
    // part being gathered goes on with the key, the bracket and the mark. An
    // object element of the root array (no property) opens with its brace
    // alone: a mark there would take the element's "-" line with it, so
    // its first item follows the brace, and only the parts after the first
    // open with a mark member, whose "- " line is cut.
    bool enter(const JsonProperty* property, bool array) {
        if (property == nullptr) {
            return enter(array ? "[" : "{", array ? "]" : "}", true);
        }
        std::string opening;
        write_double_quoted_scalar(opening, property->name);
        opening += ':';
        opening += array ? '[' : '{';
        return enter(std::move(opening), array ? "]" : "}");
    }

    // The same, what opens the member written as the whole's text has it, up
    // to its bracket, and what closes it.
    bool enter(std::string opening, std::string closing_text, bool element = false) {
        if (pending_ && !format_run(std::move(*pending_), closing())) {
            return false;
        }
        pending_.reset();
        // A run holds one root member read in parts: the one before is
        // formatted on its own. A member inside one joins its run.
        if (levels_.empty() && current_.marks > 0) {
            if (!format_run(std::move(current_), closing())) {
                return false;
            }
            current_ = Run{};
        }
        std::string added = element ? opening : opening + mark_item(opening.back() == '[');
        levels_.push_back({std::move(opening), std::move(closing_text)});
        open_item();
        current_.text += added;
        if (element) {
            bare_open_ = true;
        } else {
            ++current_.marks;
        }
        // The items before the member count for nothing: a part must hold
        // enough of the member to show its layout.
        part_base_ = current_.text.size() - added.size() - 1;
        part_head_ = head();
        return true;
    }

    bool member_item(const JsonTree& tree, const JsonProperty* property, std::size_t value) {
        open_item();
        append_item(tree, property, value);
        return member_item_written();
    }

    bool member_item(std::string_view flow) {
        open_item();
        current_.text += flow;
        return member_item_written();
    }

    bool member_item_written() {
        if (current_.text.size() - part_base_ < run_bytes_) {
            return true;
        }
        const bool formatted = !pending_ || format_run(std::move(*pending_), closing());
        pending_ = std::move(current_);
        current_ = Run{part_head_, true, 1};
        part_base_ = 0;
        return formatted;
    }

    // The innermost member ends: a short last part joins the full one before
    // it, and the part goes on gathering the items after the member.
    bool leave() {
        if (pending_) {
            if (current_.text.size() - part_base_ < run_bytes_) {
                pending_->text += current_.text.substr(part_head_.size());
                pending_->marks += current_.marks - 1;
                current_ = std::move(*pending_);
            } else if (!format_run(std::move(*pending_), closing())) {
                return false;
            }
            pending_.reset();
        }
        current_.text += levels_.back().closing;
        levels_.pop_back();
        bare_open_ = false;
        if (levels_.empty()) {
            return true;
        }
        // A full part is kept, so that the next items of the member it is
        // inside start a part of their own instead of joining it.
        part_head_ = head();
        if (current_.text.size() - part_base_ >= run_bytes_) {
            pending_ = std::move(current_);
            current_ = Run{part_head_, true, 1};
            part_base_ = 0;
        }
        return true;
    }

    bool inside() const { return !levels_.empty(); }

    // The last runs: a short last run of root items joins the one before it.
    bool finish() {
        if (pending_ && current_.marks == 0 && !current_.text.empty()) {
            current_.text.front() = ',';
            pending_->text += current_.text;
            current_ = Run{};
        }
        if (pending_ && !format_run(std::move(*pending_), closing())) {
            return false;
        }
        if (current_.text.empty() && output.empty()) {
            current_.text += root_open_; // an empty root
        }
        return current_.text.empty() || format_run(std::move(current_), closing());
    }

private:
    const YamlTextFormatter& format_yaml_;
    std::size_t run_bytes_;
    char root_open_;
    char root_close_;
    std::string mark_;
    Run current_;
    std::optional<Run> pending_;      // a full run kept until the next one fills
    std::vector<MemberLevel> levels_; // the members read in parts, outermost first
    std::string part_head_;           // the opening of every part after the first
    std::size_t part_base_ = 0;       // bytes of the part before the member's own
    bool bare_open_ = false;          // an element's brace ends the text: no comma next

    // What stands before an item: the root's bracket, a comma, or nothing
    // right after an element's brace.
    void open_item() {
        if (current_.text.empty()) {
            current_.text += root_open_;
        } else if (!bare_open_) {
            current_.text += ',';
        }
        bare_open_ = false;
    }

    // The mark as an item: an element, or a member of an object.
    std::string mark_item(bool array) const { return array ? mark_ : mark_ + ": 0"; }

    // What opens a part that goes on with the innermost member: the root's
    // bracket, every member's opening and the mark.
    std::string head() const {
        std::string text(1, root_open_);
        for (const MemberLevel& level : levels_) {
            text += level.opening;
        }
        return text + mark_item(levels_.back().opening.back() == '[');
    }

    // What closes a part: every member's closing, innermost first, the
    // root's bracket and a line feed.
    std::string closing() const {
        std::string text;
        for (auto level = levels_.rbegin(); level != levels_.rend(); ++level) {
            text += level->closing;
        }
        text += root_close_;
        return text + '\n';
    }

    void append_item(const JsonTree& tree, const JsonProperty* property, std::size_t value) {
        if (property != nullptr) {
            write_double_quoted_scalar(current_.text, property->name);
            current_.text += ':';
        }
        write_json_flow(current_.text, tree, value);
    }

    // Formats a run and adds its output, cut as the run says; false when the
    // formatter fails or the output is not what a part of the whole's would
    // be.
    bool format_run(Run run, const std::string& closing_text) {
        run.text += closing_text;
        auto formatted = format_yaml_(std::move(run.text));
        if (!formatted) {
            error = std::move(formatted.error());
            return false;
        }
        const std::string& piece = formatted->output;
        if (!is_block_layout(piece)) {
            laid_out_in_blocks = false;
            return false;
        }
        // Every mark must stand alone on its line, which is cut with, for a
        // head, all the lines before it.
        std::size_t from = 0; // the first byte not yet added or cut
        std::size_t found = 0;
        for (std::size_t at = piece.find(mark_); at != std::string::npos;
             at = piece.find(mark_, at + 1)) {
            const std::size_t line_start = piece.rfind('\n', at) + 1;
            const std::size_t line_end = piece.find('\n', at);
            if (line_end == std::string::npos || line_start < from ||
                !is_mark_line(piece, line_start, line_end)) {
                laid_out_in_blocks = false;
                return false;
            }
            if (found > 0 || !run.head) {
                output.append(piece, from, line_start - from);
            }
            from = line_end + 1;
            ++found;
        }
        if (found != run.marks) {
            laid_out_in_blocks = false;
            return false;
        }
        output.append(piece, from);
        return true;
    }

    // The mark alone on its line, as a block item or key, or as the key of
    // an element's first line.
    bool is_mark_line(std::string_view piece, std::size_t start, std::size_t end) const {
        std::string_view line = piece.substr(start, end - start);
        while (!line.empty() && line.front() == ' ') {
            line.remove_prefix(1);
        }
        return line == "- " + mark_ || line == mark_ + ": 0" || line == "- " + mark_ + ": 0";
    }
};

// A word the text does not hold, so that the mark is found only where it was
// put.
std::string mark_absent_from(std::string_view text) {
    std::string mark = "tovrin-part-mark";
    for (int n = 0; text.find(mark) != std::string_view::npos; ++n) {
        mark = "tovrin-part-mark-" + std::to_string(n);
    }
    return mark;
}

// Past the double-quoted scalar whose quote stands at i. The flow text
// holds no other kind of quoted scalar.
std::size_t past_quoted(std::string_view flow, std::size_t i) {
    for (++i; i < flow.size(); ++i) {
        if (flow[i] == '\\') {
            ++i;
        } else if (flow[i] == '"') {
            return i + 1;
        }
    }
    return flow.size();
}

bool is_flow_opening(char c) {
    return c == '[' || c == '{';
}

bool is_flow_closing(char c) {
    return c == ']' || c == '}';
}

// Past the collection whose bracket stands at i.
std::size_t past_collection(std::string_view flow, std::size_t i) {
    std::size_t depth = 0;
    while (i < flow.size()) {
        const char c = flow[i];
        if (c == '"') {
            i = past_quoted(flow, i);
            continue;
        }
        if (is_flow_opening(c)) {
            ++depth;
        }
        if (is_flow_closing(c) && --depth == 0) {
            return i + 1;
        }
        ++i;
    }
    return i;
}

// The brackets, ascending, of the collections in flow[start, end) that hold
// one of the cuts from cuts[c] on that lie there, each a comma; c moves past
// them. Nothing when a cut is no comma there.
std::optional<std::vector<std::size_t>>
collections_holding_cuts(std::string_view flow, std::size_t start, std::size_t end,
                         const std::vector<RootMemberCut>& cuts, std::size_t& c) {
    std::vector<std::size_t> open; // brackets of the collections open at i
    std::size_t marked = 0;        // how many of them, outermost first, hold a cut
    std::vector<std::size_t> holders;
    for (std::size_t i = start; i < end; ++i) {
        const char c_i = flow[i];
        if (c_i == '"') {
            i = past_quoted(flow, i) - 1;
        } else if (is_flow_opening(c_i)) {
            open.push_back(i);
        } else if (is_flow_closing(c_i) && !open.empty()) {
            open.pop_back();
            marked = std::min(marked, open.size());
        } else if (c_i == ',' && c < cuts.size() && cuts[c].at == i) {
            holders.insert(holders.end(), open.begin() + static_cast<std::ptrdiff_t>(marked),
                           open.end());
            marked = open.size();
            ++c;
        }
    }
    if (c < cuts.size() && cuts[c].at < end) {
        return std::nullopt;
    }
    std::sort(holders.begin(), holders.end());
    return holders;
}

// Feeds a root item holding cuts to the run writer as the JSON reader feeds
// it: each member whose collection holds a cut is entered with its key, its
// items fed one by one (those holding cuts entered in turn), and left. The
// item is `key: {...}`, its value the first collection holding a cut, or an
// object element of the root array that holds one.
// Moves c past the item's cuts; false when the item is not laid out so (the
// whole then formats it).
bool feed_member_item(RunWriter& runs, std::string_view flow, std::size_t start, std::size_t end,
                      const std::vector<RootMemberCut>& cuts, std::size_t& c, bool& fed) {
    const std::optional<std::vector<std::size_t>> holders =
        collections_holding_cuts(flow, start, end, cuts, c);
    if (!holders || holders->empty() ||
        (holders->front() == start ? flow.front() != '[' || flow[start] != '{'
                                   : flow[holders->front() - 1] != ' ')) {
        return false;
    }
    // The items of each collection entered, innermost last: where the
    // next one starts, and whether they are members.
    struct Entered {
        std::size_t from = 0;
        bool object = false;
    };
    std::vector<Entered> entered;
    const auto enter = [&](std::size_t key, std::size_t bracket) {
        const bool object = flow[bracket] == '{';
        fed = fed && runs.enter(std::string(flow.substr(key, bracket + 1 - key)),
                                object ? "}" : "]", key == bracket);
        entered.push_back({bracket + 1, object});
    };
    const auto feed_items = [&](std::size_t to) {
        if (to > entered.back().from) {
            fed =
                fed && runs.member_item(flow.substr(entered.back().from, to - entered.back().from));
        }
    };
    enter(start, holders->front());
    std::size_t i = holders->front() + 1;
    while (fed && !entered.empty() && i < end) {
        const char c_i = flow[i];
        if (c_i == '"') {
            i = past_quoted(flow, i);
        } else if (c_i == ',') {
            feed_items(i);
            entered.back().from = ++i;
        } else if (is_flow_opening(c_i)) {
            if (!std::binary_search(holders->begin(), holders->end(), i)) {
                i = past_collection(flow, i);
            } else if (!entered.back().object || flow[i - 1] != ' ') {
                return false; // an element holding a cut: its items stand on its "-" line
            } else {
                enter(entered.back().from, i++);
            }
        } else if (is_flow_closing(c_i)) {
            feed_items(i);
            fed = fed && runs.leave();
            entered.pop_back();
            if (!entered.empty()) {
                entered.back().from = i + 1;
            }
            ++i;
        } else {
            ++i;
        }
    }
    return !fed || (entered.empty() && i == end);
}

// A flow text whose root members' collections were cut at member_cuts, fed
// to the run writer as the JSON reader feeds it.
Expected<std::optional<std::string>, Diagnostic>
format_flow_members_apart(std::string_view flow, const std::vector<std::size_t>& item_ends,
                          const YamlTextFormatter& format_yaml, std::size_t run_bytes,
                          const std::vector<RootMemberCut>& member_cuts) {
    const std::optional<std::string> whole;
    RunWriter runs(format_yaml, run_bytes, flow.front() == '{', mark_absent_from(flow));
    runs.output.reserve(flow.size() + flow.size() / 4);
    std::size_t start = 1;
    std::size_t c = 0;
    bool fed = true;
    for (std::size_t i = 0; fed && i < item_ends.size(); ++i) {
        const std::size_t end = item_ends[i];
        if (c == member_cuts.size() || member_cuts[c].at >= end) {
            fed = runs.root_item(flow.substr(start, end - start));
        } else if (!feed_member_item(runs, flow, start, end, member_cuts, c, fed)) {
            return whole;
        }
        start = end + 1;
    }
    const bool finished =
        fed && c == member_cuts.size() && !runs.error && runs.laid_out_in_blocks && runs.finish();
    if (runs.error) {
        return unexpected(std::move(*runs.error));
    }
    if (!finished) {
        return whole;
    }
    return std::optional<std::string>(std::move(runs.output));
}

// The mark as the first item of a member cut in a block text, at its
// items' indent.
std::string mark_line(const RootMemberCut& cut, std::string_view mark) {
    std::string line(cut.indent, ' ');
    if (cut.array) {
        line += "- ";
        line += mark;
    } else {
        line += mark;
        line += ": 0";
    }
    return line;
}

// The output of a block run that starts inside a member, formatted under the
// member's key lines and a mark item: what follows the mark's line, or
// nothing when the key lines and the mark did not come back as they went.
std::optional<std::string_view> after_member_head(std::string_view piece, const RootMemberCut& cut,
                                                  std::string_view mark) {
    // The key lines come back as they went, indented as the options say.
    std::string_view head = cut.head;
    while (!head.empty()) {
        const std::size_t feed = head.find('\n');
        const std::string_view line =
            head.substr(0, feed == std::string_view::npos ? feed : feed + 1);
        const std::string_view key =
            line.substr(std::min(line.find_first_not_of(' '), line.size()));
        // An element's "-" line may come back with the element's first
        // line after the "-".
        const std::size_t margin = piece.find_first_not_of(' ');
        const std::string_view expected =
            key == "-\n" && margin != std::string_view::npos && piece.substr(margin, 2) == "- "
                ? key.substr(0, 1)
                : key;
        if (margin == std::string_view::npos || piece.substr(margin, expected.size()) != expected) {
            return std::nullopt;
        }
        piece.remove_prefix(margin + expected.size());
        head.remove_prefix(line.size());
    }
    const std::size_t feed = piece.find('\n');
    std::string_view line = piece.substr(0, feed);
    while (!line.empty() && line.front() == ' ') {
        line.remove_prefix(1);
    }
    if (feed == std::string_view::npos || line != mark_line(cut, mark).substr(cut.indent) ||
        piece.find(mark, feed) != std::string_view::npos) {
        return std::nullopt;
    }
    return piece.substr(feed + 1);
}

} // namespace

Expected<std::optional<std::string>, Diagnostic>
format_flow_root_items_apart(std::string_view flow, const std::vector<std::size_t>& item_ends,
                             const YamlTextFormatter& format_yaml, std::size_t run_bytes,
                             const std::vector<RootMemberCut>& member_cuts) {
    const std::optional<std::string> whole;
    if (flow.size() / 2 < run_bytes || item_ends.empty()) {
        return whole;
    }
    if (!member_cuts.empty()) {
        return format_flow_members_apart(flow, item_ends, format_yaml, run_bytes, member_cuts);
    }
    // Runs of whole items, each at least run_bytes long with its bracket; a
    // short last run joins the one before it.
    std::vector<std::size_t> run_ends;
    std::size_t run_start = 1;
    for (const std::size_t end : item_ends) {
        if (1 + end - run_start >= run_bytes) {
            run_ends.push_back(end);
            run_start = end + 1;
        }
    }
    if (run_ends.empty()) {
        run_ends.push_back(item_ends.back());
    } else {
        run_ends.back() = item_ends.back();
    }
    const char open = flow.front();
    const std::string closing = std::string(1, flow[item_ends.back()]) + '\n';
    std::string output;
    // About as long as the flow text: reserved, so that it never holds two
    // copies while it grows.
    output.reserve(flow.size() + flow.size() / 4);
    std::size_t start = 1;
    for (const std::size_t end : run_ends) {
        std::string run(1, open);
        run.append(flow, start, end - start);
        run += closing;
        auto formatted = format_yaml(std::move(run));
        if (!formatted) {
            return unexpected(std::move(formatted.error()));
        }
        if (!is_block_layout(formatted->output)) {
            return whole;
        }
        output += formatted->output;
        start = end + 1;
    }
    return std::optional<std::string>(std::move(output));
}

std::optional<std::string>
format_block_root_items_apart(std::string_view block, const std::vector<std::size_t>& item_starts,
                              const YamlTextFormatter& format_yaml, std::size_t run_bytes,
                              const std::vector<RootMemberCut>& member_cuts) {
    if (block.size() / 2 < run_bytes || item_starts.empty() ||
        block.find("fmt:") != std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<char> first = first_entry_byte(block.substr(item_starts.front()));
    const bool array = first == '-';
    // Runs start at item starts or member cuts, each at least run_bytes
    // long; the first holds the comment lines before the root, the last
    // those after it, and a short last run joins the one before it.
    std::vector<std::size_t> run_starts{0};
    std::vector<const RootMemberCut*> run_heads{nullptr}; // the member a run starts in
    std::size_t c = 0;
    for (std::size_t i = 0; i < item_starts.size() || c < member_cuts.size();) {
        const bool cut = i == item_starts.size() ||
                         (c < member_cuts.size() && member_cuts[c].at < item_starts[i]);
        const std::size_t start = cut ? member_cuts[c].at : item_starts[i];
        if (start - run_starts.back() >= run_bytes) {
            run_starts.push_back(start);
            run_heads.push_back(cut ? &member_cuts[c] : nullptr);
        }
        cut ? ++c : ++i;
    }
    if (run_starts.size() > 1 && block.size() - run_starts.back() < run_bytes) {
        run_starts.pop_back();
        run_heads.pop_back();
    }
    if (run_starts.size() < 2) {
        return std::nullopt;
    }
    run_starts.push_back(block.size());
    const std::string mark = member_cuts.empty() ? std::string() : mark_absent_from(block);
    std::string output;
    // About as long as the block text: reserved, so that it never holds two
    // copies while it grows.
    output.reserve(block.size() + block.size() / 4);
    for (std::size_t k = 0; k + 1 < run_starts.size(); ++k) {
        std::string run;
        if (run_heads[k] != nullptr) {
            run = run_heads[k]->head + mark_line(*run_heads[k], mark) + '\n';
        }
        run.append(block, run_starts[k], run_starts[k + 1] - run_starts[k]);
        auto formatted = format_yaml(std::move(run));
        // An error is the whole conversion's to report, at its own line.
        if (!formatted || formatted->kept_as_read ||
            !is_block_root_layout(formatted->output, array)) {
            return std::nullopt;
        }
        std::optional<std::string_view> piece = formatted->output;
        if (run_heads[k] != nullptr) {
            piece = after_member_head(*piece, *run_heads[k], mark);
            if (!piece) {
                return std::nullopt;
            }
        }
        output += *piece;
    }
    return output;
}

Expected<std::optional<std::string>, Diagnostic>
format_json_root_items_apart(const std::filesystem::path& path, std::string_view text,
                             JsonDialect dialect, const YamlTextFormatter& format_yaml,
                             std::size_t run_bytes) {
    const std::optional<std::string> whole;
    if (text.size() / 2 < run_bytes) {
        return whole;
    }
    // A first read that keeps nothing but each root item's size: the document
    // must be known good, and its root a collection, before any run is
    // formatted.
    const std::string_view label = dialect == JsonDialect::Strict ? "JSON" : "JSONC";
    // JSONC with comments is written in block form, its runs found there.
    if ((dialect == JsonDialect::Jsonc && holds_jsonc_comment(text)) ||
        prescan_json_nesting(text, label, 0)) {
        return whole;
    }
    auto checked = find_json_members_in_parts(text, dialect, 2 * run_bytes, true);
    if (!checked) {
        // The fault the whole conversion reports, found without building
        // the tree up to it: JSONC here holds no comment whose line breaks
        // the whole conversion would count otherwise.
        return unexpected(diagnostic_with_path(reader_error(checked.error(), label, 0), path));
    }
    if (!checked || !checked->read.has_value || !checked->read.comments.empty()) {
        return whole;
    }
    const JsonValueKind root_kind = checked->read.tree.root_value().kind;
    if (root_kind != JsonValueKind::Array && root_kind != JsonValueKind::Object) {
        return whole;
    }

    const bool object = root_kind == JsonValueKind::Object;
    RunWriter runs(format_yaml, run_bytes, object, mark_absent_from(text));
    // The output is about as long as the input: reserved, its pages are
    // taken only as it is written, and it never holds two copies while it
    // grows.
    runs.output.reserve(text.size() + text.size() / 4);
    JsonItemVisitor convert;
    convert.item = [&](const JsonTree& tree, const JsonCommentMap&, const JsonProperty* property,
                       std::size_t value) {
        return runs.inside() ? runs.member_item(tree, property, value)
                             : runs.root_item(tree, property, value);
    };
    // The object elements of a root array are read in parts too (a wrapper
    // around a long list as the array's only item); an array element is not,
    // its items' "- " lines standing on the element's.
    convert.descend_elements = !object;
    convert.descend = [&](std::size_t start) {
        return checked->contains(start) && (object || runs.inside() || text[start] == '{');
    };
    convert.enter = [&](const JsonTree&, const JsonCommentMap&, const JsonProperty* property,
                        bool array) { return runs.enter(property, array); };
    convert.leave = [&](std::size_t) { return runs.leave(); };
    auto converted = read_json(text, dialect, &convert);
    const bool finished = !runs.error && runs.laid_out_in_blocks && converted && runs.finish();
    if (runs.error) {
        return unexpected(std::move(*runs.error));
    }
    if (!finished) {
        return whole;
    }
    return std::optional<std::string>(std::move(runs.output));
}

} // namespace tovrin
