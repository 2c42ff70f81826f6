// Fuzzes the YAML format path with --verify on, judged by an independent
// reader (libyaml). The first byte chooses the options (line width, prose
// width, indentation width, compact) and the configuration (the built-in one
// a run without a configuration file has, or one without template
// delimiters, where "{{" is Markdown text); the rest, when it is valid UTF-8 (the
// only text the pipeline formats), is a YAML file. Each input must:
//   - never end in an internal error, a crash or undefined behaviour;
//   - when formatting changed it and libyaml reads both the input and the
//     output, get the answer from --verify that libyaml gives: accepted
//     exactly when the data of the two texts is equal;
//   - format to a text that formats to itself (stable), when libyaml reads
//     the input and --verify accepted the output;
//   - come back byte for byte (or fail with an error) when libyaml refuses
//     it as no YAML: a formatter must not turn text that is not YAML into
//     YAML of its own guess.
// What is not judged, and why: beyond the rule above, texts libyaml refuses (it reads YAML 1.1
// syntax, which differs from YAML 1.2 in places: an input or output it
// refuses says nothing about the formatter); texts holding NEL, LS, PS or a
// byte-order mark past the start (line breaks or text by YAML version); a
// "#" glued to a block scalar header (a comment to libyaml only); anchor
// or alias names with characters other than letters, digits, "-" and "_"
// (libyaml ends the name there); a "?" glued to what follows after a
// bracket (a key indicator to libyaml inside flow collections); a node
// inside a flow collection that begins with ":" (a pair with an empty key to
// libyaml, a plain scalar to YAML 1.2);
// streams whose comparison would visit more than a fixed number of nodes
// (alias bombs and cycles); inputs with a "fmt: markdown" directive; the text
// of scalars tagged "!md" or "!markdown" (Markdown, whose text may change);
// a text of two or more lines each holding one flow mapping, which no reader
// takes as one document and the formatter writes as a stream of documents,
// one per line, by design.
#include "core/options.h"
#include "core/pipeline.h"
#include "core/utf8.h"
#include "format_check.h"
#include "libyaml_data.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Longer inputs only slow the search down: every fault found so far shows
// in a few lines.
constexpr std::size_t kMaxInput = 4096;

tovrin::FormatOptions options_from(std::uint8_t selector) {
    constexpr std::uint64_t kLineWidths[] = {80, 40, 20, 1};
    constexpr std::uint64_t kProseWidths[] = {72, 40, 1, 20};
    tovrin::FormatOptions options;
    options.line_width = kLineWidths[selector & 3];
    options.compact = (selector & 4) != 0;
    options.indent_width = (selector & 8) != 0 ? 4 : 2;
    options.prose_width = kProseWidths[(selector >> 4) & 3];
    // No outside formatter runs: a directive naming one would start a
    // child process for every input.
    options.skip_embedded_formatters = true;
    return options;
}

// Whether every line of the text holds one flow mapping ("{a: 1}" over
// "&x {b: 2}  # c"), two lines at least: the records the formatter writes as
// a stream, a "---" line before each.
bool is_flow_mapping_records(std::string_view text) {
    std::size_t lines = 0;
    for (std::size_t at = 0; at < text.size();) {
        // Lines end at LF, CR LF or a lone CR, as the formatter reads them.
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(at, end - at);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        while (!line.empty() &&
               (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
            line.remove_suffix(1);
        }
        // Properties may stand before the brace ("&x {a: 1}").
        while ((line.starts_with('&') || line.starts_with('!')) &&
               line.find(' ') != std::string_view::npos) {
            line.remove_prefix(line.find(' ') + 1);
            while (!line.empty() && line.front() == ' ') {
                line.remove_prefix(1);
            }
        }
        // A comment may follow the closing brace ("{a: 1}  # c").
        for (std::size_t brace = line.find('}'); brace != std::string_view::npos;
             brace = line.find('}', brace + 1)) {
            const std::size_t next = line.find_first_not_of(" \t", brace + 1);
            if (next != std::string_view::npos && next > brace + 1 && line[next] == '#') {
                line = line.substr(0, brace + 1);
                break;
            }
        }
        if (!line.starts_with('{') || !line.ends_with('}')) {
            return false;
        }
        ++lines;
        at = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);
    }
    return lines >= 2;
}

tovrin::Expected<tovrin::FormattedDocument, tovrin::Diagnostic>
format_yaml(const std::string& text, const tovrin::FormatOptions& options,
            const tovrin::Config& config, bool verify) {
    tovrin::RunOptions run;
    run.verify = verify;
    return tovrin::format_document("fuzz.yaml", text, tovrin::DocumentKind::Yaml, options, config,
                                   run);
}

// How many changed outputs were judged against libyaml, and how many were
// not because libyaml refused the input or the output; printed at the end of
// a run (libFuzzer ends it with exit) so that a run's figures show how much
// of it was judged.
struct Counts {
    std::uint64_t changed = 0;
    std::uint64_t judged = 0;
    std::uint64_t refused_by_verify = 0;
    std::uint64_t input_not_read = 0;
    std::uint64_t output_not_read = 0;
    ~Counts() {
        std::fprintf(stderr,
                     "yaml_verify_fuzzer: changed %llu, judged %llu, refused by --verify %llu, "
                     "not judged: input unread by libyaml %llu, output unread %llu\n",
                     static_cast<unsigned long long>(changed),
                     static_cast<unsigned long long>(judged),
                     static_cast<unsigned long long>(refused_by_verify),
                     static_cast<unsigned long long>(input_not_read),
                     static_cast<unsigned long long>(output_not_read));
    }
};
Counts counts;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > kMaxInput) {
        return 0;
    }
    const tovrin::FormatOptions options = options_from(data[0]);
    const tovrin::Config config =
        (data[0] & 0x40) != 0 ? tovrin::Config{} : tovrin::default_config();
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    // A "fmt: markdown" directive makes scalars Markdown without a tag,
    // whose text may then change; such inputs are not judged.
    if (!tovrin::is_valid_utf8(input) ||
        (input.find("fmt:") != std::string::npos && input.find("markdown") != std::string::npos)) {
        return 0;
    }

    // An error on the input is a diagnostic and ends the case; internal
    // errors throw and end the run.
    const auto formatted = format_yaml(input, options, config, false);
    if (!formatted || !formatted->changed) {
        return 0;
    }
    const std::string& output = formatted->output;
    if (tovrin_fuzz::libyaml_refuses(input) &&
        !(is_flow_mapping_records(input) && output.starts_with("---"))) {
        tovrin_fuzz::fail("text libyaml refuses was rewritten", input, output, "");
    }
    const auto verified = format_yaml(input, options, config, true);
    const bool accepted = verified.has_value();
    ++counts.changed;
    counts.refused_by_verify += accepted ? 0 : 1;
    if (accepted && verified->output != output) {
        tovrin_fuzz::fail("--verify changed the output", input, output, verified->output);
    }

    const auto input_data = tovrin_fuzz::read_with_libyaml(input);
    const auto output_data = input_data ? tovrin_fuzz::read_with_libyaml(output)
                                        : std::optional<tovrin_fuzz::DataStream>{};
    counts.input_not_read += input_data ? 0 : 1;
    counts.output_not_read += input_data && !output_data ? 1 : 0;
    if (input_data && output_data) {
        ++counts.judged;
        const auto same = tovrin_fuzz::compare_data(*input_data, *output_data);
        if (same == tovrin_fuzz::DataComparison::Equal && !accepted) {
            tovrin_fuzz::fail("--verify refused output that keeps the data", input, output,
                              verified.error().message);
        }
        if (same == tovrin_fuzz::DataComparison::Different && accepted) {
            tovrin_fuzz::fail("--verify accepted output that changes the data", input, output, "");
        }
    }

    // Text that is not YAML is another matter (it should be written as
    // read); stability is asked of what libyaml reads.
    if (accepted && input_data) {
        const auto again = format_yaml(output, options, config, false);
        if (!again) {
            tovrin_fuzz::fail("the output is refused when formatted again", input, output,
                              again.error().message);
        }
        if (again->changed) {
            tovrin_fuzz::fail("formatting is not stable", input, output, again->output);
        }
    }
    return 0;
}
