#include "workspace/workspace.h"

#include "config/discovery.h"
#include "core/internal_error.h"
#include "core/pipeline.h"
#include "core/utf8.h"
#include "platform/files.h"
#include "platform/processors.h"
#include "platform/replacement_batch.h"
#include "workspace/diff.h"
#include "workspace/dispatch.h"
#include "workspace/job_queue.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <tuple>

namespace tovrin {
namespace {

namespace fs = std::filesystem;

enum class PathKind : std::uint8_t { Missing, Directory, RegularFile, Other };

// The kind of a given path; a symbolic link is judged by its target.
PathKind examine_path(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || status.type() == fs::file_type::not_found) {
        return PathKind::Missing;
    }
    if (fs::is_directory(status)) {
        return PathKind::Directory;
    }
    if (fs::is_regular_file(status)) {
        return PathKind::RegularFile;
    }
    return PathKind::Other;
}

Diagnostic path_error(const fs::path& path, std::string_view message) {
    return diagnostic_with_path(diagnostic_from_message(message), path);
}

Expected<WorkspaceReport, Diagnostic>
run_single_file(const fs::path& path, const FormatOptions& options, WorkspaceMode mode,
                const std::optional<fs::path>& explicit_config, const RunOptions& run_options) {
    FormatJob job;
    job.path = path;
    job.kind = document_kind_for_path(path);
    if (job.kind != DocumentKind::Unsupported) {
        auto config = resolve_config_for_path(path, explicit_config);
        if (!config) {
            return unexpected(std::move(config.error()));
        }
        job.config = std::make_shared<const Config>(std::move(*config));
    }
    WorkspaceReport report;
    report.summary.scanned = 1;
    if (auto failure = apply_file_outcome(
            report, process_workspace_file(0, std::move(job), options, mode, run_options))) {
        return unexpected(std::move(*failure));
    }
    sort_diagnostics(report.diagnostics);
    return report;
}

std::size_t worker_count(const std::vector<fs::path>& paths, std::size_t max_workers) {
    std::size_t workers = std::max<std::size_t>(1, std::min(available_processors(), max_workers));
    const bool any_directory = std::any_of(paths.begin(), paths.end(), [](const fs::path& path) {
        return examine_path(path) == PathKind::Directory;
    });
    if (!paths.empty() && !any_directory) {
        workers = std::min(workers, paths.size());
    }
    return workers;
}

// The outcomes of one worker, one list per share of jobs it took. Each worker
// fills its own lists, so handing an outcome back takes no lock; they are
// read once every worker has ended. Lists of a share's size never move their
// outcomes, as one growing list would. Aligned apart so that workers adding
// lists do not share a cache line.
struct alignas(64) WorkerOutcomes {
    std::vector<std::vector<FileOutcome>> shares;
    bool panicked = false; // stopped on a broken invariant
};

// How long a worker's share of jobs should take: a wake-up and a lock cost a
// few microseconds, so they stay under one percent.
constexpr std::chrono::steady_clock::duration kShareTime = std::chrono::milliseconds(1);

// How many jobs a worker takes next: as many as it expects to finish in
// kShareTime, judged by its last share, and at most a dispatcher's batch.
// Small files then cost one lock and at most one wake-up per batch, while
// slow files go out one at a time, so that no worker sits on a queue of
// them while others are idle. The first share is a single job.
std::size_t next_share(std::size_t done, std::chrono::steady_clock::duration spent) {
    using Rep = std::chrono::steady_clock::duration::rep;
    const Rep per_job = std::max<Rep>(1, spent.count() / static_cast<Rep>(done));
    const auto fitting = static_cast<std::size_t>(kShareTime.count() / per_job);
    return std::clamp<std::size_t>(fitting, 1, kDispatchBatchSize);
}

void formatter_worker_loop(JobQueue& queue, WorkerOutcomes& results,
                           const JobProcessor& processor) {
    std::vector<FormatJob> jobs; // the share in hand
    try {
        std::size_t share = 1;
        while (queue.receive(jobs, share)) {
            std::vector<FileOutcome>& outcomes = results.shares.emplace_back();
            outcomes.reserve(jobs.size());
            const auto started = std::chrono::steady_clock::now();
            auto job_started = started;
            for (std::size_t index = 0; index < jobs.size(); ++index) {
                outcomes.push_back(processor(std::move(jobs[index])));
                const auto now = std::chrono::steady_clock::now();
                // A share of small files may be followed by slow ones: when a
                // job turns out slow while other workers wait, the rest of
                // the share goes back for them.
                if (now - job_started >= kShareTime && index + 1 < jobs.size() &&
                    queue.has_idle_receivers()) {
                    queue.give_back(jobs, index + 1);
                }
                job_started = now;
            }
            share = next_share(outcomes.size(), std::chrono::steady_clock::now() - started);
        }
    } catch (const std::exception& error) {
        // The run ends once every worker has stopped; the worker's own
        // message comes first.
        std::fprintf(stderr, "%s\n", error.what());
        results.panicked = true;
    } catch (...) {
        std::fprintf(stderr, "unknown internal error\n");
        results.panicked = true;
    }
    queue.receiver_done(jobs.size());
}

// Takes the given paths in order and dispatches their files; the first error
// ends dispatch.
std::optional<Diagnostic> dispatch_paths(JobDispatcher& dispatcher,
                                         const std::vector<fs::path>& paths) {
    for (const fs::path& path : paths) {
        switch (examine_path(path)) {
        case PathKind::Missing:
            return path_error(path, "path does not exist");
        case PathKind::Directory:
            if (auto failure = walk_input_path(dispatcher, path)) {
                return failure;
            }
            break;
        case PathKind::RegularFile:
            if (auto failure = dispatch_file_job(dispatcher, path)) {
                return failure;
            }
            break;
        case PathKind::Other:
            break;
        }
    }
    return std::nullopt;
}

// Loads the --config file and dispatches every file of the given paths. Jobs
// dispatched before an error are still handed to the workers, like those
// already queued.
std::optional<Diagnostic> run_dispatch(JobDispatcher& dispatcher, std::vector<fs::path> paths,
                                       const std::optional<fs::path>& explicit_config) {
    std::optional<Diagnostic> failure;
    if (explicit_config) {
        auto loaded = load_config_file(*explicit_config);
        if (loaded) {
            dispatcher.explicit_config = std::make_shared<const Config>(std::move(*loaded));
        } else {
            failure = std::move(loaded.error());
        }
    }
    if (!failure) {
        if (paths.empty()) {
            paths.emplace_back(".");
        }
        failure = dispatch_paths(dispatcher, paths);
    }
    auto flush_failure = flush_dispatched_jobs(dispatcher);
    return failure ? std::move(failure) : std::move(flush_failure);
}

Expected<WorkspaceReport, Diagnostic>
run_worker_pool(std::vector<fs::path> paths, const FormatOptions& options, WorkspaceMode mode,
                const std::optional<fs::path>& explicit_config, const RunOptions& run_options,
                std::size_t max_workers, const JobProcessor& given_processor) {
    const JobProcessor processor = given_processor ? given_processor : [&](FormatJob job) {
        const std::uint64_t sequence = job.sequence;
        return process_workspace_file(sequence, std::move(job), options, mode, run_options);
    };
    const std::size_t workers = worker_count(paths, max_workers);
    // Room for two batches per worker before the dispatcher waits.
    JobQueue queue(workers, 2 * workers * kDispatchBatchSize);
    std::vector<WorkerOutcomes> results(workers);
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (std::size_t index = 0; index < workers; ++index) {
        try {
            threads.emplace_back(formatter_worker_loop, std::ref(queue), std::ref(results[index]),
                                 std::cref(processor));
        } catch (const std::system_error&) {
            // The workers already started must end before the run stops.
            queue.close();
            for (std::thread& thread : threads) {
                thread.join();
            }
            internal_error("failed to spawn thread");
        }
    }

    JobDispatcher dispatcher;
    dispatcher.job_sender = &queue;
    const std::optional<Diagnostic> failure =
        run_dispatch(dispatcher, std::move(paths), explicit_config);
    const std::uint64_t scanned = dispatcher.next_sequence;
    queue.close();
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (std::any_of(results.begin(), results.end(),
                    [](const WorkerOutcomes& worker) { return worker.panicked; })) {
        internal_error("a scoped thread panicked");
    }
    if (failure) {
        return unexpected(*failure);
    }

    // One outcome per dispatched job, gathered from the workers' lists.
    std::vector<FileOutcome> outcomes;
    outcomes.reserve(scanned);
    for (WorkerOutcomes& worker : results) {
        for (std::vector<FileOutcome>& share : worker.shares) {
            for (FileOutcome& outcome : share) {
                outcomes.push_back(std::move(outcome));
            }
        }
    }
    internal_check(outcomes.size() == scanned, "each dispatched job has one outcome");
    WorkspaceReport report;
    report.summary.scanned = scanned;
    if (auto write_failure = fold_file_outcomes(report, std::move(outcomes))) {
        return unexpected(std::move(*write_failure));
    }
    sort_diagnostics(report.diagnostics);
    return report;
}

FileOutcome failed_outcome(FileOutcome outcome, Diagnostic failure) {
    outcome.result = FileResult::Failed;
    outcome.failure = std::move(failure);
    return outcome;
}

Diagnostic read_failure(const fs::path& path, const std::string& cause) {
    return path_error(path, "failed to read file: " + cause);
}

} // namespace

Expected<WorkspaceReport, Diagnostic>
run_workspace(std::vector<fs::path> paths, const FormatOptions& options, WorkspaceMode mode,
              const std::optional<fs::path>& explicit_config, const RunOptions& run_options) {
    return run_workspace_with_workers(std::move(paths), options, mode, explicit_config, run_options,
                                      SIZE_MAX, nullptr);
}

Expected<WorkspaceReport, Diagnostic>
run_workspace_with_workers(std::vector<fs::path> paths, const FormatOptions& options,
                           WorkspaceMode mode, const std::optional<fs::path>& explicit_config,
                           const RunOptions& run_options, std::size_t max_workers,
                           const JobProcessor& processor) {
    if (paths.size() == 1) {
        switch (examine_path(paths[0])) {
        case PathKind::Missing:
            return unexpected(path_error(paths[0], "path does not exist"));
        case PathKind::Other:
            return unexpected(path_error(paths[0], "path is not a file or directory"));
        case PathKind::RegularFile:
            return run_single_file(paths[0], options, mode, explicit_config, run_options);
        case PathKind::Directory:
            break;
        }
    }
    return run_worker_pool(std::move(paths), options, mode, explicit_config, run_options,
                           max_workers, processor);
}

FileOutcome process_workspace_file(std::uint64_t sequence, FormatJob job,
                                   const FormatOptions& options, WorkspaceMode mode,
                                   const RunOptions& run_options) {
    // The job ends here, so its path moves on to the outcome.
    FileOutcome outcome;
    outcome.path = std::move(job.path);
    outcome.sequence = sequence;
    const fs::path& path = outcome.path;
    if (job.kind == DocumentKind::Unsupported) {
        outcome.result = FileResult::Skipped;
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) {
            FileStamp identity;
            identity.device = info.st_dev;
            identity.inode = info.st_ino;
            outcome.as_read = std::move(identity);
        }
        return outcome;
    }
    FileStamp stamp;
    auto bytes = read_file_bytes(path, &stamp);
    if (!bytes) {
        Diagnostic failure = read_failure(path, bytes.error());
        return failed_outcome(std::move(outcome), std::move(failure));
    }
    outcome.as_read = std::move(stamp);
    std::string& text = *bytes;
    if (const auto not_text = input_text_error(text)) {
        Diagnostic failure = read_failure(path, *not_text);
        return failed_outcome(std::move(outcome), std::move(failure));
    }
    std::optional<std::string> input_copy;
    if (mode == WorkspaceMode::Diff) {
        input_copy = text;
    }
    // Where the times cannot show an edit saved before the write-back, the
    // bytes will; they are kept only for a file that is to be written.
    std::optional<std::string>& kept_bytes = outcome.as_read->bytes;
    if (mode == WorkspaceMode::Write && !outcome.as_read->times_trusted) {
        kept_bytes = text;
    }
    internal_check(job.config != nullptr, "supported candidates have a resolved config");

    auto formatted = format_document(path, std::move(text), document_kind_for_path(path), options,
                                     *job.config, run_options);
    if (!formatted) {
        kept_bytes.reset();
        return failed_outcome(std::move(outcome), std::move(formatted.error()));
    }
    outcome.notes = std::move(formatted->notes);
    if (!formatted->changed) {
        kept_bytes.reset();
        outcome.result = FileResult::Unchanged;
        return outcome;
    }
    outcome.result = FileResult::Changed;
    switch (mode) {
    case WorkspaceMode::Write:
        outcome.action = ChangeAction::Write;
        outcome.text = std::move(formatted->output);
        break;
    case WorkspaceMode::Check:
        outcome.action = ChangeAction::Check;
        break;
    case WorkspaceMode::Diff:
        internal_check(input_copy.has_value(), "diff mode keeps original input");
        outcome.action = ChangeAction::Diff;
        outcome.text = unified_diff(lossy_utf8(path.native()), *input_copy, formatted->output);
        break;
    }
    return outcome;
}

namespace {

// Counts the outcome into the report and keeps its diff and notes; returns
// the outcome when its text is to be written back.
std::optional<FileOutcome> record_file_outcome(WorkspaceReport& report, FileOutcome outcome) {
    FormatSummary& summary = report.summary;
    switch (outcome.result) {
    case FileResult::Skipped:
        ++summary.skipped;
        return std::nullopt;
    case FileResult::Failed:
        ++summary.failed;
        internal_check(outcome.failure.has_value(), "failed outcome carries its diagnostic");
        report.diagnostics.push_back(std::move(*outcome.failure));
        return std::nullopt;
    case FileResult::Unchanged:
        ++summary.unchanged;
        break;
    case FileResult::Changed:
        ++summary.formatted;
        break;
    }
    for (Diagnostic& note : outcome.notes) {
        report.diagnostics.push_back(std::move(note));
    }
    if (outcome.result != FileResult::Changed) {
        return std::nullopt;
    }
    switch (outcome.action) {
    case ChangeAction::Check:
        break;
    case ChangeAction::Diff:
        report.diffs.push_back(std::move(outcome.text));
        break;
    case ChangeAction::Write:
        return outcome;
    }
    return std::nullopt;
}

Diagnostic write_failure(const fs::path& path, const std::string& cause) {
    return path_error(path, "failed to write file: " + cause);
}

// Commits the batch. A file that changed since it was read was left as it
// is, and counts as failed instead of formatted.
std::optional<Diagnostic> commit_writes(ReplacementBatch& batch, WorkspaceReport& report) {
    BatchCommit commit = batch.commit();
    for (const fs::path& path : commit.changed) {
        --report.summary.formatted;
        ++report.summary.failed;
        report.diagnostics.push_back(path_error(path, "file changed while it was being formatted"));
    }
    if (commit.failure) {
        return write_failure(commit.failure->path, commit.failure->message);
    }
    return std::nullopt;
}

// Which outcomes, taken in the given order, are of a file met before under
// another name (a hard link, or a path the dispatcher could not tell apart):
// the same device and inode.
std::vector<bool> files_met_before(const std::vector<FileOutcome>& outcomes,
                                   const std::vector<std::size_t>& order) {
    struct Met {
        dev_t device;
        ino_t inode;
        std::size_t position;
    };
    std::vector<Met> met;
    met.reserve(order.size());
    for (std::size_t position = 0; position < order.size(); ++position) {
        if (const auto& stamp = outcomes[order[position]].as_read) {
            met.push_back(Met{stamp->device, stamp->inode, position});
        }
    }
    std::sort(met.begin(), met.end(), [](const Met& a, const Met& b) {
        return std::tie(a.device, a.inode, a.position) < std::tie(b.device, b.inode, b.position);
    });
    std::vector<bool> repeated(order.size(), false);
    for (std::size_t index = 1; index < met.size(); ++index) {
        if (met[index].device == met[index - 1].device &&
            met[index].inode == met[index - 1].inode) {
            repeated[met[index].position] = true;
        }
    }
    return repeated;
}

} // namespace

std::optional<Diagnostic> apply_file_outcome(WorkspaceReport& report, FileOutcome outcome) {
    std::optional<FileOutcome> pending = record_file_outcome(report, std::move(outcome));
    if (!pending) {
        return std::nullopt;
    }
    ReplacementBatch batch;
    if (auto failure =
            batch.stage(pending->path, std::move(pending->text), std::move(pending->as_read))) {
        return write_failure(pending->path, *failure);
    }
    return commit_writes(batch, report);
}

std::optional<Diagnostic> fold_file_outcomes(WorkspaceReport& report,
                                             std::vector<FileOutcome> outcomes) {
    // Sorting positions rather than outcomes spares moving each outcome,
    // a sizeable struct, many times over.
    std::vector<std::size_t> order(outcomes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return outcomes[a].sequence < outcomes[b].sequence;
    });
    // A file formatted under several names counts once, under the first.
    const std::vector<bool> repeated = files_met_before(outcomes, order);
    // Changed files are written in batches, which flush the disk once for
    // many files; within and across batches they are replaced in dispatch
    // order, and the first failure still leaves every earlier file written
    // and every later one as it was.
    ReplacementBatch batch;
    for (std::size_t position = 0; position < order.size(); ++position) {
        if (repeated[position]) {
            --report.summary.scanned;
            continue;
        }
        std::optional<FileOutcome> pending =
            record_file_outcome(report, std::move(outcomes[order[position]]));
        if (!pending) {
            continue;
        }
        if (auto failure =
                batch.stage(pending->path, std::move(pending->text), std::move(pending->as_read))) {
            if (auto earlier = commit_writes(batch, report)) {
                return earlier;
            }
            return write_failure(pending->path, *failure);
        }
        if (batch.full()) {
            if (auto failure = commit_writes(batch, report)) {
                return failure;
            }
        }
    }
    return commit_writes(batch, report);
}

} // namespace tovrin
