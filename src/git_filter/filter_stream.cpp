// Git hands the filter one file's content on standard input and the file's
// path as an argument; the path decides the configuration and must name a
// Markdown file. Clean refuses another path before reading anything; smudge
// reads it and gives it back unchanged, since a failed smudge would stop a
// checkout half way.

#include "git_filter/filter_stream.h"

#include "core/diagnostic.h"
#include "core/document_kind.h"
#include "git_filter/filter_text.h"
#include "platform/console.h"
#include "workspace/format_command.h"

namespace tovrin {

std::uint8_t run_git_filter_stream(const std::filesystem::path& path, WrapMode wrap) {
    if (is_clean_wrap(wrap) && document_kind_for_path(path) != DocumentKind::Markdown) {
        Diagnostic refusal = diagnostic_from_message("unsupported Git filter path");
        refusal.path = path;
        print_or_die(StdStream::Err, diagnostic_line(refusal));
        return 1;
    }
    auto bytes = read_all_stdin();
    if (!bytes) {
        Diagnostic failure = diagnostic_from_message("failed to read stdin: " + bytes.error());
        failure.path = path;
        print_or_die(StdStream::Err, diagnostic_line(failure));
        return 1;
    }
    auto filtered = filter_text(path, std::move(*bytes), wrap);
    if (!filtered) {
        print_or_die(StdStream::Err, diagnostic_line(filtered.error()));
        return 1;
    }
    if (filtered->kept_as_read) {
        print_or_die(StdStream::Err, diagnostic_line(*filtered->kept_as_read));
    }
    if (const auto failure = write_stream(StdStream::Out, filtered->output)) {
        Diagnostic write_failure = diagnostic_from_message("failed to write stdout: " + *failure);
        write_failure.path = path;
        print_or_die(StdStream::Err, diagnostic_line(write_failure));
        return 1;
    }
    return 0;
}

} // namespace tovrin
