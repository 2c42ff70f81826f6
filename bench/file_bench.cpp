/*
 * Times whole-file work at three depths: formatting, a plain read, and a bare walk over a tree.
 * The first two are benchmark loops that set their own byte rate, while the tree walk only returns
 * its totals and leaves timing to the caller. The helper that joins a prefix and a number stands
 * apart from them.
 */
#include "file_bench.h"

#include "core/options.h"
#include "core/pipeline.h"
#include "yaml_generated.h"

#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace tovrin::bench {

void measure_file_formatting(benchmark::State& state, const std::filesystem::path& path,
                             DocumentKind kind) {
    // Read before the loop, so disk access stays out of the formatting time.
    const std::string text = read_whole_file(path);
    const Config config = default_config();
    for (auto _ : state) {
        // The copy of the text is part of the cost: the command reads into a
        // buffer of its own.
        auto formatted = format_document(path, text, kind, FormatOptions{}, config, RunOptions{});
        if (!formatted) {
            state.SkipWithError("the file must format");
            return;
        }
        benchmark::DoNotOptimize(formatted);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

void measure_file_reading(benchmark::State& state, const std::filesystem::path& path) {
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const std::string text = read_whole_file(path);
        // Each pass overwrites the size, so the rate applies the last read's length to all
        // iterations.
        bytes = static_cast<std::int64_t>(text.size());
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
}

TreeRead read_tree_minimal(const std::filesystem::path& root,
                           bool (*keep)(const std::filesystem::path&)) {
    // One buffer per thread outlives the calls, so repeated walks don't pay for allocating it.
    static thread_local std::string buffer(std::size_t{1} << 16, '\0');
    TreeRead read;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || !keep(entry.path())) {
            continue;
        }
        const int descriptor = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            continue;
        }
        ssize_t count = 0;
        // A 150,000-byte file typically arrives as 65,536, 65,536 and 18,928 bytes; the 0 returned
        // at its end stops the loop.
        while ((count = ::read(descriptor, buffer.data(), buffer.size())) > 0) {
            read.bytes += static_cast<std::size_t>(count);
        }
        ::close(descriptor);
        ++read.files;
    }
    return read;
}

std::string numbered(std::string_view prefix, long number) {
    // Built by appending: GCC 12 warns wrongly about a literal joined with +
    // in optimised builds.
    std::string text(prefix);
    text.append(std::to_string(number));
    return text;
}

} // namespace tovrin::bench
