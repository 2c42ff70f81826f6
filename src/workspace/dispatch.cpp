#include "workspace/dispatch.h"

#include "core/document_kind.h"
#include "workspace/walk.h"

namespace tovrin {
namespace {

namespace fs = std::filesystem;

// How long a dispatched job may wait for its batch to fill. Short beside the
// formatting of a file that is slow enough to matter, long beside the walk
// of a directory of small files.
constexpr std::chrono::microseconds kLongestPendingWait{500};

std::string deduplication_key(const fs::path& path) {
    std::error_code error;
    const fs::path canonical = fs::canonical(path, error);
    return error ? path.lexically_normal().native() : canonical.native();
}

// Sends the pending jobs once the first of them has waited long enough.
std::optional<Diagnostic> flush_if_waited(JobDispatcher& dispatcher) {
    if (dispatcher.pending.empty() ||
        std::chrono::steady_clock::now() - dispatcher.pending_since < kLongestPendingWait) {
        return std::nullopt;
    }
    return flush_dispatched_jobs(dispatcher);
}

} // namespace

std::optional<Diagnostic> flush_dispatched_jobs(JobDispatcher& dispatcher) {
    if (dispatcher.pending.empty()) {
        return std::nullopt;
    }
    if (!dispatcher.job_sender->send(dispatcher.pending)) {
        return diagnostic_from_message("formatter worker queue closed");
    }
    return std::nullopt;
}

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
            job.config = shared_effective_config(dispatcher.explicit_config, path);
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
    if (dispatcher.pending.empty()) {
        dispatcher.pending_since = std::chrono::steady_clock::now();
    }
    dispatcher.pending.push_back(std::move(job));
    if (dispatcher.pending.size() >= kDispatchBatchSize) {
        return flush_dispatched_jobs(dispatcher);
    }
    return flush_if_waited(dispatcher);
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
        // entries are never formatted. A directory may have taken long to
        // read, so the jobs found before it should not wait for more.
        if (item.type != WalkEntryType::RegularFile) {
            failure = flush_if_waited(dispatcher);
            return !failure.has_value();
        }
        if (error || !item.path.native().starts_with(written)) {
            failure = dispatch_file_job(dispatcher, item.path);
        } else {
            std::string_view below = std::string_view(item.path.native()).substr(written.size());
            while (!below.empty() && below.front() == '/') {
                below.remove_prefix(1);
            }
            std::string key = canonical_start.native();
            if (key.back() != '/') {
                key += '/';
            }
            key += below;
            failure = dispatch_file_job(dispatcher, item.path, std::move(key));
        }
        return !failure.has_value();
    });
    return failure;
}

} // namespace tovrin
