// End-to-end runner: reads case files (format in README.md beside this file),
// runs the real program for each case in a fresh temporary directory and
// compares standard output, standard error, exit status and the files left
// behind, byte for byte.
//
// Usage: e2e_runner --program PATH [--self-test] CASE_FILE...
//
// With --self-test a case may declare the mismatches it must produce
// ("expect-mismatch"); the case passes only when exactly those are found.
// This keeps a comparer that compares nothing from passing silently.
//
// Set TOVRIN_E2E_KEEP=1 to keep the temporary directory of a failing case.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <poll.h>
#include <set>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

// Parses case files into Case records, runs the cases in temporary directories and turns
// differences into named mismatches with a readable report. main hands the files to run_file,
// which parses a file in full before its first case runs and passes the cases to run_case one by
// one. run_case lays out the files, builds the environment, starts the program through run_program
// and compares streams, status and file tree; a matching format run may be followed by a second
// run with --check. Errors travel as exceptions, up to run_file for bad case files and up to
// run_case for cases that cannot be run.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// A child that runs longer than this is considered hung and is killed. This is
// a guard against a stuck test run, not a measure of speed.
constexpr auto hang_guard = std::chrono::seconds(120);

struct CaseFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An error whose message already names its line.
struct LocatedError : CaseFileError {
    // Has to stay derived from CaseFileError, and parse has to catch it first; otherwise a message
    // would get a second "line N: " in front.
    LocatedError(int line, const std::string& message)
        : CaseFileError("line " + std::to_string(line) + ": " + message) {}
};

// The target of stdin-from, stdout-to and stderr-to that closes the stream.
const std::string kClosedStream = "closed";

// One case as written in its file. The parser checks the form of the entries; links between them,
// such as a hardlink naming a file of the case, are looked up when run_case uses them.
struct Case {
    std::string name;
    int line = 0; // where the case starts in its file
    std::vector<std::string> args;
    // Applied in order of appearance, so a later env or unset of the same name wins over an
    // earlier one.
    std::vector<std::pair<std::string, std::optional<std::string>>> env; // nullopt: unset
    std::string stdin_bytes;
    std::string expected_stdout;
    std::string expected_stderr;
    int expected_status = 0;
    std::vector<std::pair<std::string, std::string>> files_before;
    std::vector<std::string> dirs_before;
    std::vector<std::pair<std::string, std::string>> symlinks_before;  // link, target
    std::vector<std::pair<std::string, std::string>> hardlinks_before; // name, file of the case
    std::vector<std::string> fifos_before;
    std::vector<std::string> executables; // files of the case made executable
    std::vector<std::string> path_first;  // directories below work/ put first on PATH
    // Standard input read from a path instead of the stdin block, and
    // standard output and error sent to a path instead of being captured;
    // kClosedStream closes the stream.
    std::optional<std::string> stdin_from;
    std::optional<std::string> stdout_to;
    std::optional<std::string> stderr_to;
    // The expected tree starts from the entries set up before the run, so a case lists here the
    // files that the program creates or changes.
    std::map<std::string, std::string> files_after;
    std::set<std::string> gone_after;
    // Without a value the case has no expect-mismatch. A given set has to be met exactly: a kind
    // too few fails like a kind too many.
    std::optional<std::set<std::string>> expected_mismatches;
    // No format --check after the run: its outside formatters change their
    // own output on every run (the reason is given with the directive).
    bool skip_stability = false;

    // Which single-use items have been given, to refuse repeats.
    std::set<std::string> seen;
};

// ---------------------------------------------------------------------------
// Escapes, shared by words on directive lines and by escaped blocks.

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Negative, so that it cannot be taken for a digit value; decode_escape tests for it before it
    // computes.
    return -1;
}

// Decodes the escape that starts at text[i] (a backslash) into out and
// returns the index just past it.
std::size_t decode_escape(std::string_view text, std::size_t i, std::string& out) {
    if (i + 1 >= text.size())
        throw CaseFileError("backslash at the end of the line");
    const char c = text[i + 1];
    switch (c) {
    case '\\':
        out += '\\';
        return i + 2;
    case '"':
        out += '"';
        return i + 2;
    case 'n':
        out += '\n';
        return i + 2;
    case 'r':
        out += '\r';
        return i + 2;
    case 't':
        out += '\t';
        return i + 2;
    case 'e':
        out += '\x1b';
        return i + 2;
    case '0':
        out += '\0';
        return i + 2;
    case 's':
        out += ' ';
        return i + 2;
    case 'x': {
        // i + 3 is the index of the second digit and has to lie inside the text. For \x41 the
        // digits give 4 * 16 + 1 = 65, the letter A, and the caller goes on 4 characters further.
        if (i + 3 >= text.size() || hex_value(text[i + 2]) < 0 || hex_value(text[i + 3]) < 0) {
            throw CaseFileError("\\x needs two hexadecimal digits");
        }
        out += static_cast<char>(hex_value(text[i + 2]) * 16 + hex_value(text[i + 3]));
        return i + 4;
    }
    default:
        throw CaseFileError(std::string("unknown escape \\") + c);
    }
}

std::string decode_escaped_line(std::string_view text) {
    std::string out;
    // There is no increment in the loop head because decode_escape returns the next index itself.
    // An escaped backslash is consumed whole and cannot start another escape.
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\\') {
            i = decode_escape(text, i, out);
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Splits a directive line into words: separated by spaces or tabs, grouped by
// double quotes, with backslash escapes inside and outside quotes.
std::vector<std::string> split_words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (true) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        // Tested after the blanks are skipped, so blanks at the end of the line do not add an
        // empty word.
        if (i == text.size())
            break;
        // A word starts at a non-blank character, which may be a quote: "" therefore gives an
        // empty word, and a"b c"d gives the single word ab cd.
        std::string word;
        bool quoted = false;
        // Blanks end the word when they stand outside quotes. A quote toggles the state and is
        // dropped; \" adds a quote character without toggling, because decode_escape consumes both
        // characters.
        while (i < text.size() && (quoted || (text[i] != ' ' && text[i] != '\t'))) {
            if (text[i] == '"') {
                quoted = !quoted;
                ++i;
            } else if (text[i] == '\\') {
                i = decode_escape(text, i, word);
            } else {
                word += text[i++];
            }
        }
        if (quoted)
            throw CaseFileError("unterminated double quote");
        words.push_back(std::move(word));
    }
    return words;
}

// Shows bytes so that every difference is visible: printable ASCII as is,
// everything else as the escapes of the case format, and spaces at the end of
// a line as \s.
std::string show_bytes(std::string_view text) {
    std::string out;
    std::size_t trailing_from = text.size();
    // Finds where the run of spaces at the end begins. For "a b  " that is index 3, so the space
    // at index 1 is printed as it is and the two at 3 and 4 become \s\s.
    while (trailing_from > 0 && text[trailing_from - 1] == ' ')
        --trailing_from;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because a byte such as 0xC3 can be negative as a plain char, and c >> 4 would
        // then index digits out of range. As it stands, 0xC3 is shown as \xc3.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ' ' && i >= trailing_from) {
            out += "\\s";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == 0x1b) {
            out += "\\e";
        } else if (c == 0) {
            out += "\\0";
        } else if (c < 0x20 || c >= 0x7f) {
            static constexpr char digits[] = "0123456789abcdef";
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Case file parsing.

void check_relative_path(const std::string& path) {
    // Appending an absolute path to the work directory with std::filesystem would replace that
    // directory, so a leading slash is refused.
    if (path.empty() || path.front() == '/' || path.back() == '/') {
        throw CaseFileError("path must be relative and name a file: '" + show_bytes(path) + "'");
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        // npos is larger than the size, so min ends the last part at the end of the path. For a/b
        // the parts are a and b, after which start is 4 and past the size of 3; a//b yields an
        // empty part in the middle and is refused.
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part(path.data() + start, end - start);
        // A .. part could lead out of the work directory. Empty and . parts would give one file
        // several spellings, while the expected paths are matched as strings with those read from
        // the tree.
        if (part.empty() || part == "." || part == "..") {
            throw CaseFileError("path must not hold empty, '.' or '..' parts: '" +
                                show_bytes(path) + "'");
        }
        start = end + 1;
    }
}

// The key is a directive or block name, or a prefixed path. file, symlink, hardlink and fifo share
// the prefix "path ", so two of them cannot claim one path; file-after uses "after " and may name
// a file that also exists before the run.
void mark_once(Case& c, const std::string& what) {
    if (!c.seen.insert(what).second)
        throw CaseFileError("'" + what + "' given twice in one case");
}

// Looks at the undecoded line from its first column: an indented %%% is not a marker, and in an
// escaped block \x25%% gives a body line that starts with %%%.
bool is_marker_line(std::string_view line) {
    return line.substr(0, 3) == "%%%";
}

// Walks the text once, line by line. handle_line takes directives and passes markers to
// handle_marker, which reads a whole block through read_block before it returns, so block lines do
// not reach handle_line. Directives fill the case that current() returns, until the next %%% case
// or the end of the file closes it with finish_case. One object parses one text, as parse moves
// its result out.
class CaseFileParser {
public:
    CaseFileParser(std::string text, std::string default_name)
        : text_(std::move(text)), default_name_(std::move(default_name)) {}

    std::vector<Case> parse() {
        while (next_line()) {
            try {
                handle_line();
            } catch (const LocatedError&) {
                // Already carries its own line number, which for an unclosed block is the line
                // that opened it and not the current one.
                throw;
            } catch (const CaseFileError& e) {
                throw LocatedError(line_number_, e.what());
            }
        }
        // The last case has no following marker to close it.
        finish_case();
        if (cases_.empty())
            throw CaseFileError("the file holds no case");
        return std::move(cases_);
    }

private:
    bool next_line() {
        if (pos_ >= text_.size())
            return false;
        const std::size_t end = text_.find('\n', pos_);
        if (end == std::string::npos) {
            // line_ is a view into text_, so text_ must not change while parsing goes on. A last
            // line without a line break is accepted and moves pos_ to the end.
            line_ = std::string_view(text_).substr(pos_);
            pos_ = text_.size();
        } else {
            line_ = std::string_view(text_).substr(pos_, end - pos_);
            pos_ = end + 1;
        }
        ++line_number_;
        if (line_.find('\r') != std::string_view::npos) {
            // Located here because parse calls next_line outside its try block, where no line
            // number would be added.
            throw LocatedError(line_number_,
                               "carriage return in the case file; write \\r in an escaped block");
        }
        return true;
    }

    // Makes the unnamed case on first use. A file without %%% case thus holds a single case called
    // default_name_, while text before the first marker of a file with named cases is refused once
    // that marker arrives.
    Case& current() {
        if (!current_) {
            if (named_cases_)
                throw CaseFileError("text before the first '%%% case'");
            current_.emplace();
            current_->name = default_name_;
            current_->line = line_number_;
        }
        return *current_;
    }

    // Does nothing without an open case. The stream checks wait until here because a directive and
    // the block it conflicts with may come in either order.
    void finish_case() {
        if (current_) {
            check_streams(*current_);
            cases_.push_back(std::move(*current_));
            current_.reset();
        }
    }

    // A stream that is not a pipe of the runner has nothing to compare.
    static void check_streams(const Case& c) {
        const auto refuse = [&](const std::string& directive, const std::string& block) {
            throw CaseFileError("case '" + c.name + "': " + directive + " leaves no '%%% " + block +
                                "' block to compare");
        };
        // seen tells a block that was given empty from one that is missing; the string in the case
        // is empty for both.
        if (c.stdin_from && c.seen.count("stdin"))
            refuse("stdin-from", "stdin");
        if (c.stdout_to && c.seen.count("stdout"))
            refuse("stdout-to", "stdout");
        if (c.stderr_to && c.seen.count("stderr"))
            refuse("stderr-to", "stderr");
    }

    void handle_line() {
        const std::size_t first = line_.find_first_not_of(" \t");
        // Blank lines and # comments are skipped between blocks. Inside a block read_block takes
        // the lines itself, so a # line there is content.
        if (first == std::string_view::npos || line_[first] == '#')
            return;
        if (is_marker_line(line_)) {
            handle_marker(split_words(line_.substr(3)));
            return;
        }
        auto words = split_words(line_);
        // The line holds a non-blank character at this point, so split_words returns at least one
        // word and front() is valid.
        const std::string keyword = words.front();
        words.erase(words.begin());
        Case& c = current();
        if (keyword == "args") {
            for (const auto& w : words) {
                // execve takes strings that end at the first NUL, so a decoded \0 would cut the
                // argument short.
                if (w.find('\0') != std::string::npos)
                    throw CaseFileError("an argument cannot hold a NUL byte");
            }
            c.args.insert(c.args.end(), words.begin(), words.end());
        } else if (keyword == "env") {
            if (words.empty())
                throw CaseFileError("'env' needs NAME=VALUE");
            for (const auto& w : words) {
                // Splits at the first equals sign, so A=b=c sets A to b=c. NAME= sets an empty
                // value, which differs from unset.
                const std::size_t eq = w.find('=');
                if (w.find('\0') != std::string::npos)
                    throw CaseFileError("an environment value cannot hold a NUL byte");
                if (eq == std::string::npos || eq == 0)
                    throw CaseFileError("'env' needs NAME=VALUE, got '" + w + "'");
                c.env.emplace_back(w.substr(0, eq), w.substr(eq + 1));
            }
        } else if (keyword == "unset") {
            if (words.empty())
                throw CaseFileError("'unset' needs a variable name");
            for (const auto& w : words)
                c.env.emplace_back(w, std::nullopt);
        } else if (keyword == "status") {
            mark_once(c, "status");
            if (words.size() != 1)
                throw CaseFileError("'status' needs one number");
            try {
                std::size_t used = 0;
                c.expected_status = std::stoi(words[0], &used);
                // stoi stops at the first character it cannot use: 12x gives 12 with used at 2 of
                // 3 characters. The throw joins stoi's own exceptions in the catch below, so they
                // share one message.
                if (used != words[0].size() || c.expected_status < 0 || c.expected_status > 255)
                    throw 0;
            } catch (...) {
                throw CaseFileError("'status' needs a number from 0 to 255");
            }
        } else if (keyword == "mkdir") {
            for (const auto& w : words) {
                check_relative_path(w);
                // Repeats are allowed, and the directory may also hold files of the case, as
                // create_directories accepts one that exists.
                c.dirs_before.push_back(w);
            }
        } else if (keyword == "symlink") {
            if (words.size() != 2)
                throw CaseFileError("'symlink' needs a link path and a target");
            check_relative_path(words[0]);
            mark_once(c, "path " + words[0]);
            // The target is taken as given, so a case can set up a dangling link or one that leads
            // out of the work directory.
            c.symlinks_before.emplace_back(words[0], words[1]);
        } else if (keyword == "hardlink") {
            if (words.size() != 2)
                throw CaseFileError("'hardlink' needs a new name and a file of the case");
            check_relative_path(words[0]);
            check_relative_path(words[1]);
            mark_once(c, "path " + words[0]);
            c.hardlinks_before.emplace_back(words[0], words[1]);
        } else if (keyword == "fifo") {
            for (const auto& w : words) {
                check_relative_path(w);
                mark_once(c, "path " + w);
                c.fifos_before.push_back(w);
            }
        } else if (keyword == "executable") {
            for (const auto& w : words) {
                check_relative_path(w);
                c.executables.push_back(w);
            }
        } else if (keyword == "path-first") {
            for (const auto& w : words) {
                check_relative_path(w);
                c.path_first.push_back(w);
            }
        } else if (keyword == "stdin-from" || keyword == "stdout-to" || keyword == "stderr-to") {
            mark_once(c, keyword);
            // The word closed is compared with kClosedStream when the child starts. Any other word
            // is taken as a path, and absolute ones are allowed here, unlike in the file
            // directives.
            if (words.size() != 1 || words[0].empty())
                throw CaseFileError("'" + keyword + "' needs one path or 'closed'");
            if (words[0].find('\0') != std::string::npos)
                throw CaseFileError("a path cannot hold a NUL byte");
            (keyword == "stdin-from"  ? c.stdin_from
             : keyword == "stdout-to" ? c.stdout_to
                                      : c.stderr_to) = words[0];
        } else if (keyword == "gone") {
            for (const auto& w : words) {
                check_relative_path(w);
                // A path cannot be expected with content and gone at once; handle_marker makes the
                // matching check for the opposite order.
                if (c.files_after.count(w) || !c.gone_after.insert(w).second) {
                    throw CaseFileError("'" + w + "' is already expected after the run");
                }
            }
        } else if (keyword == "skip-stability") {
            mark_once(c, "skip-stability");
            // The reason is required but not stored; it serves the reader of the case file.
            if (words.empty())
                throw CaseFileError("'skip-stability' needs a reason");
            c.skip_stability = true;
        } else if (keyword == "expect-mismatch") {
            mark_once(c, "expect-mismatch");
            // The kinds that run_case can find in a self-test. The kind "stable" is not among
            // them, since the stability check is left out there.
            static const std::set<std::string> known{"stdout", "stderr", "status", "files", "home"};
            std::set<std::string> kinds;
            for (const auto& w : words) {
                if (!known.count(w))
                    throw CaseFileError("unknown mismatch kind '" + w + "'");
                kinds.insert(w);
            }
            if (kinds.empty())
                throw CaseFileError("'expect-mismatch' needs at least one kind");
            c.expected_mismatches = kinds;
        } else {
            throw CaseFileError("unknown directive '" + keyword + "'");
        }
    }

    void handle_marker(std::vector<std::string> words) {
        if (words.empty())
            throw CaseFileError("'%%%' needs a block kind");
        const std::string kind = words[0];
        if (kind == "case") {
            if (words.size() != 2)
                throw CaseFileError("'%%% case' needs one name");
            // An open case without named_cases_ is the unnamed one that current() made for earlier
            // text.
            if (current_ && !named_cases_)
                throw CaseFileError("text before the first '%%% case'");
            // Comes before the search for a duplicate name, so that the case just finished is in
            // cases_ and is compared as well.
            finish_case();
            for (const auto& c : cases_) {
                if (c.name == words[1])
                    throw CaseFileError("case '" + words[1] + "' defined twice");
            }
            named_cases_ = true;
            current_.emplace();
            current_->name = words[1];
            current_->line = line_number_;
            return;
        }
        if (kind == "end")
            throw CaseFileError("'%%% end' without an open block");

        bool escaped = false;
        // Stands after the handling of case, so a case may itself be named escaped. For a file the
        // word follows the path.
        if (words.size() > 1 && words.back() == "escaped") {
            escaped = true;
            words.pop_back();
        }
        Case& c = current();
        std::string* target = nullptr;
        std::string path;
        if (kind == "stdin" || kind == "stdout" || kind == "stderr") {
            if (words.size() != 1)
                throw CaseFileError("'%%% " + kind + "' takes no path");
            mark_once(c, kind);
            target = kind == "stdin"    ? &c.stdin_bytes
                     : kind == "stdout" ? &c.expected_stdout
                                        : &c.expected_stderr;
        } else if (kind == "file" || kind == "file-after") {
            if (words.size() != 2)
                throw CaseFileError("'%%% " + kind + "' needs one path");
            path = words[1];
            check_relative_path(path);
            mark_once(c, kind == "file" ? "path " + path : "after " + path);
            if (kind == "file-after" && c.gone_after.count(path)) {
                throw CaseFileError("'" + path + "' is already expected to be gone");
            }
        } else {
            throw CaseFileError("unknown block kind '" + kind + "'");
        }
        // Read after the checks, so that an error about the marker is reported with the marker's
        // line; when read_block returns, line_number_ is at the end marker.
        const std::string body = read_block(escaped);
        if (target) {
            *target = body;
        } else if (kind == "file") {
            c.files_before.emplace_back(path, body);
        } else {
            c.files_after[path] = body;
        }
    }

    // Reads block lines up to "%%% end" (the body ends with a line break) or
    // "%%% end no-eol" (the final line break is dropped).
    std::string read_block(bool escaped) {
        // Kept for a block that is not closed, where reading runs on to the end of the file.
        const int start_line = line_number_;
        std::vector<std::string> lines;
        while (next_line()) {
            if (is_marker_line(line_)) {
                const auto words = split_words(line_.substr(3));
                const bool no_eol = words.size() == 2 && words[0] == "end" && words[1] == "no-eol";
                // A line that starts with %%% inside a block has to be an end marker. A forgotten
                // end is therefore noticed at the next marker instead of swallowing the cases
                // after it.
                if (!(words.size() == 1 && words[0] == "end") && !no_eol) {
                    throw LocatedError(line_number_,
                                       "expected '%%% end' or '%%% end no-eol' inside the block");
                }
                if (no_eol && lines.empty()) {
                    throw LocatedError(line_number_,
                                       "an empty block has no final line break to drop");
                }
                std::string body;
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    body += lines[i];
                    // Puts the line breaks back between the lines, and after the last one unless
                    // no-eol is given: the lines a and b give "a\nb\n" or "a\nb". An empty block
                    // gives no bytes at all.
                    if (i + 1 < lines.size() || !no_eol)
                        body += '\n';
                }
                return body;
            }
            try {
                if (escaped) {
                    lines.push_back(decode_escaped_line(line_));
                } else {
                    // Blanks at the end of a line are invisible in the case file and easily lost
                    // in an editor, so they have to be spelled out.
                    if (!line_.empty() && (line_.back() == ' ' || line_.back() == '\t')) {
                        throw CaseFileError("trailing white space in a raw block; write it as \\s "
                                            "or \\t in an escaped block");
                    }
                    lines.emplace_back(line_);
                }
            } catch (const CaseFileError& e) {
                throw LocatedError(line_number_, e.what());
            }
        }
        throw LocatedError(start_line, "block is not closed by '%%% end'");
    }

    std::string text_;
    std::string default_name_;
    std::size_t pos_ = 0;
    std::string_view line_;
    int line_number_ = 0;
    bool named_cases_ = false;
    std::optional<Case> current_;
    std::vector<Case> cases_;
};

// ---------------------------------------------------------------------------
// Running the program.

struct RunResult {
    std::string out;
    std::string err;
    bool exited = false;
    int status = 0; // exit status, or the signal number when !exited
    bool hung = false;
    std::string start_error;
};

// Reads the current flags first and adds one to them, so the others on the descriptor stay set.
void set_nonblocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Where the child's standard streams go when not to the runner's pipes: a
// path to open (relative to the work directory), or kClosedStream.
struct StreamTargets {
    std::optional<std::string> stdin_from;
    std::optional<std::string> stdout_to;
    std::optional<std::string> stderr_to;
};

// In the child: puts the stream on descriptor fd, from the runner's pipe end
// or from the target; the errno of a failure, else 0.
int set_up_stream(int fd, int pipe_end, const std::optional<std::string>& target, int flags) {
    if (!target) {
        // dup2 leaves close-on-exec off on the copy, so descriptor fd survives execve while the
        // original pipe end closes.
        return ::dup2(pipe_end, fd) < 0 ? errno : 0;
    }
    if (*target == kClosedStream) {
        ::close(fd);
        return 0;
    }
    // The flags passed in hold neither O_CREAT nor O_TRUNC: a missing target is an error for the
    // parent to report, and an existing file is overwritten from its start without being emptied
    // first.
    const int opened = ::open(target->c_str(), flags);
    if (opened < 0) {
        return errno;
    }
    // open can return fd itself when that descriptor was closed before. dup2 would then do
    // nothing, and the close after it would shut the stream just set up.
    if (opened != fd) {
        if (::dup2(opened, fd) < 0) {
            return errno;
        }
        ::close(opened);
    }
    return 0;
}

// Starts the program in its own process group, learns over a fourth pipe whether the exec worked,
// then exchanges data through poll until the pipes are finished, and collects the exit status
// last. A target replaces the pipe inside the child; the parent's end then sees the end of the
// stream with no data.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env, const fs::path& cwd,
                      const std::string& input, const StreamTargets& targets) {
    RunResult result;
    // Everything the child needs is built before fork, so the child only makes
    // system calls.
    std::vector<std::string> argv_storage{"tovrin"};
    // The program gets the plain name tovrin as argv[0] when its file has that name, whatever
    // directory it lies in; any other binary gets its full path.
    if (fs::path(program).filename() != "tovrin")
        argv_storage[0] = program;
    argv_storage.insert(argv_storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into argv_storage, which must not change from here until the exec. The
    // same holds for envp and env_storage.
    for (auto& a : argv_storage)
        argv.push_back(a.data());
    // execve finds the end of the array by this null pointer; envp gets one as well.
    argv.push_back(nullptr);
    std::vector<std::string> env_storage;
    for (const auto& [k, v] : env)
        env_storage.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : env_storage)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string cwd_string = cwd.string();

    int in[2], out[2], err[2], report[2];
    // Close-on-exec keeps the program from holding spare pipe ends: a copy of in[1] would keep its
    // own standard input from ending, and a copy of report[1] would keep the report pipe open
    // after a successful exec.
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC) ||
        ::pipe2(report, O_CLOEXEC)) {
        result.start_error = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        result.start_error = std::string("fork: ") + std::strerror(errno);
        return result;
    }
    // The new process group is numbered by the child's pid, so kill(-pid) also reaches processes
    // that the program starts in it. The steps run in order, and the first errno stops the chain.
    if (pid == 0) {
        ::setpgid(0, 0);
        // The work directory first, so that stream targets may be relative.
        int failure = ::chdir(cwd_string.c_str()) != 0 ? errno : 0;
        if (failure == 0)
            failure = set_up_stream(0, in[0], targets.stdin_from, O_RDONLY);
        if (failure == 0)
            failure = set_up_stream(1, out[1], targets.stdout_to, O_WRONLY);
        if (failure == 0)
            failure = set_up_stream(2, err[1], targets.stderr_to, O_WRONLY);
        if (failure == 0) {
            ::execve(program.c_str(), argv.data(), envp.data());
            // Reached when execve fails, as it does not return otherwise.
            failure = errno;
        }
        // An int is far below the size up to which pipe writes are atomic, so the parent does not
        // see a part of it. _exit then leaves without running the exit handlers and buffer flushes
        // inherited from the parent.
        [[maybe_unused]] auto written = ::write(report[1], &failure, sizeof failure);
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    ::close(report[1]);

    // The report pipe closes on a successful exec; otherwise it carries errno.
    int failure = 0;
    // The parent has closed its own copy of report[1]; with it open the read would not end after a
    // successful exec. Once the read returns, the child is past setpgid, so a later kill(-pid)
    // finds the group.
    ssize_t got;
    do {
        got = ::read(report[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    // A full int means that the child could not get as far as the program; 0 bytes mean that the
    // exec went through. The failed child is still waited for, so that it does not stay behind as
    // a zombie.
    if (got == static_cast<ssize_t>(sizeof failure)) {
        result.start_error = "cannot run '" + program + "': " + std::strerror(failure);
        ::close(in[1]);
        ::close(out[0]);
        ::close(err[0]);
        ::waitpid(pid, nullptr, 0);
        return result;
    }

    // Feed standard input and drain both outputs together so that no pipe
    // fills up and blocks the child.
    set_nonblocking(in[1]);
    int in_fd = in[1];
    std::size_t written = 0;
    // Closing the pipe at once gives a child that reads its standard input an immediate end of
    // file.
    if (input.empty()) {
        ::close(in_fd);
        in_fd = -1;
    }
    int out_fd = out[0], err_fd = err[0];
    // The steady clock does not jump when the system time is changed, so the limit keeps its
    // length.
    const auto deadline = std::chrono::steady_clock::now() + hang_guard;
    char buffer[65536];
    while (in_fd >= 0 || out_fd >= 0 || err_fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            // The break leads to the closing of the pipes and the waitpid below, so a killed child
            // is collected like any other.
            result.hung = true;
            ::kill(-pid, SIGKILL);
            break;
        }
        // poll ignores negative descriptors, so finished streams can stay in the array and the
        // indexes remain 0 for input, 1 for output and 2 for error.
        pollfd fds[3] = {{in_fd, POLLOUT, 0}, {out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
        // Waits one second at most, which also keeps the value within int; after that the time
        // left is worked out again.
        const int ready = ::poll(fds, 3, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) {
            result.start_error = std::string("poll: ") + std::strerror(errno);
            ::kill(-pid, SIGKILL);
            break;
        }
        // 0 is a timeout, and a negative value can only be EINTR here, as other errors have left
        // the loop. Both go back to the deadline check.
        if (ready <= 0)
            continue;
        // Any event counts, not just POLLOUT. When the child has closed its input, poll reports an
        // error event; the write then fails with EPIPE and the descriptor is closed below.
        if (in_fd >= 0 && fds[0].revents) {
            // A pipe may take just part of the data, and written remembers how far it got. As the
            // descriptor does not block, a full pipe gives a short count or EAGAIN, and the
            // outputs get their turn.
            const ssize_t n = ::write(in_fd, input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            // A child that closes its input early is not an error of the run.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
                ::close(in_fd);
                in_fd = -1;
            }
        }
        for (int i = 1; i < 3; ++i) {
            int& fd = i == 1 ? out_fd : err_fd;
            if (fd < 0 || !fds[i].revents)
                continue;
            // Data still in the pipe after the writer has gone is read first; a read of 0 bytes
            // then marks the end and closes the stream.
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 1 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                ::close(fd);
                fd = -1;
            }
        }
    }
    // After a normal end of the loop the three are -1; after a break some may still be open.
    for (int fd : {in_fd, out_fd, err_fd}) {
        if (fd >= 0)
            ::close(fd);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.exited = true;
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.status = WTERMSIG(status);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Comparison and difference display.

std::vector<std::string_view> split_lines_keeping_breaks(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // The line break stays with its line, so a last line with a break and one without compare
        // as different. "a\nb" gives "a\n" and "b", and an empty text gives no lines.
        const std::size_t stop = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, stop - start));
        start = stop;
    }
    return lines;
}

std::string show_line(std::string_view line) {
    // show_bytes gets the line without its break, so spaces in front of the break count as
    // trailing and appear as \s.
    if (!line.empty() && line.back() == '\n')
        return show_bytes(line.substr(0, line.size() - 1));
    return show_bytes(line) + "  [no final line break]";
}

// Line difference by longest common subsequence, with three lines of context
// around each change. Large texts fall back to a line-by-line pairing.
void print_difference(std::ostream& os, const std::string& label, const std::string& expected,
                      const std::string& actual) {
    std::size_t first = 0;
    // When one text is the beginning of the other, first ends at the shorter length.
    while (first < expected.size() && first < actual.size() && expected[first] == actual[first])
        ++first;
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < first; ++i) {
        if (expected[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    os << label << " differs: expected " << expected.size() << " bytes, got " << actual.size()
       << "; first difference at byte " << first << " (line " << line << ", column " << column
       << ")\n";
    os << "  (- expected, + actual; bytes shown with the escapes of escaped blocks)\n";

    const auto a = split_lines_keeping_breaks(expected);
    const auto b = split_lines_keeping_breaks(actual);
    struct Op {
        char kind;
        std::string_view text;
    };
    std::vector<Op> ops;
    const std::size_t n = a.size(), m = b.size();
    // The table below needs a cell for every pair of lines, so its size is capped; 2000 by 2000
    // lines just fit.
    if (n * m <= 4'000'000) {
        // lcs[i][j] is the length of the longest common subsequence of the lines from i on in a
        // and from j on in b. The extra row and column stay 0 for the side that has run out.
        // Filling from the end lets the walk below go forward.
        std::vector<std::vector<unsigned>> lcs(n + 1, std::vector<unsigned>(m + 1, 0));
        for (std::size_t i = n; i-- > 0;) {
            for (std::size_t j = m; j-- > 0;) {
                lcs[i][j] =
                    a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
            }
        }
        std::size_t i = 0, j = 0;
        // Equal lines advance both sides. Otherwise the walk passes over the line whose loss keeps
        // the longer common rest; a tie takes the expected line first, so a replaced line shows -
        // before +. j == m is tested before the table is read, because there is no column m + 1.
        while (i < n || j < m) {
            if (i < n && j < m && a[i] == b[j]) {
                ops.push_back({' ', a[i++]});
                ++j;
            } else if (j == m || (i < n && lcs[i + 1][j] >= lcs[i][j + 1])) {
                ops.push_back({'-', a[i++]});
            } else {
                ops.push_back({'+', b[j++]});
            }
        }
    } else {
        // Pairs lines by their number, so a single inserted line makes the lines after it differ,
        // unless neighbours happen to be equal.
        for (std::size_t i = 0; i < std::max(n, m); ++i) {
            if (i < n && i < m && a[i] == b[i]) {
                ops.push_back({' ', a[i]});
                continue;
            }
            if (i < n)
                ops.push_back({'-', a[i]});
            if (i < m)
                ops.push_back({'+', b[i]});
        }
    }
    constexpr std::size_t context = 3;
    std::vector<bool> shown(ops.size(), false);
    for (std::size_t k = 0; k < ops.size(); ++k) {
        if (ops[k].kind == ' ')
            continue;
        // The type is unsigned, so k - context would wrap around for a change near the start. A
        // change at k = 5 shows the entries 2 to 8.
        const std::size_t from = k >= context ? k - context : 0;
        for (std::size_t x = from; x < std::min(ops.size(), k + context + 1); ++x)
            shown[x] = true;
    }
    std::size_t skipped = 0;
    for (std::size_t k = 0; k < ops.size(); ++k) {
        // A change marks itself as shown, so what is skipped here are equal lines, and the message
        // may call them that.
        if (!shown[k]) {
            ++skipped;
            continue;
        }
        if (skipped)
            os << "  ... " << skipped << " equal lines\n";
        skipped = 0;
        os << ops[k].kind << ' ' << show_line(ops[k].text) << '\n';
    }
    if (skipped)
        os << "  ... " << skipped << " equal lines\n";
}

// What the comparison knows about a path. The defaulted operator compares kind and bytes;
// directories and special files carry empty bytes, so their kind alone decides. Permissions and
// hard link counts are not recorded.
struct TreeEntry {
    enum Kind { Directory, File, Symlink, Other } kind;
    std::string bytes; // file content or link target

    bool operator==(const TreeEntry&) const = default;
};

std::string describe(const TreeEntry& e) {
    switch (e.kind) {
    case TreeEntry::Directory:
        return "a directory";
    case TreeEntry::File:
        return "a file";
    case TreeEntry::Symlink:
        return "a symbolic link to '" + show_bytes(e.bytes) + "'";
    case TreeEntry::Other:
        return "a special file";
    }
    return "";
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    // For an empty file this sets the fail bit of s; nothing looks at that bit, and str() gives
    // the empty string.
    s << in.rdbuf();
    return s.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
    // Lets a case name a file in a directory without a mkdir for it; run_case adds the same
    // parents to the expected tree.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// Every entry below root, keyed by its relative path; links are not followed.
std::map<std::string, TreeEntry> read_tree(const fs::path& root) {
    std::map<std::string, TreeEntry> tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        // Looks at the link itself. With status() a link to a directory would be recorded as a
        // directory, and a dangling link as a special file.
        const auto status = it->symlink_status();
        const std::string relative = it->path().lexically_relative(root).generic_string();
        if (fs::is_directory(status)) {
            tree[relative] = {TreeEntry::Directory, ""};
        } else if (fs::is_symlink(status)) {
            tree[relative] = {TreeEntry::Symlink, fs::read_symlink(it->path()).string()};
        } else if (fs::is_regular_file(status)) {
            tree[relative] = {TreeEntry::File, read_file(it->path())};
        } else {
            tree[relative] = {TreeEntry::Other, ""};
        }
    }
    return tree;
}

bool inside_repository(const fs::path& dir) {
    std::error_code ec;
    // Links are resolved first, so the parents climbed are the real ones. The loop ends at the
    // root, whose parent_path is itself. A failed lookup goes into ec and counts as not found.
    for (fs::path p = fs::weakly_canonical(dir, ec);; p = p.parent_path()) {
        if (fs::exists(p / ".git", ec) || fs::exists(p / ".jj", ec))
            return true;
        if (p == p.parent_path())
            return false;
    }
}

// Mismatches and broken are kept apart because a self-test can ask for mismatches, while a broken
// case fails there too.
struct Outcome {
    std::set<std::string> mismatches;
    std::string report;
    bool broken = false; // the case could not be run at all
};

struct RunnerOptions {
    std::string program;
    bool self_test = false;
    bool keep = false;
};

// Starts from an empty map instead of the runner's own variables, so settings of the calling shell
// do not leak into a case. The entries of the case go in last and can therefore replace or remove
// the earlier ones, PATH and HOME included.
std::map<std::string, std::string> build_environment(const Case& c, const RunnerOptions& options,
                                                     const fs::path& work, const fs::path& home,
                                                     const fs::path& config) {
    std::map<std::string, std::string> env;
    const char* path = std::getenv("PATH");
    // The program's own directory comes first, so that commands it starts
    // (a Git filter, for one) find the binary under test; only the case's
    // own directories (fake outside formatters) come before it.
    std::string search;
    // For path-first bin the search order is work/bin, the program's directory, then the runner's
    // PATH. Several directories keep the order in which the case gives them.
    for (const auto& dir : c.path_first)
        search += (work / dir).string() + ":";
    env["PATH"] = search + fs::path(options.program).parent_path().string() + ":" +
                  (path ? path : "/usr/bin:/bin");
    env["HOME"] = home.string();
    env["XDG_CONFIG_HOME"] = config.string();
    // Sanitizer settings pass through; they change reports, not behaviour.
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const std::size_t eq = entry.find('=');
        if (eq != std::string_view::npos && entry.substr(0, eq).ends_with("SAN_OPTIONS")) {
            env[std::string(entry.substr(0, eq))] = std::string(entry.substr(eq + 1));
        }
    }
    for (const auto& [name, value] : c.env) {
        if (value) {
            env[name] = *value;
        } else {
            env.erase(name);
        }
    }
    return env;
}

// The arguments of a `format --check` run over what a passing format case
// left behind, so that every such case also shows its output is stable. A
// case that writes files is checked with its own arguments; a case that
// formats standard input has its standard output written to the
// --stdin-file-path path first (returned as stdin_path), since --check reads
// files only. Nothing for other commands, for --check and --diff runs, for
// cases that end in an error or leave nothing formatted behind, and for
// cases marked skip-stability.
struct StabilityCheck {
    std::vector<std::string> args;
    std::optional<std::string> stdin_path;
};

// Takes the stdin path option out and carries the remaining arguments over: format
// --stdin-file-path a.x becomes format --check a.x, with stdin_path set to a.x.
std::optional<StabilityCheck> stability_check_of(const Case& c) {
    if (c.skip_stability || c.args.empty() || c.args[0] != "format" || c.expected_status != 0) {
        return std::nullopt;
    }
    StabilityCheck check{{"format", "--check"}, std::nullopt};
    for (std::size_t i = 1; i < c.args.size(); ++i) {
        const std::string& arg = c.args[i];
        if (arg == "--check" || arg == "--diff" || arg.starts_with("--check=") ||
            arg.starts_with("--diff=")) {
            return std::nullopt;
        }
        if (arg == "--stdin-file-path" && i + 1 < c.args.size()) {
            // The increment also skips the value, so that it is not passed on a second time as a
            // plain argument.
            check.stdin_path = c.args[++i];
        } else if (arg.starts_with("--stdin-file-path=")) {
            check.stdin_path = arg.substr(std::string_view("--stdin-file-path=").size());
        } else {
            check.args.push_back(arg);
        }
    }
    if (check.stdin_path) {
        // Only a path inside the work directory can take the output.
        try {
            check_relative_path(*check.stdin_path);
        } catch (const CaseFileError&) {
            return std::nullopt;
        }
        // With standard output redirected the runner has captured nothing that it could write to
        // the path.
        if (c.stdout_to) {
            return std::nullopt;
        }
        check.args.push_back(*check.stdin_path);
        return check;
    }
    // Without a stdin path the output lies in the files, so a case without a file-after block has
    // nothing to check.
    return c.files_after.empty() ? std::nullopt : std::optional<StabilityCheck>(check);
}

// Runs the stability check of a case whose run matched, in its work
// directory and environment: `format --check` must end with status 0.
void check_stability(const Case& c, const RunnerOptions& options, const RunResult& run,
                     const std::map<std::string, std::string>& env, const fs::path& work,
                     Outcome& outcome, std::ostream& report) {
    const auto check = stability_check_of(c);
    if (!check) {
        return;
    }
    if (check->stdin_path) {
        // run_case comes here after a run without mismatches, so run.out equals the expected
        // output and the check covers the very text that the case states.
        write_file(work / *check->stdin_path, run.out);
    }
    // Same environment and directory as the first run, but with empty standard input and none of
    // the case's stream targets.
    const RunResult again = run_program(options.program, check->args, env, work, "", {});
    if (!again.start_error.empty()) {
        // run_case catches this and marks the case broken, which keeps it apart from output that
        // is not stable.
        throw std::runtime_error(again.start_error);
    }
    if (again.exited && again.status == 0) {
        return;
    }
    outcome.mismatches.insert("stable");
    std::string command = "tovrin";
    for (const auto& arg : check->args) {
        command += " \"" + show_bytes(arg) + "\"";
    }
    report << "not stable: " << command << " over the case's output ended with "
           << (again.exited ? "status " : "signal ") << again.status << "\n"
           << "stdout:\n"
           << again.out << "stderr:\n"
           << again.err;
}

// Puts work, home and config side by side below one root, runs the program in work and collects
// mismatches without stopping at the first, so one report shows them together. An exception marks
// the case broken; the removal of the directory at the end is reached either way.
Outcome run_case(const Case& c, const RunnerOptions& options) {
    Outcome outcome;
    std::ostringstream report;

    std::string pattern = (fs::temp_directory_path() / "tovrin-e2e-XXXXXX").string();
    // mkdtemp replaces the X characters in pattern itself, so the string has to be writable and
    // holds the real directory name afterwards.
    if (!::mkdtemp(pattern.data())) {
        outcome.broken = true;
        outcome.report =
            std::string("cannot make a temporary directory: ") + std::strerror(errno) + "\n";
        return outcome;
    }
    const fs::path root = pattern;
    const fs::path work = root / "work", home = root / "home", config = root / "config";
    try {
        // Tested before the case's files are written; the throw ends in the catch below, after
        // which the new directory is still cleaned up.
        if (inside_repository(root)) {
            throw std::runtime_error(
                "the temporary directory " + root.string() +
                " lies inside a Git or Jujutsu repository; point TMPDIR elsewhere");
        }
        fs::create_directories(work);
        fs::create_directories(home);
        fs::create_directories(config);
        // The order of the steps matters: a hard link needs its file in place, and chmod needs the
        // path to exist.
        for (const auto& d : c.dirs_before)
            fs::create_directories(work / d);
        for (const auto& [path, bytes] : c.files_before)
            write_file(work / path, bytes);
        for (const auto& [link, target] : c.symlinks_before) {
            fs::create_directories((work / link).parent_path());
            fs::create_symlink(target, work / link);
        }
        for (const auto& [name, file] : c.hardlinks_before) {
            fs::create_directories((work / name).parent_path());
            fs::create_hard_link(work / file, work / name);
        }
        for (const auto& file : c.executables) {
            if (::chmod((work / file).c_str(), 0755) != 0)
                throw std::runtime_error("cannot make " + file +
                                         " executable: " + std::strerror(errno));
        }
        for (const auto& fifo : c.fifos_before) {
            fs::create_directories((work / fifo).parent_path());
            if (::mkfifo((work / fifo).c_str(), 0644) != 0)
                throw std::runtime_error("cannot make the FIFO " + fifo + ": " +
                                         std::strerror(errno));
        }

        const auto env = build_environment(c, options, work, home, config);
        const RunResult run = run_program(options.program, c.args, env, work, c.stdin_bytes,
                                          StreamTargets{c.stdin_from, c.stdout_to, c.stderr_to});
        if (!run.start_error.empty())
            throw std::runtime_error(run.start_error);
        if (run.hung) {
            // The comparisons go on after a hang, so the report also shows what the program had
            // written until then.
            outcome.broken = true;
            report << "the program did not finish within " << hang_guard.count()
                   << " seconds and was killed\n";
        }

        if (!run.exited) {
            outcome.mismatches.insert("status");
            report << "status differs: expected " << c.expected_status
                   << ", the program was killed by signal " << run.status << " ("
                   << ::strsignal(run.status) << ")\n";
        } else if (run.status != c.expected_status) {
            outcome.mismatches.insert("status");
            report << "status differs: expected " << c.expected_status << ", got " << run.status
                   << "\n";
        }
        // For a redirected stream both sides are empty: check_streams has refused a block for it,
        // and nothing reaches the pipe.
        if (run.out != c.expected_stdout) {
            outcome.mismatches.insert("stdout");
            print_difference(report, "stdout", c.expected_stdout, run.out);
        }
        if (run.err != c.expected_stderr) {
            outcome.mismatches.insert("stderr");
            print_difference(report, "stderr", c.expected_stderr, run.err);
        }

        // Expected afterwards: what was there before, with the declared
        // changes; directories holding an expected entry are expected too.
        std::map<std::string, TreeEntry> expected;
        // For a/b/c the loop enters a and a/b as directories, and then the path itself gets its
        // entry. A later call for the same path replaces the earlier entry.
        const auto expect = [&](const std::string& path, TreeEntry entry) {
            for (std::size_t slash = path.find('/'); slash != std::string::npos;
                 slash = path.find('/', slash + 1)) {
                expected[path.substr(0, slash)] = {TreeEntry::Directory, ""};
            }
            expected[path] = std::move(entry);
        };
        for (const auto& d : c.dirs_before)
            expect(d, {TreeEntry::Directory, ""});
        for (const auto& [path, bytes] : c.files_before)
            expect(path, {TreeEntry::File, bytes});
        for (const auto& [link, target] : c.symlinks_before)
            expect(link, {TreeEntry::Symlink, target});
        for (const auto& fifo : c.fifos_before)
            expect(fifo, {TreeEntry::Other, ""});
        for (const auto& [name, file] : c.hardlinks_before) {
            // A hard link is expected to hold the bytes that its file had before the run. If they
            // change, a file-after block for the new name replaces this entry.
            const auto linked = std::find_if(c.files_before.begin(), c.files_before.end(),
                                             [&](const auto& f) { return f.first == file; });
            if (linked == c.files_before.end())
                throw std::runtime_error("'hardlink' names " + file + ", not a file of the case");
            expect(name, {TreeEntry::File, linked->second});
        }
        for (const auto& path : c.gone_after) {
            // The added slash keeps the match to whole names: gone for a removes a and a/b but not
            // ab. The directories above a gone path stay expected.
            std::erase_if(expected, [&](const auto& e) {
                return e.first == path || e.first.starts_with(path + "/");
            });
        }
        // Comes after the removal, so a file-after below a gone directory puts the file and that
        // directory back into the expected tree.
        for (const auto& [path, bytes] : c.files_after)
            expect(path, {TreeEntry::File, bytes});
        const auto actual = read_tree(work);
        // The union of both sides, so that missing and unexpected paths are both visited, in one
        // sorted order.
        std::set<std::string> paths;
        for (const auto& [p, e] : expected)
            paths.insert(p);
        for (const auto& [p, e] : actual)
            paths.insert(p);
        for (const auto& p : paths) {
            const auto want = expected.find(p);
            const auto have = actual.find(p);
            if (want != expected.end() && have != actual.end() && want->second == have->second)
                continue;
            outcome.mismatches.insert("files");
            const std::string shown = show_bytes(p);
            if (have == actual.end()) {
                report << "path " << shown << ": expected " << describe(want->second)
                       << ", but it is missing\n";
            } else if (want == expected.end()) {
                report << "path " << shown << ": expected nothing there, but found "
                       << describe(have->second)
                       << (c.gone_after.count(p) ? " (it should be gone)" : "") << "\n";
            } else if (want->second.kind == TreeEntry::File &&
                       have->second.kind == TreeEntry::File) {
                print_difference(report, "path " + shown, want->second.bytes, have->second.bytes);
            } else {
                report << "path " << shown << ": expected " << describe(want->second) << ", found "
                       << describe(have->second) << "\n";
            }
        }
        // A case has no directive for files in these two directories, so any entry is a mismatch;
        // a self-test can expect the kind home but not a certain path.
        for (const auto& dir : {home, config}) {
            for (const auto& [p, e] : read_tree(dir)) {
                outcome.mismatches.insert("home");
                report << "the program left " << describe(e) << " at " << show_bytes(p) << " in "
                       << dir.filename().string() << ", which must stay empty\n";
            }
        }
        // The check changes the work directory, so it runs after the files
        // were compared; only a run that matched says what the output is.
        if (!options.self_test && !outcome.broken && outcome.mismatches.empty()) {
            check_stability(c, options, run, env, work, outcome, report);
        }
    } catch (const std::exception& e) {
        // Text already in report stays, so differences found before the exception are shown
        // together with its message.
        outcome.broken = true;
        report << "cannot run the case: " << e.what() << "\n";
    }

    // Decides just whether the directory may be kept; run_file judges the outcome again by the
    // same conditions.
    const bool passed = options.self_test && c.expected_mismatches
                            ? !outcome.broken && outcome.mismatches == *c.expected_mismatches
                            : !outcome.broken && outcome.mismatches.empty();
    if (!passed && options.keep) {
        report << "temporary directory kept: " << root.string() << "\n";
    } else {
        std::error_code ec;
        // The form with an error_code does not throw, so a failed clean-up leaves the result of
        // the case as it is.
        fs::remove_all(root, ec);
    }
    outcome.report = report.str();
    return outcome;
}

std::string join(const std::set<std::string>& words) {
    std::string out;
    for (const auto& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out.empty() ? "none" : out;
}

// Shortens the program name under the same condition as run_program does for argv[0]. The
// arguments go through show_bytes, so control characters in them are visible.
std::string show_command(const Case& c, const RunnerOptions& options) {
    std::string out = fs::path(options.program).filename() == "tovrin" ? "tovrin" : options.program;
    for (const auto& a : c.args)
        out += " \"" + show_bytes(a) + "\"";
    return out;
}

// Returns 2 when the file cannot be read or parsed, 1 when a case failed and 0 otherwise. Parsing
// comes first, so an error anywhere in the file keeps its cases from running.
int run_file(const fs::path& file, const RunnerOptions& options) {
    std::vector<Case> cases;
    try {
        // The file name without its extension becomes the name of the case in a file that has no
        // %%% case.
        cases = CaseFileParser(read_file(file), file.stem().string()).parse();
    } catch (const std::exception& e) {
        std::cout << file.string() << ": " << e.what() << "\n";
        return 2;
    }
    int failed = 0;
    for (const auto& c : cases) {
        const std::string where = file.string() + ":" + std::to_string(c.line);
        // Fails without a run; otherwise a case could declare its own mismatches as expected in a
        // normal run.
        if (c.expected_mismatches && !options.self_test) {
            std::cout << "FAIL " << c.name << " (" << where
                      << "): 'expect-mismatch' is only for runner self-tests\n";
            ++failed;
            continue;
        }
        const Outcome outcome = run_case(c, options);
        if (options.self_test && c.expected_mismatches) {
            const bool ok = !outcome.broken && outcome.mismatches == *c.expected_mismatches;
            std::cout << (ok ? "PASS " : "FAIL ") << c.name << " (" << where
                      << "): mismatches expected: " << join(*c.expected_mismatches)
                      << "; found: " << join(outcome.mismatches) << "\n";
            // Printed for a pass too, so that the difference display of the runner can be read in
            // a self-test.
            std::cout << outcome.report;
            if (!ok)
                ++failed;
            continue;
        }
        if (!outcome.broken && outcome.mismatches.empty()) {
            std::cout << "PASS " << c.name << "\n";
            continue;
        }
        ++failed;
        std::cout << "FAIL " << c.name << " (" << where
                  << ")\n  command: " << show_command(c, options) << "\n"
                  << outcome.report;
    }
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    // A program that stops reading its input must not end the runner.
    ::signal(SIGPIPE, SIG_IGN);
    RunnerOptions options;
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        // As the last argument, without a value, --program falls through to the unknown option
        // message.
        if (arg == "--program" && i + 1 < argc) {
            options.program = argv[++i];
        } else if (arg == "--self-test") {
            options.self_test = true;
        } else if (arg.starts_with("--")) {
            std::cerr << "unknown option " << arg << "\n";
            return 2;
        } else {
            files.emplace_back(arg);
        }
    }
    if (options.program.empty() || files.empty()) {
        std::cerr << "usage: e2e_runner --program PATH [--self-test] CASE_FILE...\n";
        return 2;
    }
    // The child changes its directory before execve, so a relative path would be looked up in the
    // work directory. build_environment also takes the program's directory for PATH from it.
    options.program = fs::absolute(options.program).string();
    const char* keep = std::getenv("TOVRIN_E2E_KEEP");
    // Unset, empty and 0 all leave the directories of failing cases to be removed.
    options.keep = keep && *keep && std::string_view(keep) != "0";
    int status = 0;
    // Goes on after a file that failed. The highest result wins, so 2 for a bad case file is not
    // hidden by 1 for a failed case.
    for (const auto& file : files)
        status = std::max(status, run_file(file, options));
    return status;
}
