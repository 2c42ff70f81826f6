// The dispatcher of a workspace run: turns named files and the files of
// walked directories into jobs on the formatter work queue, each once, with
// its kind, its effective configuration and its sequence number.
//
// Jobs are handed over in batches. A batch goes to the queue when it is
// full, when its first job has waited a moment (so that workers are not kept
// idle by a walk that finds files slowly), and when dispatch ends.
#pragma once

#include "config/discovery.h"
#include "core/diagnostic.h"
#include "core/options.h"
#include "workspace/job_queue.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace tovrin {

// The most jobs the dispatcher hands to the queue at once.
inline constexpr std::size_t kDispatchBatchSize = 32;

struct JobDispatcher {
    JobQueue* job_sender = nullptr;
    std::shared_ptr<const Config> explicit_config; // loaded from --config
    ConfigCache config_cache;
    // Canonical paths (or paths as written, normalised, when there is none)
    // of every file dispatched so far. Canonical paths have one spelling per
    // file, so comparing their text compares their components.
    std::unordered_set<std::string> seen_paths;
    std::uint64_t next_sequence = 0;
    // Jobs dispatched but not yet on the queue, in sequence order, and when
    // the first of them was dispatched.
    std::vector<FormatJob> pending;
    std::chrono::steady_clock::time_point pending_since;
};

// Dispatches one file unless it was dispatched before. A configuration that
// cannot be loaded, or a queue without workers, ends the run.
std::optional<Diagnostic> dispatch_file_job(JobDispatcher& dispatcher, std::filesystem::path path);

// The same with the file's canonical path already known (a walked file below
// a canonical directory), which spares resolving it again.
std::optional<Diagnostic> dispatch_file_job(JobDispatcher& dispatcher, std::filesystem::path path,
                                            std::string canonical_key);

// Dispatches every regular file of the tree below a directory, honouring the
// ignore rules; a walk error ends the run.
std::optional<Diagnostic> walk_input_path(JobDispatcher& dispatcher,
                                          const std::filesystem::path& directory);

// Hands the pending jobs to the queue; a queue without workers ends the run.
std::optional<Diagnostic> flush_dispatched_jobs(JobDispatcher& dispatcher);

} // namespace tovrin
