// Git hands the filter one file's content on standard input and the file's
// path as an argument; the path decides the configuration and must name a
// Markdown file.

#include "git_filter/filter_stream.h"

#include "core/diagnostic.h"
#include "core/document_kind.h"
#include "git_filter/filter_options.h"
#include "platform/console.h"
#include "workspace/format_command.h"

namespace tovrin {

std::uint8_t run_git_filter_stream(const std::filesystem::path& path, WrapMode wrap) {
    if (document_kind_for_path(path) != DocumentKind::Markdown) {
        Diagnostic refusal = diagnostic_from_message("unsupported Git filter path");
        refusal.path = path;
        print_or_die(StdStream::Err, diagnostic_line(refusal));
        return 1;
    }
    const int status = run_stdin_mode(path, std::nullopt, git_filter_format_options(wrap),
                                      git_filter_run_options(wrap));
    return static_cast<std::uint8_t>(status);
}

} // namespace tovrin
