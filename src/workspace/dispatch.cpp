#include "workspace/dispatch.h"

#include "core/document_kind.h"
#include "workspace/walk.h"

namespace tovrin {
namespace {

namespace fs = std::filesystem;

std::string deduplication_key(const fs::path& path) {
    std::error_code error;
    const fs::path canonical = fs::canonical(path, error);
    return error ? path.lexically_normal().native() : canonical.native();
}

} // namespace

std::optional<Diagnostic> dispatch_file_job(JobDispatcher& dispatcher, fs::path path) {
    std::string key = deduplication_key(path);
    return dispatch_file_job(dispatcher, std::move(path), std::move(key));
}

std::optional<Diagnostic> dispatch_file_job(JobDispatcher& dispatcher, fs::path path,
                                            std::string canonical_key) {
    if (!dispatcher.seen_paths.insert(std::move(canonical_key)).second) {
        return std::nullopt;
    }
    FormatJob job;
    job.kind = document_kind_for_path(path);
    if (job.kind != DocumentKind::Unsupported) {
        if (dispatcher.explicit_config) {
            job.config = effective_config_for(*dispatcher.explicit_config, path);
        } else {
            auto config = cached_config_for(dispatcher.config_cache, path);
            if (!config) {
                return std::move(config.error());
            }
            job.config = std::move(*config);
        }
    }
    job.sequence = dispatcher.next_sequence++;
    job.path = std::move(path);
    if (!dispatcher.job_sender->send(std::move(job))) {
        return diagnostic_from_message("formatter worker queue closed");
    }
    return std::nullopt;
}

std::optional<Diagnostic> walk_input_path(JobDispatcher& dispatcher, const fs::path& directory) {
    // The walk follows no link, so below a canonical start every walked path
    // is canonical as it stands: the start's canonical form followed by the
    // names below it, which the walk appends to the start as written.
    std::error_code error;
    const fs::path canonical_start = fs::canonical(directory, error);
    const std::string& written = directory.native();
    std::optional<Diagnostic> failure;
    walk_directory(directory, [&](const WalkItem& item) {
        if (item.kind == WalkItemKind::Error) {
            failure = diagnostic_from_message("failed to walk directory: " + item.error);
            return false;
        }
        // Directories are descended by the walk itself; links and other
        // entries are never formatted.
        if (item.type != WalkEntryType::RegularFile) {
            return true;
        }
        const std::string_view path = item.path;
        if (error || !path.starts_with(written)) {
            failure = dispatch_file_job(dispatcher, fs::path(path));
        } else {
            std::string_view below = path.substr(written.size());
            while (!below.empty() && below.front() == '/') {
                below.remove_prefix(1);
            }
            std::string key = canonical_start.native();
            if (key.back() != '/') {
                key += '/';
            }
            key += below;
            failure = dispatch_file_job(dispatcher, fs::path(path), std::move(key));
        }
        return !failure.has_value();
    });
    return failure;
}

} // namespace tovrin
