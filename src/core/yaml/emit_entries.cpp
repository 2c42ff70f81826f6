// Entries of block mappings and items of block sequences.
#include "core/yaml/emit_entries.h"

#include "core/internal_error.h"

namespace tovrin {

// Writes the start of an entry's line and separates a text from its final line ending. A prefix
// carrying literal text is written as it stands, and its space count is then ignored; the count
// matters only when the text is empty, and a count of 0 then writes nothing. The split returns two
// views that join up to exactly the input, so neither half may outlive the text passed in.
void append_spaces(std::string& output, const YamlKeyPrefix& prefix) {
    if (!prefix.text.empty()) {
        output += prefix.text;
    } else {
        push_spaces(output, prefix.spaces);
    }
}

// Removes at most one line ending: "a" followed by two line feeds gives "a" with one line feed,
// and the other line feed as the ending.
SplitLineEnding split_line_ending(std::string_view text) {
    std::size_t length = 0;
    // The pair has to be tested before the single bytes; otherwise the line feed alone would match
    // and leave the carriage return in the content.
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") {
        length = 2;
    } else if (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        length = 1;
    }
    // With length 0 the second view is empty and the first is the whole text, which also covers
    // empty input. For "a: b" with CR LF, six bytes, the cut falls at 4.
    return {text.substr(0, text.size() - length), text.substr(text.size() - length)};
}

std::optional<std::string_view> line_slice_at(const Source& /*source*/, std::uint64_t /*offset*/,
                                              std::size_t /*line_index*/) {
    internal_error("line_slice_at not built yet");
}

YamlEmitStatus emit_block_mapping_entries(std::string&, const YamlEmitContext&, std::uint32_t,
                                          std::uint64_t, std::uint64_t&) {
    internal_error("block mapping emission not built yet");
}

YamlEmitStatus emit_block_sequence_items(std::string&, const YamlEmitContext&, std::uint32_t,
                                         std::uint64_t, std::uint64_t&) {
    internal_error("block sequence emission not built yet");
}

YamlEmitStatus emit_mapping_entry(std::string&, const YamlEmitContext&, const YamlMappingEntry&,
                                  bool, const YamlKeyPrefix&, std::uint64_t, std::uint64_t,
                                  std::uint64_t&) {
    internal_error("mapping entry emission not built yet");
}

YamlEmitStatus emit_entry_value(std::string&, const YamlEmitContext&, const YamlMappingEntry&,
                                std::uint32_t, std::uint64_t, std::uint64_t, std::uint64_t&) {
    internal_error("entry value emission not built yet");
}

YamlEmitStatus emit_explicit_entry(std::string&, const YamlEmitContext&, const YamlMappingEntry&,
                                   const YamlKeyPrefix&, const YamlKeyPrefix&, std::uint64_t,
                                   std::uint64_t, std::uint64_t&) {
    internal_error("explicit entry emission not built yet");
}

YamlEmitStatus emit_item_mapping(std::string&, const YamlEmitContext&, std::uint32_t,
                                 const YamlSequenceItem&, std::uint64_t, std::uint64_t&) {
    internal_error("item mapping emission not built yet");
}

YamlEmitStatus emit_entry_scalar(std::string&, const YamlEmitContext&, std::uint32_t,
                                 std::uint64_t) {
    internal_error("entry scalar emission not built yet");
}

} // namespace tovrin
