#include "plugins/formatter_batch.h"

#include "core/internal_error.h"
#include "platform/processors.h"
#include "plugins/formatter_run.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace tovrin {
namespace {

// One request run against a registry of its own, so that the notes of runs
// on other threads do not mix with its own.
FormatterAnswer answer_request(const FormatterRegistry& registry, const FormatterRequest& request) {
    FormatterRegistry own = registry;
    own.reports.clear();
    own.batch = nullptr;
    FormatterAnswer answer;
    answer.run =
        run_formatter_process(own, request.name, request.entry, request.text, request.line);
    answer.notes = std::move(own.reports);
    return answer;
}

} // namespace

std::vector<FormatterAnswer> run_formatter_requests(const FormatterRegistry& registry,
                                                    const std::vector<FormatterRequest>& requests,
                                                    std::size_t max_parallel) {
    std::vector<FormatterAnswer> answers(requests.size());
    const std::size_t threads_wanted =
        std::min(requests.size(), std::max<std::size_t>(1, max_parallel));
    if (threads_wanted <= 1) {
        for (std::size_t i = 0; i < requests.size(); ++i) {
            answers[i] = answer_request(registry, requests[i]);
        }
        return answers;
    }
    std::atomic<std::size_t> next{0};
    // The first failure of any thread, raised again on this one once all
    // have ended: an internal error must stop the program, not one thread.
    std::mutex failure_lock;
    std::optional<std::string> failure;
    const auto work = [&] {
        try {
            for (std::size_t i = next++; i < requests.size(); i = next++) {
                answers[i] = answer_request(registry, requests[i]);
            }
        } catch (const std::exception& error) {
            const std::lock_guard<std::mutex> guard(failure_lock);
            if (!failure) {
                failure = error.what();
            }
            next = requests.size();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(threads_wanted - 1);
    try {
        for (std::size_t i = 1; i < threads_wanted; ++i) {
            threads.emplace_back(work);
        }
    } catch (const std::system_error&) {
        // Fewer threads than wanted still run every request.
    }
    work();
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (failure) {
        internal_error(*failure);
    }
    return answers;
}

std::vector<FormatterAnswer> run_formatter_batch(const FormatterRegistry& registry,
                                                 const std::vector<FormatterRequest>& requests) {
    return run_formatter_requests(registry, requests, available_processors());
}

} // namespace tovrin
