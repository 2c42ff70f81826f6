// Fenced code blocks: the traits read from the opener and its option lines,
// then one block per fence. Only the lines of the block itself are read, so
// the cost is one pass over the block; a child document is parsed through
// parse_markdown_blocks, whose nesting guard bounds how deeply Markdown code
// blocks and divs inside one another are parsed.
#include "core/markdown/code_fence.h"

#include "core/directives/scope_options.h"
#include "core/formatter_registry.h"
#include "core/markdown/block_parser.h"
#include "core/markdown/directive_lines.h"
#include "core/markdown/fence_info.h"
#include "core/markdown/fence_opener.h"
#include "core/markdown/yaml_child.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/wrap/fences.h"
#include "core/wrap_mode.h"

#include <array>
#include <utility>
#include <vector>

namespace tovrin {

namespace {

constexpr std::string_view kCodeCell = "{code-cell}";

constexpr std::array<std::string_view, 21> kKnownPlainLanguages = {
    "c",     "sh",    "zsh",   "ojs",    "lua",     "ini",     "sql",
    "tex",   "cmd",   "bash",  "text",   "rust",    "toml",    "java",
    "shell", "julia", "latex", "output", "console", "mermaid", "powershell",
};

// Engines whose chunk options may stand in the body as "#|" lines: those
// whose line comments start with "#". Other engines read option lines only
// behind their own comment marker ("--|" for SQL, "//|" for C, "%%|" for
// Mermaid), so a "#|" line would become part of their code.
constexpr std::array<std::string_view, 13> kHashCommentEngines = {
    "r",    "python", "bash", "sh",   "zsh", "shell",      "julia",
    "perl", "ruby",   "toml", "yaml", "yml", "powershell",
};

bool takes_hash_option_lines(const std::optional<std::string>& language) {
    if (!language) {
        return false;
    }
    for (const std::string_view engine : kHashCommentEngines) {
        if (engine == *language) {
            return true;
        }
    }
    return false;
}

bool is_yaml_language(std::string_view language) {
    return language == "yml" || language == "yaml";
}

bool is_markdown_language(std::string_view language) {
    return language == "md" || language == "markdown";
}

// The opener's text: a byte-order mark at the very start of the source is
// no part of the fence.
std::string_view opener_text(const Source& source, std::size_t line) {
    std::string_view text = line_content_text(source, line);
    if (line == 0 && text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    return text;
}

// The info string's words end with "fmt:" "skip" or "fmt:skip", optionally
// followed by "scope=next" as the very last word.
bool info_asks_to_skip(std::string_view info) {
    const std::vector<std::string_view> words = fence_info_words(info);
    std::size_t count = words.size();
    if (count > 0 && words[count - 1] == "scope=next") {
        --count;
    }
    if (count >= 1 && words[count - 1] == "fmt:skip") {
        return true;
    }
    return count >= 2 && words[count - 2] == "fmt:" && words[count - 1] == "skip";
}

// One of the "#|" lines directly under the opener reads "fmt: skip"; the
// first line that is no "#|" line ends the search.
bool option_lines_ask_to_skip(const Source& source, std::size_t opener_line,
                              std::size_t closing_line) {
    for (std::size_t line = opener_line + 1; line < closing_line; ++line) {
        const std::string_view text =
            trim_unicode_white_space_start(line_content_text(source, line));
        if (!text.starts_with("#|")) {
            return false;
        }
        const std::string_view option = trim_unicode_white_space(text.substr(2));
        if (option == "fmt:skip" || option == "fmt: skip" || option == "fmt: skip scope=next") {
            return true;
        }
    }
    return false;
}

// Where the code of a MyST code cell starts: past the ":" option lines
// directly under the opener, at the first line that is blank or holds
// anything else.
std::uint64_t code_cell_body_start(const MarkdownParse& parse, std::size_t opener_line,
                                   std::size_t closing_line) {
    std::size_t line = opener_line + 1;
    while (line < closing_line) {
        const std::string_view text = trim_unicode_white_space_start(parse_line_text(parse, line));
        if (text.empty() || !text.starts_with(':')) {
            break;
        }
        ++line;
    }
    return parse_line_start(parse, line);
}

} // namespace

bool is_known_plain_language(std::string_view language) {
    for (const std::string_view known : kKnownPlainLanguages) {
        if (known == language) {
            return true;
        }
    }
    return false;
}

CodeFenceTraits code_fence_traits(const Source& source, std::size_t opener_line,
                                  std::size_t closing_line, const Config& config) {
    CodeFenceTraits traits;
    const std::optional<std::string_view> info = fence_info(opener_text(source, opener_line));
    if (!info) {
        return traits; // not an opener: nothing can take it
    }
    traits.language = code_fence_language(*info);
    traits.raw = is_raw_attribute(*info);
    traits.code_cell = *info == kCodeCell;
    traits.skip =
        info_asks_to_skip(*info) || option_lines_ask_to_skip(source, opener_line, closing_line);
    traits.has_formatter = traits.language && has_formatter(config, *traits.language);
    const std::string_view language = traits.language ? *traits.language : std::string_view();
    traits.supported = is_yaml_language(language) || is_markdown_language(language) ||
                       info->empty() || traits.has_formatter ||
                       (traits.language && is_known_plain_language(language)) || traits.raw ||
                       traits.code_cell;
    return traits;
}

std::optional<Diagnostic> parse_code_fence(MarkdownParse& parse, const FenceOpener& opener) {
    const std::size_t opener_line = parse.line;
    const std::optional<std::size_t> closing =
        code_fence_closing_line(parse.source, opener_line, parse.end_line, opener);
    const std::uint64_t opener_start = parse_line_start(parse, opener_line);
    if (!closing) {
        // Unclosed: the fence runs to the region's end and is kept as read.
        const std::uint32_t state = take_block_state(parse, DirectiveTargetKind::Block);
        if (auto error = check_markdown_target(parse, state, opener_start)) {
            return error;
        }
        push_markdown_block(parse, BlockVariant::Verbatim, MarkdownBlockCategory::Verbatim,
                            opener_start, parse_line_span_end(parse, parse.end_line - 1), state);
        parse.line = parse.end_line;
        return std::nullopt;
    }
    const CodeFenceTraits traits =
        code_fence_traits(parse.source, opener_line, *closing, parse.config);
    const std::uint64_t body_start = parse_line_span_end(parse, opener_line);
    const std::uint64_t body_end = parse_line_start(parse, *closing);
    const std::uint64_t closer_end = parse_line_span_end(parse, *closing);

    const std::uint32_t state = take_block_state(parse, DirectiveTargetKind::Block);
    const DirectiveState& settings = parse.document.states[state];
    FormatOptions child_options = markdown_options_for_state(parse.options, settings);
    const Config child_config = child_format_options(parse.config, settings.delimiters);

    std::optional<std::string> normalized_opener;
    if (!traits.skip) {
        // Without wrapping no chunk header is split into option lines.
        FormatOptions opener_options = child_options;
        if (!takes_hash_option_lines(traits.language)) {
            opener_options.wrap = WrapMode{WrapKind::None, 0};
        }
        normalized_opener =
            normalize_fence_opener(parse.source, opener_line, traits.supported, opener_options);
    }
    if (!traits.skip && !traits.supported) {
        if (auto error = check_markdown_target(parse, state, opener_start)) {
            return error;
        }
    }

    std::optional<std::uint64_t> child;
    bool not_yaml = false; // a YAML block that YAML readers refuse: its body stays as read
    if (!traits.skip && traits.language) {
        if (is_yaml_language(*traits.language)) {
            Expected<Document, Diagnostic> yaml = format_yaml_child(
                parse.source, body_start, body_end, child_options, child_config, parse.host_byte);
            if (!yaml) {
                return std::move(yaml.error());
            }
            not_yaml = yaml_readers_refuse(parse.source, *yaml);
            if (!not_yaml) {
                child = push_child_document(parse.document, std::move(*yaml));
            }
        } else if (is_markdown_language(*traits.language)) {
            Expected<Document, Diagnostic> markdown = parse_markdown_blocks(
                parse.source, body_start, body_end, child_options, child_config, parse.host_byte);
            if (!markdown) {
                return std::move(markdown.error());
            }
            child = push_child_document(parse.document, std::move(*markdown));
        }
    }

    MarkdownBlock block;
    BlockFields& fields = block.kind.edit();
    fields.fence_length = opener.run_length;
    fields.fence_char = static_cast<char32_t>(opener.fence_char);
    fields.normalized_opener = std::move(normalized_opener);
    if (!child && !traits.skip && !not_yaml && traits.has_formatter) {
        block.kind.variant = BlockVariant::EmbeddedCode;
        const std::optional<std::string_view> info =
            fence_info(opener_text(parse.source, opener_line));
        fields.body_start = info && info->starts_with(kCodeCell)
                                ? code_cell_body_start(parse, opener_line, *closing)
                                : body_start;
        fields.body_end = body_end;
        fields.formatter = *traits.language;
    } else {
        block.kind.variant = BlockVariant::FencedCode;
        fields.has_child = child.has_value();
        fields.child = child.value_or(0);
        fields.opener_start = opener_start;
        fields.body_start = body_start;
        fields.body_end = body_end;
        fields.closer_end = closer_end;
    }
    block.start = opener_start;
    block.end = closer_end;
    block.state = state;
    block.category = markdown_block_category(MarkdownBlockCategory::CodeFence);
    push_block(parse.document, std::move(block));
    parse.line = *closing + 1;
    return std::nullopt;
}

} // namespace tovrin
