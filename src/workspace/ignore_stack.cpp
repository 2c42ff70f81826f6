/*
 * Decides whether a path is ignored by asking the levels of a directory walk from the deepest up,
 * then the excludes of the innermost repository. Each file is matched through match_below, which
 * cuts the key to the part below the level's directory. An answer of None passes the question on;
 * Ignore or Include ends the search.
 */
#include "workspace/ignore_stack.h"

#include "core/internal_error.h"

namespace tovrin {
namespace {

// The index of the innermost repository root level, or the number of levels
// when there is none.
std::size_t repository_root_index(const IgnoreStack& stack) {
    // The index runs one ahead of the level it reads, so the unsigned count can stop at 0 without
    // wrapping.
    for (std::size_t index = stack.levels.size(); index > 0; --index) {
        if (stack.levels[index - 1].repository_root) {
            return index - 1;
        }
    }
    return stack.levels.size();
}

IgnoreVerdict match_below(const std::optional<IgnoreFile>& file, std::size_t base_length,
                          std::string_view key, bool is_directory) {
    if (!file) {
        return IgnoreVerdict::None;
    }
    // substr throws when the start lies past the end, so a level that is not above the key is
    // caught here first.
    internal_check(base_length <= key.size(), "ignore level lies below the matched path");
    return match_ignore_file(*file, key.substr(base_length), is_directory);
}

} // namespace

// "home/u" has 6 characters and gives 7, so the key "home/u/a.md" is cut to "a.md". The root has
// no "/" to skip and gives 0.
std::size_t ignore_base_length(std::string_view directory_key) {
    return directory_key.empty() ? 0 : directory_key.size() + 1;
}

bool inside_repository(const IgnoreStack& stack) {
    return repository_root_index(stack) < stack.levels.size();
}

bool is_ignored(const IgnoreStack& stack, std::string_view key, bool is_directory) {
    const std::size_t root = repository_root_index(stack);
    const bool in_repository = root < stack.levels.size();
    for (std::size_t index = stack.levels.size(); index > 0; --index) {
        const IgnoreLevel& level = stack.levels[index - 1];
        IgnoreVerdict verdict = match_below(level.dot_ignore, level.base_length, key, is_directory);
        // The .gitignore is asked only when .ignore had no answer, and only from the repository
        // root down. The .ignore files of levels above the root still count.
        if (verdict == IgnoreVerdict::None && in_repository && index - 1 >= root) {
            verdict = match_below(level.gitignore, level.base_length, key, is_directory);
        }
        if (verdict != IgnoreVerdict::None) {
            return verdict == IgnoreVerdict::Ignore;
        }
    }
    if (!in_repository) {
        return false;
    }
    const IgnoreLevel& repository = stack.levels[root];
    // Both files are matched relative to the repository root, whichever level is deepest, and
    // info_exclude is asked first.
    for (const auto* file : {&repository.info_exclude, &stack.global_excludes}) {
        const IgnoreVerdict verdict = match_below(*file, repository.base_length, key, is_directory);
        if (verdict != IgnoreVerdict::None) {
            return verdict == IgnoreVerdict::Ignore;
        }
    }
    return false;
}

} // namespace tovrin
