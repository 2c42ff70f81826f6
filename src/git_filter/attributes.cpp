// Attribute lines are matched token-wise on Unicode White_Space, the way a
// reader of the file sees them. Patterns for named files are written so that
// Git's pattern matching selects exactly that file and nothing else.

#include "git_filter/attributes.h"

#include "core/document_kind.h"
#include "core/markdown/fence_info.h"
#include "core/utf8.h"
#include "git_filter/text_file.h"

#include <system_error>

namespace tovrin {
namespace {

namespace fs = std::filesystem;

// For messages only: replaced bytes make the result unfit for opening a file or writing a pattern.
std::string display(const fs::path& path) {
    return lossy_utf8(path.native());
}

// The White_Space-separated tokens of a line; invalid UTF-8 is read as its
// replacement characters, which are never White_Space.
std::vector<std::string> line_tokens(std::string_view line) {
    const std::string text = is_valid_utf8(line) ? std::string(line) : lossy_utf8(line);
    const std::vector<std::string_view> words = split_white_space_words(text);
    // The words are views into the local text, so they are copied before it goes out of scope.
    return std::vector<std::string>(words.begin(), words.end());
}

// The tokens of a line that can assign attributes: none for blank lines and
// comments.
std::vector<std::string> attribute_tokens(std::string_view line) {
    std::vector<std::string> tokens = line_tokens(line);
    // The test looks at the first token, so an indented # also makes the line a comment here.
    if (!tokens.empty() && tokens.front().front() == '#') {
        tokens.clear();
    }
    return tokens;
}

// Whether `path` lies inside `directory`, both canonical, compared component
// by component so that /repo2 is not taken to be inside /repo. Returns the
// components below the directory.
std::optional<std::vector<fs::path>> components_below(const fs::path& directory,
                                                      const fs::path& path) {
    // Walks both paths in step. For /repo and /repo/docs/a.md the result is docs and a.md; for two
    // equal paths it is an empty list, not a failure.
    auto inner = path.begin();
    for (auto outer = directory.begin(); outer != directory.end(); ++outer) {
        // A trailing separator shows up as an empty last component.
        if (outer->empty()) {
            continue;
        }
        if (inner == path.end() || *inner != *outer) {
            return std::nullopt;
        }
        ++inner;
    }
    std::vector<fs::path> below;
    for (; inner != path.end(); ++inner) {
        if (!inner->empty()) {
            below.push_back(*inner);
        }
    }
    return below;
}

// Checks the name, resolves it, and builds the line from the path below the repository root. The
// pattern therefore names the file a link leads to, not the link.
Expected<std::string, std::string> pattern_line_for(const fs::path& top, const fs::path& named) {
    const std::string shown = display(named);
    if (document_kind_for_path(named) != DocumentKind::Markdown) {
        return unexpected(shown + ": unsupported Git filter path");
    }
    fs::path absolute = named;
    // A relative name counts from the current directory, not from the top of the repository: in
    // /repo/docs, a.md means /repo/docs/a.md.
    if (named.is_relative()) {
        std::error_code error;
        const fs::path current = fs::current_path(error);
        if (error) {
            return unexpected("failed to read current directory: " + error.message());
        }
        absolute = current / named;
    }
    std::error_code error;
    // canonical needs an existing path, so a missing file fails here. The root is resolved the
    // same way below; otherwise a link in either path would make the components differ.
    const fs::path resolved = fs::canonical(absolute, error);
    if (error) {
        return unexpected(shown + ": failed to resolve path: " + error.message());
    }
    const fs::path root = fs::canonical(top, error);
    if (error) {
        return unexpected(display(top) + ": failed to resolve repository root: " + error.message());
    }
    const auto below = components_below(root, resolved);
    if (!below) {
        return unexpected(shown + ": path is outside " + display(root));
    }

    // Joined in full before the components are checked, so that the messages can show the whole
    // path.
    std::string relative;
    for (const fs::path& component : *below) {
        if (!relative.empty()) {
            relative.push_back('/');
        }
        relative.append(component.native());
    }
    for (const fs::path& component : *below) {
        if (!is_valid_utf8(component.native())) {
            return unexpected(lossy_utf8(relative) + ": path is not valid UTF-8");
        }
        // White space ends the pattern in an attribute line, so the rest of the name would be read
        // as attributes.
        if (contains_white_space(component.native())) {
            return unexpected(lossy_utf8(relative) +
                              ": path contains whitespace; add this Git attribute manually");
        }
    }
    // Reached when the name is a link to the root itself, which leaves no components to build a
    // pattern from.
    if (below->empty()) {
        return unexpected(std::string("cannot configure a Git filter for the repository root"));
    }
    // The name was Markdown, but a link may lead to a file that is not: Git
    // would then run the filter on it and refuse the file at every add.
    if (document_kind_for_path(fs::path(relative)) != DocumentKind::Markdown) {
        return unexpected(shown + ": unsupported Git filter path");
    }
    return attribute_pattern_for_path(relative) + " " + std::string(kFilterAttribute);
}

} // namespace

// The views point into the text, which must outlive them and stay unchanged. A final newline adds
// no empty line, while blank lines in between are kept: "a\n\nb\n" gives a, an empty line and b.
std::vector<std::string_view> split_attribute_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool terminated = end != std::string_view::npos;
        if (!terminated) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        // Only a carriage return before a newline belongs to the line ending; one at the end of an
        // unterminated last line stays.
        if (terminated && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        // For an unterminated last line this passes the end of the text and stops the loop.
        start = end + 1;
    }
    return lines;
}

std::string attribute_pattern_for_path(std::string_view relative) {
    std::string pattern;
    // A pattern without a slash would match a file of that name in every
    // directory; a leading slash ties it to the top-level directory.
    if (relative.find('/') == std::string_view::npos) {
        // The slash also keeps a leading #, ! or quote from being the first character, so no
        // escape is needed in this branch.
        pattern.push_back('/');
    } else if (!relative.empty() &&
               (relative.front() == '#' || relative.front() == '!' || relative.front() == '"')) {
        // A comment, a negative pattern and a quoted pattern start so.
        pattern.push_back('\\');
    }
    for (const char c : relative) {
        // Escaped so that Git matches them literally; the backslash itself is included, or it
        // would escape the character after it.
        if (c == '*' || c == '?' || c == '[' || c == '\\') {
            pattern.push_back('\\');
        }
        pattern.push_back(c);
    }
    return pattern;
}

Expected<std::vector<std::string>, std::string>
filter_attribute_patterns(const std::filesystem::path& top,
                          const std::vector<std::filesystem::path>& paths) {
    std::vector<std::string> lines;
    // Without named files the patterns go by extension and hold for every directory.
    if (paths.empty()) {
        for (const char* pattern : {"*.md", "*.qmd", "*.Rmd", "*.rmd"}) {
            lines.push_back(std::string(pattern) + " " + std::string(kFilterAttribute));
        }
        return lines;
    }
    for (const fs::path& named : paths) {
        // The first path that fails ends the whole call, and no lines are returned for the others.
        auto line = pattern_line_for(top, named);
        if (!line) {
            return unexpected(std::move(line.error()));
        }
        lines.push_back(std::move(*line));
    }
    return lines;
}

// Returns how many lines were new. When there are none the file is not written at all, so a
// repeated call leaves it as it is.
Expected<std::size_t, std::string> append_attribute_lines(const std::filesystem::path& file,
                                                          const std::vector<std::string>& lines,
                                                          LinePlacement placement) {
    const fs::path directory = file.parent_path();
    if (!directory.empty()) {
        std::error_code error;
        fs::create_directories(directory, error);
        if (error) {
            return unexpected(display(directory) +
                              ": failed to create directory: " + error.message());
        }
    }
    std::string text;
    auto existing = read_text_file(file);
    if (existing) {
        // A missing file counts as empty. Any other read error stops here, because the write below
        // would replace contents that were never read.
        text = std::move(*existing);
    } else if (!existing.error().missing) {
        return unexpected(display(file) +
                          ": failed to read attributes: " + existing.error().reason);
    }

    const std::vector<std::string_view> before_views = split_attribute_lines(text);
    // Copied because appending to the text below may move its storage and leave the views
    // dangling.
    const std::vector<std::string> before(before_views.begin(), before_views.end());
    std::size_t added = 0;
    std::string first_lines;
    for (const std::string& line : lines) {
        bool present = false;
        for (const std::string& old : before) {
            // The whole line must be equal; the same pattern and attribute with different spacing
            // count as a new line.
            present = present || old == line;
        }
        if (present) {
            continue;
        }
        // Collected apart and inserted in one go, which keeps the given order. Git lets later
        // lines override earlier ones, so the placement decides which side wins.
        if (placement == LinePlacement::First) {
            first_lines.append(line).push_back('\n');
        } else {
            // Without this newline the new pattern would run on from an unterminated last line.
            if (!text.empty() && text.back() != '\n') {
                text.push_back('\n');
            }
            text.append(line).push_back('\n');
        }
        ++added;
    }
    text.insert(0, first_lines);
    if (added > 0) {
        if (auto failure = write_text_file(file, text)) {
            return unexpected(display(file) + ": failed to write attributes: " + *failure);
        }
    }
    return added;
}

StepFailure require_shared_filter_attributes(const std::filesystem::path& top) {
    const fs::path file = top / ".gitattributes";
    auto text = read_text_file(file);
    if (!text) {
        return display(file) + ": failed to read shared Git attributes: " + text.error().reason;
    }
    for (const std::string_view line : split_attribute_lines(*text)) {
        // A line that sets further attributes next to the filter is accepted too, so the shared
        // file may have been edited by hand.
        if (is_naming_attribute_line(line)) {
            return std::nullopt;
        }
    }
    return display(file) +
           " does not contain filter=tovrin-md; run tovrin git-filter adopt in the maintainer "
           "checkout first";
}

// Exactly a pattern and the filter attribute. A line with a third token does not match, so
// remove_filter_lines keeps it along with its other attributes.
bool is_filter_attribute_line(std::string_view line) {
    const std::vector<std::string> tokens = attribute_tokens(line);
    return tokens.size() == 2 && tokens[1] == kFilterAttribute;
}

bool is_naming_attribute_line(std::string_view line) {
    const std::vector<std::string> tokens = attribute_tokens(line);
    // Starts at 1 because token 0 is the pattern, not an attribute.
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        if (tokens[i] == kFilterAttribute) {
            return true;
        }
    }
    return false;
}

FilterLineRemoval remove_filter_lines(std::string_view text) {
    FilterLineRemoval removal;
    std::string kept;
    bool first = true;
    for (const std::string_view line : split_attribute_lines(text)) {
        if (is_filter_attribute_line(line)) {
            ++removal.removed;
            continue;
        }
        // The flag is needed because the first kept line may be blank: kept is then still empty,
        // yet the next line needs a newline before it.
        if (!first) {
            kept.push_back('\n');
        }
        kept.append(line);
        first = false;
    }
    // The original text is returned byte for byte; the rebuilt one would have lost the carriage
    // returns that splitting removed.
    if (removal.removed == 0) {
        removal.text = std::string(text);
        return removal;
    }
    // The joined lines end without a newline, so the final one is put back if the text had it. If
    // every line was removed, the result stays empty.
    if (!kept.empty() && !text.empty() && text.back() == '\n') {
        kept.push_back('\n');
    }
    removal.text = std::move(kept);
    return removal;
}

} // namespace tovrin
