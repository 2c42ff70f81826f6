#include "core/yaml/read/invalid_yaml.h"

#include "core/ascii.h"
#include "core/lines.h"
#include "core/word_bits.h"
#include "core/yaml/read/lex.h"
#include "core/yaml/read/refused_yaml.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <set>
#include <span>
#include <string>
#include <variant>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tovrin {
namespace {

// A plain scalar holding a ":" followed by a blank or a line's end: a YAML
// reader refuses it ("key: value: other", a line "b: c" under a plain "a").
bool plain_scalar_holds_mapping_indicator(std::string_view text) {
    for (std::size_t colon = text.find(':'); colon != std::string_view::npos;
         colon = text.find(':', colon + 1)) {
        if (colon + 1 == text.size() || is_ascii_whitespace(text[colon + 1])) {
            return true;
        }
    }
    return false;
}

// A plain scalar holding a "#" after a blank: a comment, which ends a
// plain scalar, so the lines the parser took in after it are no YAML
// ("- a #c" over " - b").
bool plain_scalar_holds_comment(std::string_view text) {
    for (std::size_t hash = text.find('#'); hash != std::string_view::npos;
         hash = text.find('#', hash + 1)) {
        if (hash > 0 && is_ascii_whitespace(text[hash - 1])) {
            return true;
        }
    }
    return false;
}

bool holds_trivia(std::span<const YamlTriviaSpan> trivia, YamlTriviaKind kind) {
    for (const YamlTriviaSpan& item : trivia) {
        if (item.kind == kind) {
            return true;
        }
    }
    return false;
}

// Two roots in one document, without a "---" or "..." between them: the
// parser reads them line by line, a YAML reader refuses the text. A file of
// one flow mapping a line is records written as a stream and formatted as
// such, and a root that starts after a directive comment is the rest of a
// collection the directive split.
// Whether a plain scalar root standing `indent` columns right continues the
// last node of the root before it: that node is a plain scalar value (not a
// key, not written as nothing, no comment after it) and the line stands
// right of the column of the innermost block collection holding it ("k:"
// over "   aa" over "  bb" does; "  a:" over " b", "a:" over "  b: x" over
// "  c" and "- a #c" over " b" do not). The previous root's nodes are those
// of indexes `first` to `root`: the parser appends a root after the nodes
// inside it and before those of the next root, so the roots of a document
// are looked at in one pass over the node list.
bool continues_previous_root(const YamlModel& model, std::uint32_t first, std::uint32_t root,
                             std::size_t indent) {
    const YamlNode& previous = model.nodes[root - 1];
    const std::size_t begin = previous.span.begin_offset();
    const std::size_t end = previous.span.end_offset();
    const auto inside = [&](const YamlNode& node) {
        return node.span.begin_offset() >= begin && node.span.end_offset() <= end;
    };
    const YamlScalar* last = nullptr;
    std::uint32_t last_index = 0;
    for (std::uint32_t index = first; index <= root; ++index) {
        const YamlNode& node = model.nodes[index - 1];
        const auto* scalar = std::get_if<YamlScalar>(&node.payload);
        if (inside(node) && scalar != nullptr && scalar->value.present() &&
            (last == nullptr || scalar->value.end_offset() >= last->value.end_offset())) {
            last = scalar;
            last_index = index;
        }
    }
    if (last == nullptr || last->style != YamlScalarStyle::Plain || scalar_extras(*last).header ||
        scalar_extras(*last).trailing_comment.present() ||
        last->value.end_offset() <= last->value.begin_offset()) {
        return false;
    }
    std::size_t innermost_begin = 0;
    std::uint64_t column = 0;
    bool held = false;
    const std::size_t at = last->value.begin_offset();
    for (std::uint32_t index = first; index <= root; ++index) {
        const YamlNode& node = model.nodes[index - 1];
        if (!inside(node)) {
            continue;
        }
        // A scalar inside brackets ends where they close ("{a: b}" over
        // "  c" is two roots).
        const YamlNodeKind kind = yaml_node_kind(node);
        if ((kind == YamlNodeKind::FlowSequence || kind == YamlNodeKind::FlowMapping) &&
            node.span.begin_offset() <= at && at < node.span.end_offset()) {
            return false;
        }
        if (const auto* mapping = yaml_block_mapping_if(node)) {
            for (const YamlMappingEntry& entry : mapping->entries) {
                if (entry.key == last_index) {
                    return false;
                }
            }
        }
        const std::optional<std::uint64_t> node_column = yaml_block_collection_column(node);
        if (node_column && node.span.begin_offset() <= at && at < node.span.end_offset() &&
            (!held || node.span.begin_offset() >= innermost_begin)) {
            innermost_begin = node.span.begin_offset();
            column = *node_column;
            held = true;
        }
    }
    return !held || indent > column;
}

// Whether a root that follows a directive goes on with a block collection
// that the directive split: one of the same kind at the same column that
// ends where the root before it ends ("a:" over "- 1" over "# fmt: skip"
// over "- 2"). A directive after a scalar splits nothing ("a" over
// "# fmt: skip" over "- b" is two roots). The previous root's nodes are
// those of indexes `first` to `root`, as above.
bool continues_split_collection(const YamlModel& model, std::uint32_t first, std::uint32_t root,
                                const YamlNode& node) {
    const std::optional<std::uint64_t> column = yaml_block_collection_column(node);
    if (!column) {
        return false;
    }
    const YamlNode& previous = model.nodes[root - 1];
    for (std::uint32_t index = first; index <= root; ++index) {
        const YamlNode& candidate = model.nodes[index - 1];
        if (candidate.span.begin_offset() >= previous.span.begin_offset() &&
            candidate.span.end_offset() == previous.span.end_offset() &&
            yaml_node_kind(candidate) == yaml_node_kind(node) &&
            yaml_block_collection_column(candidate) == column) {
            return true;
        }
    }
    return false;
}

// Whether a root goes on with a block collection of the document whose
// nodes are those of indexes `first` to `root`: one of the same kind at the
// same column ("a:" over "- 1" over "# fmt: skip" over "- 2" over "b: 3").
bool continues_document_collection(const YamlModel& model, std::uint32_t first, std::uint32_t root,
                                   const YamlNode& node) {
    const std::optional<std::uint64_t> column = yaml_block_collection_column(node);
    if (!column) {
        return false;
    }
    for (std::uint32_t index = first; index <= root; ++index) {
        const YamlNode& candidate = model.nodes[index - 1];
        if (yaml_node_kind(candidate) == yaml_node_kind(node) &&
            yaml_block_collection_column(candidate) == column) {
            return true;
        }
    }
    return false;
}

bool document_holds_two_roots(const YamlModel& model, bool records) {
    // Once a directive has split a document's collection, the roots after it
    // are the rest of that document as the parser reads it.
    bool split_by_directive = false;
    // The first node index of the roots of the document a directive split.
    std::uint32_t split_first = 1;
    // The first node index of the previous record's root.
    std::uint32_t first = 1;
    for (std::size_t i = 1; i < model.documents.size(); ++i) {
        const YamlDocumentRecord& previous = model.documents[i - 1];
        const YamlDocumentRecord& record = model.documents[i];
        if (i >= 2 && model.documents[i - 2].root != 0 &&
            model.documents[i - 2].root < previous.root) {
            first = model.documents[i - 2].root + 1;
        }
        if (previous.root == 0 || record.root == 0 || previous.end_marker.present() ||
            record.start_marker.present()) {
            split_by_directive = false;
            continue;
        }
        const YamlNode& node = model.nodes[record.root - 1];
        const std::span<const YamlTriviaSpan> leading = yaml_trivia(model, node.leading_trivia);
        const bool split_here = holds_trivia(leading, YamlTriviaKind::Directive) &&
                                continues_split_collection(model, first, previous.root, node);
        if (split_here && !split_by_directive) {
            split_first = first;
        }
        // After the split, a root goes on with one of the document's block
        // collections; anything else ("- a" over "# fmt: skip" over "- b"
        // over "c") is a second root.
        split_by_directive =
            split_here || (split_by_directive &&
                           continues_document_collection(model, split_first, previous.root, node));
        // A plain scalar right of column 0 continues the scalar that ends
        // the root before it ("k:" over "      aa" over "   bb"); no comment
        // line comes between.
        // Its indentation is where its text begins, a tag or an anchor
        // before the value included ("a:" over "    b" over "!t " is no
        // continuation).
        const auto* scalar = std::get_if<YamlScalar>(&node.payload);
        std::uint64_t text_start = scalar != nullptr ? scalar->value.begin_offset() : 0;
        if (scalar != nullptr) {
            for (const Span property :
                 {scalar_extras(*scalar).tag, scalar_extras(*scalar).anchor}) {
                if (property.present()) {
                    text_start = std::min(text_start, property.begin_offset());
                }
            }
        }
        const bool continuation =
            scalar != nullptr && scalar->style == YamlScalarStyle::Plain &&
            !scalar_extras(*scalar).header && node.span.present() && scalar->value.present() &&
            text_start > node.span.begin_offset() &&
            !holds_trivia(leading, YamlTriviaKind::Comment) &&
            !holds_trivia(leading, YamlTriviaKind::Directive) && first <= previous.root &&
            continues_previous_root(model, first, previous.root,
                                    text_start - node.span.begin_offset());
        if (!records && !continuation && !split_by_directive) {
            return true;
        }
    }
    return false;
}

// Whether a "..." line holds text after the marker other than a comment:
// a document end marker is followed by comments only ("... e" is no YAML).
bool end_marker_holds_text(std::string_view line) {
    if (!line.starts_with("...")) {
        return false;
    }
    const std::string_view rest = trim_ascii_whitespace(line.substr(3));
    return !rest.empty() && rest.front() != '#';
}

// The index of the line that begins at the offset.
std::size_t line_starting_at(const Source& source, std::size_t offset) {
    const auto after = std::upper_bound(
        source.lines.begin(), source.lines.end(), offset,
        [](std::size_t value, const LineRecord& record) { return value < record.start; });
    return static_cast<std::size_t>(after - source.lines.begin()) - 1;
}

// Whether a directive line stands after a document that no "..." line
// ended: above it, past blank and comment lines, comes a line other than a
// "..." marker at column 0 ("a" over "%YAML 1.2" over "---", or "---" over
// it). Directives begin the stream or follow a "..." line. A directive line
// above stops the walk, which judges it on its own, so that a run of
// directives is read once.
bool directive_follows_open_document(const Source& source, std::size_t region_start,
                                     std::size_t offset) {
    for (std::size_t line = line_starting_at(source, offset); line-- > 0;) {
        if (source.lines[line].start < region_start) {
            return false;
        }
        std::string_view content = line_content_text(source, line);
        if (starts_with_bom(content)) {
            content.remove_prefix(3);
        }
        const std::string_view text = trim_ascii_whitespace(content);
        if (text.empty() || text.front() == '#') {
            continue;
        }
        if (content.starts_with('%')) {
            return false;
        }
        return !(content.starts_with("...") &&
                 (content.size() == 3 || is_ascii_whitespace(content[3])));
    }
    return false;
}

// Whether a %YAML or %TAG directive of the trivia is no YAML: its line is
// refused as it stands, or it has no "---" line after it past blank,
// comment and directive lines ("%YAML 1.2" over "- a"), or a second %YAML,
// or a second %TAG of one handle, comes before the same "---", or it stands
// after a document no "..." ended. Read backwards, so that a long run of
// directives is read once.
bool directives_refused(const Source& source, std::size_t region_start,
                        std::span<const YamlTriviaSpan> trivia) {
    bool marker_after = false;
    // The %YAML line and the %TAG handles seen before the same "---".
    bool version_seen = false;
    std::set<std::string_view> handles;
    for (std::size_t i = trivia.size(); i-- > 0;) {
        const std::string_view text = optional_span_text(source.text, trivia[i].span);
        if (trivia[i].kind == YamlTriviaKind::DocumentMarker) {
            marker_after = text.starts_with("---");
            version_seen = false;
            handles.clear();
            continue;
        }
        if (trivia[i].kind != YamlTriviaKind::Directive || !is_yaml_directive_line(text)) {
            continue;
        }
        if (!marker_after || yaml_directive_line_refused(text) ||
            directive_follows_open_document(source, region_start, trivia[i].span.begin_offset())) {
            return true;
        }
        if (text.starts_with("%YAML")) {
            if (version_seen) {
                return true;
            }
            version_seen = true;
        } else {
            const std::string_view after_name = text.substr(4);
            const std::size_t start = after_name.find_first_not_of(" \t");
            const std::size_t end = after_name.find_first_of(" \t", start);
            if (!handles.insert(after_name.substr(start, end - start)).second) {
                return true;
            }
        }
    }
    return false;
}

// A "---" or "..." line that does not start at column 0: the line parser
// takes it for a marker, a YAML reader for text ("..." placeholder lines in
// an example); a "..." line with text after the marker; a "---" line
// whose properties are refused; and a %-directive without a "---" after it.
bool holds_refused_marker(const Source& source, std::size_t region_start,
                          std::span<const YamlTriviaSpan> trivia) {
    if (trivia.empty()) {
        return false;
    }
    if (directives_refused(source, region_start, trivia)) {
        return true;
    }
    for (const YamlTriviaSpan& item : trivia) {
        if (item.kind != YamlTriviaKind::DocumentMarker) {
            continue;
        }
        const std::string_view text = optional_span_text(source.text, item.span);
        if (!text.empty() && (is_ascii_whitespace(text.front()) || end_marker_holds_text(text) ||
                              yaml_marker_properties_refused(text))) {
            return true;
        }
    }
    return false;
}

// Where the model's region begins: its directives may stand at its start.
std::size_t region_start_of(const YamlModel& model) {
    return model.region.present() ? model.region.begin_offset() : 0;
}

// The same for the trivia of a range of the model. Most nodes, entries and
// items have no trivia before them, which is answered here at once.
bool range_holds_refused_marker(const Source& source, std::size_t region_start,
                                const YamlModel& model, YamlTriviaRange range) {
    return !range.empty() && holds_refused_marker(source, region_start, yaml_trivia(model, range));
}

bool node_holds_refused_marker(const Source& source, const YamlModel& model, const YamlNode& node) {
    const std::size_t region_start = region_start_of(model);
    if (range_holds_refused_marker(source, region_start, model, node.leading_trivia)) {
        return true;
    }
    if (const auto* mapping = yaml_block_mapping_if(node)) {
        for (const YamlMappingEntry& entry : mapping->entries) {
            if (range_holds_refused_marker(source, region_start, model, entry.leading_trivia)) {
                return true;
            }
        }
    } else if (const auto* sequence = yaml_block_sequence_if(node)) {
        for (const YamlSequenceItem& item : sequence->items) {
            if (range_holds_refused_marker(source, region_start, model, item.leading_trivia)) {
                return true;
            }
        }
    }
    return false;
}

// A flow collection that is the value of a block entry or item at column c
// and spreads over lines: each of its lines after the first must stand right
// of c, where a YAML reader still takes it for part of the value; only a
// line that starts with the closing bracket or a comment may stand at c.
bool flow_lines_stand_left_of(const Source& source, const YamlNode& node, std::uint64_t column) {
    if (yaml_node_kind(node) != YamlNodeKind::FlowSequence &&
        yaml_node_kind(node) != YamlNodeKind::FlowMapping) {
        return false;
    }
    const std::string_view text = optional_span_text(source.text, node.span);
    std::size_t at = find_line_break(text, 0);
    while (at != std::string_view::npos) {
        at += text.compare(at, 2, "\r\n") == 0 ? 2u : 1u;
        std::size_t end = find_line_break(text, at);
        const std::string_view line =
            text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        const std::size_t spaces = line.find_first_not_of(' ');
        if (spaces != std::string_view::npos && !is_ascii_whitespace(line[spaces]) &&
            (spaces < column || (spaces == column && line[spaces] != ']' && line[spaces] != '}' &&
                                 line[spaces] != '#'))) {
            return true;
        }
        at = end;
    }
    return false;
}

bool flow_value_stands_left_of_its_parent(const Source& source, const YamlModel& model,
                                          const YamlNode& node) {
    const auto value_at = [&](std::uint32_t index) -> const YamlNode* {
        return index == 0 || index > model.nodes.size() ? nullptr : &model.nodes[index - 1];
    };
    if (const auto* mapping = yaml_block_mapping_if(node)) {
        for (const YamlMappingEntry& entry : mapping->entries) {
            const YamlNode* value = value_at(entry.value);
            if (value != nullptr && flow_lines_stand_left_of(source, *value, mapping->column)) {
                return true;
            }
        }
    } else if (const auto* sequence = yaml_block_sequence_if(node)) {
        for (const YamlSequenceItem& item : sequence->items) {
            const YamlNode* value = value_at(item.value);
            if (value != nullptr && flow_lines_stand_left_of(source, *value, sequence->column)) {
                return true;
            }
        }
    }
    return false;
}

// The first position from `from` on whose byte is neither printable ASCII
// nor a TAB, LF or CR, or the text's size: sixteen bytes per step where the
// target has SSE2, eight per step after that.
std::size_t skip_plain_text_run(std::string_view text, std::size_t from) {
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i line_feed = _mm_set1_epi8('\n');
    const __m128i carriage_return = _mm_set1_epi8('\r');
    for (; at + 16 <= size; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        // Signed, a byte from 0x80 on is below 0x20 too.
        const __m128i stops =
            _mm_or_si128(_mm_cmplt_epi8(bytes, space), _mm_cmpeq_epi8(bytes, del));
        const __m128i breaks = _mm_or_si128(
            _mm_cmpeq_epi8(bytes, tab),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, line_feed), _mm_cmpeq_epi8(bytes, carriage_return)));
        const auto marks =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(breaks, stops)));
        if (marks != 0) {
            return at + static_cast<std::size_t>(std::countr_zero(marks));
        }
    }
#endif
    while (at + 8 <= size && is_printable_ascii_word(word_at(data + at))) {
        at += 8;
    }
    for (; at < size; ++at) {
        const auto byte = static_cast<unsigned char>(data[at]);
        if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte >= 0x7F) {
            return at;
        }
    }
    return size;
}

// Whether the text holds a character YAML allows nowhere outside escapes:
// a C0 control other than TAB, LF and CR (a form feed or vertical tab
// included), DEL, a C1 control other than NEL, or U+FFFE or U+FFFF. A YAML
// reader refuses the whole stream, but this parser reads them as text or
// white space, so a rewrite would quote them into escapes or move them (a
// form feed behind a space gained a space on every run).
//
// Only a byte below 0x20 or from 0x7F on can begin such a character, so the
// bytes passed over in bulk are printable ASCII, TAB, LF and CR: most of any
// text, its line breaks included.
bool holds_non_printable_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        i = skip_plain_text_run(text, i);
        if (i == text.size()) {
            break;
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F) {
            return true;
        }
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (byte == 0xC2 && next >= 0x80 && next <= 0x9F && next != 0x85) {
            return true;
        }
        if (byte == 0xEF && next == 0xBF && i + 2 < text.size() &&
            (static_cast<unsigned char>(text[i + 2]) == 0xBE ||
             static_cast<unsigned char>(text[i + 2]) == 0xBF)) {
            return true;
        }
    }
    return false;
}

// Whether the entry's key is properties alone, the last glued to the ":"
// ("!a: |", "&a: |"). A YAML reader takes the colon into the tag ("!a:") or,
// as YAML 1.2 reads names, into the anchor ("a:"), and reads a node with
// properties, no key: alone in its mapping that node is the mapping's place,
// written back as read (libyaml reads the key, and its data is kept too);
// beside other entries it is no YAML, unless it is the first and nothing
// follows its ":" (see properties_of_the_entries_below).
bool key_colon_taken_by_property(const Source& source, const YamlMappingEntry& entry) {
    if (entry.explicit_key || !entry.key_span.present() || !entry.colon.present() ||
        entry.colon.begin_offset() <= entry.key_span.begin_offset()) {
        return false;
    }
    const std::string_view key =
        std::string_view(source.text)
            .substr(entry.key_span.begin_offset(),
                    entry.colon.begin_offset() - entry.key_span.begin_offset());
    if (key.empty() || is_ascii_whitespace(key.back())) {
        return false;
    }
    bool word_start = true;
    std::size_t last_word = 0;
    for (std::size_t at = 0; at < key.size(); ++at) {
        if (is_ascii_whitespace(key[at])) {
            word_start = true;
            continue;
        }
        if (word_start && key[at] != '!' && key[at] != '&') {
            return false;
        }
        if (word_start) {
            last_word = at;
        }
        word_start = false;
    }
    return key[last_word] == '!' || key[last_word] == '&';
}

// Whether the mapping's first entry, such a key, has nothing after its ":"
// but a comment, on its line and below it ("- &a:" over "  b: c"): a YAML
// reader reads the properties on the mapping of the entries after it, which
// the layout keeps at the key's column, and libyaml its null key.
bool properties_of_the_entries_below(const YamlModel& model, const YamlMappingEntry& first) {
    if (first.value == 0 || first.entry.end_offset() > first.key_line.end_offset()) {
        return false;
    }
    const auto* scalar = std::get_if<YamlScalar>(&model.nodes[first.value - 1].payload);
    return scalar != nullptr && scalar->style == YamlScalarStyle::Plain &&
           scalar->value.end_offset() == scalar->value.begin_offset() &&
           !scalar_extras(*scalar).tag.present() && !scalar_extras(*scalar).anchor.present();
}

// Whether the entry's key stands after other text on its line: a mapping
// written on a sequence item's line ("- !m: x").
bool key_after_text_on_its_line(const Source& source, const YamlMappingEntry& entry) {
    const std::string_view before =
        std::string_view(source.text)
            .substr(entry.key_line.begin_offset(),
                    entry.key_span.begin_offset() - entry.key_line.begin_offset());
    return before.find_first_not_of(' ') != std::string_view::npos;
}

bool mapping_holds_property_taken_colon_beside_entries(const Source& source, const YamlModel& model,
                                                       const YamlNode& node) {
    const auto* mapping = yaml_block_mapping_if(node);
    if (mapping == nullptr || mapping->entries.empty()) {
        return false;
    }
    if (mapping->entries.size() == 1) {
        // Alone on a sequence item's line, the node is the item's to a YAML
        // reader, with no key: rewritten as a key's value, its scalar would
        // stand at a key's indentation that the next reading moves.
        const YamlMappingEntry& entry = mapping->entries.front();
        return key_colon_taken_by_property(source, entry) &&
               key_after_text_on_its_line(source, entry) &&
               !properties_of_the_entries_below(model, entry);
    }
    for (std::size_t i = 0; i < mapping->entries.size(); ++i) {
        const YamlMappingEntry& entry = mapping->entries[i];
        if (key_colon_taken_by_property(source, entry) &&
            (i > 0 || !properties_of_the_entries_below(model, entry))) {
            return true;
        }
    }
    return false;
}

// A plain scalar that holds a mapping indicator or a comment.
bool plain_scalar_refused(const Source& source, const YamlNode& node) {
    const auto* scalar = std::get_if<YamlScalar>(&node.payload);
    return scalar != nullptr && scalar->style == YamlScalarStyle::Plain &&
           !scalar_extras(*scalar).header &&
           (plain_scalar_holds_mapping_indicator(optional_span_text(source.text, scalar->value)) ||
            plain_scalar_holds_comment(optional_span_text(source.text, scalar->value)));
}

// Whether a text holds nothing but blank lines and comment lines.
bool holds_only_comments(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = trim_ascii_whitespace(text.substr(at, end - at));
        if (!line.empty() && line.front() != '#') {
            return false;
        }
        at = end + 1;
    }
    return true;
}

// A root behind a byte-order mark is kept as read without being judged, so
// the documents after it cannot be told to belong to a stream a reader
// takes: with one that holds more than comments, the whole stream is
// written as read.
bool holds_byte_order_mark_root_among_documents(const Source& source, const YamlModel& model) {
    if (model.documents.size() < 2) {
        return false;
    }
    for (const YamlDocumentRecord& record : model.documents) {
        if (record.root != 0 && record.root <= model.nodes.size()) {
            const YamlNode& root = model.nodes[record.root - 1];
            const std::string_view text = optional_span_text(source.text, root.span);
            if (std::holds_alternative<YamlOpaque>(root.payload) && starts_with_bom(text) &&
                !holds_only_comments(text.substr(3))) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool yaml_model_is_flow_mapping_records(const Source& source, const YamlModel& model) {
    if (model.documents.size() < 2 || model.documents.size() != source.lines.size()) {
        return false;
    }
    for (const YamlDocumentRecord& record : model.documents) {
        if (record.start_marker.present() || record.end_marker.present() || record.root == 0 ||
            yaml_node_kind(model.nodes[record.root - 1]) != YamlNodeKind::FlowMapping) {
            return false;
        }
    }
    return true;
}

bool yaml_model_is_invalid(const Source& source, const YamlModel& model, bool check_aliases) {
    if (holds_refused_marker(source, region_start_of(model), model.trailing_trivia) ||
        holds_non_printable_character(optional_span_text(source.text, model.region)) ||
        holds_byte_order_mark_root_among_documents(source, model)) {
        return true;
    }
    for (const YamlNode& node : model.nodes) {
        if (node_holds_refused_marker(source, model, node) ||
            flow_value_stands_left_of_its_parent(source, model, node)) {
            return true;
        }
        if (plain_scalar_refused(source, node) ||
            mapping_holds_property_taken_colon_beside_entries(source, model, node)) {
            return true;
        }
    }
    if (document_holds_two_roots(model, yaml_model_is_flow_mapping_records(source, model)) ||
        yaml_model_holds_refused_construct(source, model)) {
        return true;
    }
    std::set<std::string> anchors;
    return check_aliases && !yaml_aliases_name_anchors(source, model, anchors);
}

bool yaml_flow_nodes_invalid(const Source& source, const YamlNodeList& nodes) {
    for (const YamlNode& node : nodes) {
        if (plain_scalar_refused(source, node)) {
            return true;
        }
    }
    return yaml_nodes_hold_refused_construct(source.text, nodes);
}

bool yaml_value_below_properties_invalid(const Source& source, const YamlNode& node) {
    // An alias holds no properties: "k: &a" over "  *b" is no YAML.
    return std::holds_alternative<YamlAlias>(node.payload) || plain_scalar_refused(source, node) ||
           yaml_scalar_node_refused(source.text, node);
}

} // namespace tovrin
