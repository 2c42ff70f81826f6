// The filter never runs an outside formatter (its options say so): the
// configuration it reads comes from the repository, and fetching a commit
// must not run commands that commit names.

#include "git_filter/filter_text.h"

#include "core/conflict_markers.h"
#include "core/document_kind.h"
#include "core/utf8.h"
#include "git_filter/filter_options.h"
#include "workspace/format_command.h"

namespace tovrin {
namespace {

// Turns an error into the note that goes with unchanged bytes: the message gains its suffix and
// the severity drops to Note, because the caller still gets a result and run_git_filter_stream
// goes on to exit with 0.
Diagnostic kept_reason(const std::filesystem::path& path, Diagnostic reason) {
    reason = diagnostic_with_path(std::move(reason), path);
    reason.message += "; kept as read";
    reason.severity = Severity::Note;
    return reason;
}

Diagnostic error_at_start(const std::filesystem::path& path, std::string_view message) {
    return diagnostic_with_path(diagnostic_from_message(message), path);
}

} // namespace

bool is_clean_wrap(WrapMode wrap) {
    return wrap.kind == WrapKind::Sentence;
}

Expected<FilteredText, Diagnostic> filter_text(const std::filesystem::path& path, std::string bytes,
                                               WrapMode wrap) {
    const bool clean = is_clean_wrap(wrap);
    std::optional<Diagnostic> failure;
    // Checked before the path and the encoding, so text with markers comes back as a success even
    // where clean would otherwise return an error.
    if (const auto line = git_conflict_marker_line(bytes)) {
        Diagnostic markers = error_at_start(path, kConflictMarkersMessage);
        markers.line = *line;
        return FilteredText{std::move(bytes), kept_reason(path, std::move(markers))};
    }
    if (document_kind_for_path(path) != DocumentKind::Markdown) {
        failure = error_at_start(path, "unsupported Git filter path");
    } else if (auto not_text = input_text_error(bytes)) {
        failure = error_at_start(path, *not_text);
    } else {
        // `bytes` is passed without a move because smudge still has to return it below when
        // formatting fails.
        auto formatted = format_text_for_path(path, bytes, git_filter_format_options(wrap),
                                              std::nullopt, git_filter_run_options(wrap));
        if (formatted) {
            return FilteredText{std::move(formatted->output), std::nullopt};
        }
        failure = std::move(formatted.error());
    }
    // Each branch that gets here has set `failure`, so dereferencing it is valid; a new branch
    // must set it or return. The wrap mode alone now decides between an error and the unchanged
    // input.
    if (clean) {
        return unexpected(std::move(*failure));
    }
    return FilteredText{std::move(bytes), kept_reason(path, std::move(*failure))};
}

} // namespace tovrin
