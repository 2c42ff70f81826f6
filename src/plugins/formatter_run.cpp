// One outside-formatter run: builds the command line with its made-up file
// name, feeds the chunk (or a one-cell notebook holding it) to the program,
// and sorts every way the run can end into formatted text, an unchanged chunk
// (with a note for optional formatters that are missing or fail) or an error
// that fails the document. The checks are made in a fixed order, so that a
// run that fails in several ways is always reported the same way.
#include "plugins/formatter_run.h"

#include "core/unicode.h"
#include "platform/child_process.h"
#include "platform/files.h"
#include "platform/program_lookup.h"

#include <cerrno>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tovrin {

namespace {

FormatterRun formatted(std::string text) {
    FormatterRun run;
    run.kind = FormatterRunKind::Formatted;
    run.text = std::move(text);
    return run;
}

FormatterRun unchanged() {
    return FormatterRun{};
}

FormatterRun failed(Diagnostic error) {
    FormatterRun run;
    run.kind = FormatterRunKind::Failed;
    run.error = std::move(error);
    return run;
}

FormatterRun failed(std::string_view message) {
    return failed(diagnostic_from_message(message));
}

// Notes point at the document and the chunk; a chunk "at line 0" (a caller
// that counts from zero for a chunk on the first line) is reported at line 1.
void record_note(const FormatterRegistry& registry, std::uint64_t line, std::string message) {
    Diagnostic note;
    note.message = std::move(message);
    note.path = registry.document_path;
    note.line = line == 0 ? 1 : line;
    note.column = 1;
    note.severity = Severity::Note;
    record_formatter_note(registry, std::move(note));
}

std::string in_grave_accents(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '`';
    out += text;
    out += '`';
    return out;
}

// Standard error as it is shown: invalid UTF-8 replaced, White_Space trimmed.
std::string trimmed_error_text(std::string_view bytes) {
    const std::string text = lossy_utf8(bytes);
    return std::string(trim_unicode_white_space(text));
}

std::string exit_description(const ChildExit& exit) {
    if (exit.has_code) {
        return "exit status " + std::to_string(exit.code);
    }
    return "signal " + std::to_string(exit.signal);
}

// A number of the position search: a run of ASCII digits starting at `at`,
// above zero and fitting 64 bits. Sets `end` past the digits.
std::optional<std::uint64_t> position_number(std::string_view detail, std::size_t at,
                                             std::size_t& end) {
    std::uint64_t value = 0;
    std::size_t index = at;
    while (index < detail.size() && detail[index] >= '0' && detail[index] <= '9') {
        const std::uint64_t digit = static_cast<std::uint64_t>(detail[index] - '0');
        if (value > (UINT64_MAX - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
        ++index;
    }
    if (index == at || value == 0) {
        return std::nullopt;
    }
    end = index;
    return value;
}

// "L:C" starting at `at`; `end` is set past C.
std::optional<FormatterPosition> position_pair(std::string_view detail, std::size_t at,
                                               std::size_t& end) {
    std::size_t after_line = 0;
    const std::optional<std::uint64_t> line = position_number(detail, at, after_line);
    if (!line || after_line >= detail.size() || detail[after_line] != ':') {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> column = position_number(detail, after_line + 1, end);
    if (!column) {
        return std::nullopt;
    }
    return FormatterPosition{*line, *column};
}

// The JSON reader's message without its "[json.exception...] " tag.
std::string json_error_text(const nlohmann::json::exception& error) {
    std::string_view text = error.what();
    if (!text.empty() && text.front() == '[') {
        if (const std::size_t close = text.find("] "); close != std::string_view::npos) {
            text.remove_prefix(close + 2);
        }
    }
    return std::string(text);
}

Expected<std::string, Diagnostic> decode_notebook(std::string_view output) {
    // The reader skips a leading byte order mark, but JSON has none: a
    // formatter that writes one is not speaking the exchange.
    if (output.starts_with("\xEF\xBB\xBF")) {
        return unexpected(diagnostic_from_message(
            "embedded formatter emitted invalid notebook JSON: unexpected byte order mark at "
            "index 0"));
    }
    nlohmann::json answer;
    try {
        // The reader accepts exactly space, tab, line feed and carriage
        // return around the value and refuses anything else after it.
        answer = nlohmann::json::parse(output.begin(), output.end());
    } catch (const nlohmann::json::exception& error) {
        return unexpected(diagnostic_from_message(
            "embedded formatter emitted invalid notebook JSON: " + json_error_text(error)));
    }
    if (!answer.is_object()) {
        return unexpected(
            diagnostic_from_message("embedded formatter notebook output must contain cells"));
    }
    const auto cells = answer.find("cells");
    if (cells == answer.end() || !cells->is_array()) {
        return unexpected(
            diagnostic_from_message("embedded formatter notebook output must contain cells"));
    }
    if (cells->size() != 1) {
        return unexpected(diagnostic_from_message(
            "embedded formatter notebook output must contain exactly one cell"));
    }
    const nlohmann::json& cell = cells->front();
    if (!cell.is_object() || !cell.contains("source")) {
        return unexpected(
            diagnostic_from_message("embedded formatter notebook output cell must contain source"));
    }
    const nlohmann::json& source = cell.at("source");
    if (source.is_string()) {
        return source.get<std::string>();
    }
    if (!source.is_array()) {
        return unexpected(diagnostic_from_message(
            "embedded formatter notebook output source must be a string or string array"));
    }
    std::string text;
    for (const nlohmann::json& line : source) {
        if (!line.is_string()) {
            return unexpected(diagnostic_from_message(
                "embedded formatter notebook output source lines must be strings"));
        }
        text += line.get_ref<const std::string&>();
    }
    return text;
}

} // namespace

std::string formatter_file_name(const FormatterRegistry& registry, std::uint64_t line,
                                const FormatterCommand& formatter) {
    std::string name = registry.document_path ? lossy_utf8(registry.document_path->native())
                                              : std::string("tovrin");
    name += ".embedded.";
    name += std::to_string(line);
    name += formatter.path_suffix;
    return name;
}

std::optional<FormatterPosition> find_formatter_position(std::string_view detail) {
    std::size_t end = 0;
    // "(L:C)" anywhere wins over an earlier ":L:C": tools that use the
    // parenthesised form put their own position there, while colons also
    // appear in paths and times.
    for (std::size_t at = 0; at < detail.size(); ++at) {
        if (detail[at] != '(') {
            continue;
        }
        const std::optional<FormatterPosition> found = position_pair(detail, at + 1, end);
        if (found && end < detail.size() && detail[end] == ')') {
            return found;
        }
    }
    // position_pair takes the column's digits as far as they go, so they
    // always end at a non-digit or at the end of the detail.
    for (std::size_t at = 0; at < detail.size(); ++at) {
        if (detail[at] != ':') {
            continue;
        }
        if (const std::optional<FormatterPosition> found = position_pair(detail, at + 1, end)) {
            return found;
        }
    }
    return std::nullopt;
}

std::string notebook_request(std::string_view text) {
    // The library's object is a sorted map and dump() writes compactly with
    // lower-case \u00xx escapes and non-ASCII as raw UTF-8: exactly the
    // request's form.
    nlohmann::json cell = nlohmann::json::object();
    cell["cell_type"] = "code";
    cell["metadata"] = nlohmann::json::object();
    cell["outputs"] = nlohmann::json::array();
    cell["source"] = std::string(text);
    nlohmann::json request = nlohmann::json::object();
    request["cells"] = nlohmann::json::array({std::move(cell)});
    request["metadata"] = nlohmann::json::object();
    request["nbformat"] = 4;
    request["nbformat_minor"] = 5;
    return request.dump();
}

Diagnostic stdin_write_error(std::string_view error_text) {
    return diagnostic_from_message("failed to write embedded formatter stdin: " +
                                   std::string(error_text));
}

Diagnostic invalid_utf8_output_error(const Utf8Error& error) {
    return diagnostic_from_message("embedded formatter emitted invalid UTF-8: " +
                                   describe_utf8_error(error));
}

Expected<std::string, Diagnostic> decode_formatter_output(bool notebook, std::string_view output) {
    if (!notebook) {
        return std::string(output);
    }
    return decode_notebook(output);
}

bool formatter_starts_process(const FormatterEntry& entry) {
    const std::vector<std::string>& command = entry.formatter.command;
    return !command.empty() && !program_is_absent(command.front());
}

FormatterRun run_formatter_process(const FormatterRegistry& registry, std::string_view name,
                                   const FormatterEntry& entry, std::string_view text,
                                   std::uint64_t line) {
    const FormatterCommand& formatter = entry.formatter;
    const std::string shown_name =
        formatter.command.empty() ? std::string(name) : formatter.command.front();
    const auto note_missing = [&] {
        record_note(registry, line,
                    "missing optional embedded formatter " + in_grave_accents(shown_name) +
                        "; preserved source");
    };
    const auto not_found = [&](const std::string& reason) {
        if (entry.optional) {
            note_missing();
            return unchanged();
        }
        return failed("failed to run embedded formatter: " + reason);
    };
    if (formatter.command.empty()) {
        if (entry.optional) {
            note_missing();
        }
        return unchanged();
    }

    const std::string& program = formatter.command.front();
    // A formatter that is not installed is answered before anything is built
    // for it, the notebook included: the answer the start would give.
    if (program_is_absent(program)) {
        // The system's text is only shown for a formatter that must run.
        return not_found(entry.optional ? std::string() : system_error_text(ENOENT));
    }

    const std::string file_name = formatter_file_name(registry, line, formatter);
    std::vector<std::string> arguments;
    arguments.reserve(formatter.command.size() - 1);
    for (std::size_t index = 1; index < formatter.command.size(); ++index) {
        const std::string& item = formatter.command[index];
        arguments.push_back(item == "{path}" ? file_name : item);
    }

    std::string input;
    if (formatter.notebook) {
        try {
            input = notebook_request(text);
        } catch (const nlohmann::json::type_error& error) {
            // A JSON string can only carry Unicode text.
            return failed("failed to encode embedded formatter notebook: " +
                          json_error_text(error));
        }
    } else {
        input.assign(text);
    }

    auto run = run_child_process(program, arguments, std::move(input));
    if (!run) {
        const ChildFailure& failure = run.error();
        switch (failure.kind) {
        case ChildFailureKind::NotFound:
            return not_found(failure.reason);
        case ChildFailureKind::StartFailed:
            return failed("failed to run embedded formatter: " + failure.reason);
        case ChildFailureKind::ReadFailed:
            return failed("failed to read embedded formatter output: " + failure.reason);
        case ChildFailureKind::WriterAbnormal:
            return failed("embedded formatter stdin writer panicked");
        }
        internal_error("unknown child failure kind");
    }
    const ChildResult& result = *run;

    if (!result.exit.success()) {
        const std::string error_text = trimmed_error_text(result.standard_error);
        const std::string command_description =
            "command " + in_grave_accents(formatter_command_text(program, arguments)) +
            " exited with " + exit_description(result.exit) + " for " + file_name;
        if (entry.optional) {
            const std::string_view detail = error_text.empty() ? command_description : error_text;
            if (const std::optional<FormatterPosition> position = find_formatter_position(detail)) {
                record_note(registry, line,
                            "embedded formatter " + in_grave_accents(shown_name) +
                                " failed at formatter input " + std::to_string(position->line) +
                                ":" + std::to_string(position->column) + "; left chunk unchanged");
            } else {
                record_note(registry, line,
                            "embedded formatter " + in_grave_accents(shown_name) +
                                " failed; left chunk unchanged");
            }
            return unchanged();
        }
        if (!error_text.empty()) {
            return failed(error_text);
        }
        return failed("embedded formatter failed: " + command_description);
    }

    if (result.stdin_error) {
        return failed(stdin_write_error(*result.stdin_error));
    }
    if (!result.standard_error.empty()) {
        const std::string error_text = trimmed_error_text(result.standard_error);
        if (error_text.empty()) {
            return failed("embedded formatter wrote to stderr");
        }
        return failed("embedded formatter wrote to stderr: " + error_text);
    }
    if (const std::optional<Utf8Error> fault = validate_utf8(result.standard_output)) {
        return failed(invalid_utf8_output_error(*fault));
    }
    auto decoded = decode_formatter_output(formatter.notebook, result.standard_output);
    if (!decoded) {
        return failed(std::move(decoded.error()));
    }
    return formatted(std::move(*decoded));
}

} // namespace tovrin
