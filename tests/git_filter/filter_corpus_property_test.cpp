// The filter over real Markdown files: what clean stores must survive a
// smudge and a clean unchanged (or a repository that adopts the filter
// could never be checked out and committed again without spurious
// changes), and the working-tree form that smudge writes must render as the
// stored form does (the renderer comparison of the corpus tools, when node
// and md-same.mjs are here). How the smudged form renders against the
// original file is printed as figures: there the formatter's own changes
// (code blocks whose YAML or Markdown it formats) count too, which are not
// the filter's. The corpus lives outside the repository; without it
// the test is skipped. Every tenth file by default; TOVRIN_CORPUS_STRIDE=1
// runs them all.

#include "git_filter/round_trip.h"
#include "platform/child_process.h"
#include "support/corpus_files.h"
#include "support/scratch_directory.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovrin {
namespace git_filter_filter_corpus_property_test {
namespace {

namespace fs = std::filesystem;

// Files on which the formatter itself is not yet stable between sentence
// and column wrapping. They are the formatter's faults, reported and counted
// here rather than failing; any other file failing is a new fault, and a
// listed file that passes must leave the list, so that it catches its own
// regression. None is known now.
const std::set<std::string> kKnownUnstable = {};

// Files whose Markdown or YAML code blocks the formatter reflows at the
// column, so that the smudged form renders other code than the stored form.
const std::set<std::string> kKnownRenderingChanges = {
    "deb-nodejs__contributing__feature-request-management.md",
    "deb-nodejs__contributing__releases.md",
    "npm-markdownlint__README.md",
    "npm-markdownlint__doc__Rules.md",
    "npm-markdownlint__doc__md013.md",
    "npm-markdownlint__doc__md028.md",
    "npm-markdownlint__doc__md034.md",
    "npm-mdast-util-gfm__readme.md",
    "npm-micromark-extension-directive__readme.md",
    "npm-micromark-extension-gfm-footnote__readme.md",
    "npm-micromark-extension-math__readme.md",
    "npm-remark__readme.md",
};

std::size_t corpus_stride() {
    const char* configured = std::getenv("TOVRIN_CORPUS_STRIDE");
    const long value = configured ? std::strtol(configured, nullptr, 10) : 10;
    return value > 0 ? static_cast<std::size_t>(value) : 10;
}

constexpr WrapMode kSentence{WrapKind::Sentence, 0};
constexpr WrapMode kColumn72{WrapKind::Column, 72};

TEST(GitFilterCorpus, CleanSmudgeCleanIsStableAndSmudgeRendersAsStored) {
    const auto files = testing::markdown_corpus_files();
    if (files.empty()) {
        GTEST_SKIP() << "no Markdown corpus (set TOVRIN_CORPUS or build one at /tmp/tovrin-corpus)";
    }
    // No tovrin.toml of the build tree or above may take part.
    testing::ScratchDirectory scratch;
    testing::CurrentDirectoryGuard cwd(scratch.root());
    const fs::path originals = scratch.make_directory("original");
    const fs::path clean_tree = scratch.make_directory("clean");
    const fs::path smudged_tree = scratch.make_directory("smudged");

    std::size_t checked = 0;
    std::size_t refused = 0;
    std::size_t known_unstable = 0;
    std::vector<std::string> unstable;
    const std::size_t stride = corpus_stride();
    for (std::size_t i = 0; i < files.size(); i += stride) {
        const fs::path name = files[i].filename();
        const std::string original = testing::read_corpus_file(files[i]);
        auto clean = format_filter_text(name, original, kSentence);
        if (!clean) {
            ++refused; // a file the formatter refuses is the formatter's concern
            continue;
        }
        auto smudged = format_filter_text(name, *clean, kColumn72);
        ASSERT_TRUE(smudged) << files[i] << ": the clean form is refused: " << smudged.error();
        auto clean_again = format_filter_text(name, *smudged, kSentence);
        ASSERT_TRUE(clean_again) << files[i]
                                 << ": the smudged form is refused: " << clean_again.error();
        ++checked;
        const bool known = kKnownUnstable.count(name.string()) > 0;
        if (*clean_again != *clean) {
            if (known) {
                ++known_unstable;
            } else {
                unstable.push_back(files[i].string());
            }
        } else if (known) {
            ADD_FAILURE() << files[i]
                          << ": now stable through smudge and clean; remove it from "
                             "the known list";
        }
        scratch.write(fs::path("original") / name, original);
        scratch.write(fs::path("clean") / name, *clean);
        scratch.write(fs::path("smudged") / name, *smudged);
    }
    std::cout << "[ corpus ] " << checked << " files checked, " << refused
              << " refused by the formatter, " << known_unstable << " known and " << unstable.size()
              << " new not stable through smudge and clean\n";
    for (const std::string& file : unstable) {
        ADD_FAILURE() << file << ": clean(smudge(clean(file))) != clean(file)";
    }

    const std::string node = TOVRIN_NODE_PROGRAM;
    const std::string md_same = TOVRIN_MD_SAME_SCRIPT;
    if (node.empty() || md_same.empty()) {
        // Skipped, not passed: only half of the test ran.
        GTEST_SKIP() << "stability checked, rendering not compared: "
                     << (node.empty() ? "node is not installed"
                                      : "md-same.mjs of the corpus tools was not found")
                     << " when the build was configured";
    }
    const auto compare = [&](const fs::path& first, const fs::path& second) {
        auto compared = run_child_process(
            node, {md_same, "--loose-pre", "--quiet", first.string(), second.string()}, {});
        EXPECT_TRUE(compared) << compared.error().reason;
        return compared ? *compared : ChildResult{};
    };
    const ChildResult against_clean = compare(clean_tree, smudged_tree);
    std::cout << "[ corpus ] smudged against stored form: " << against_clean.standard_output;
    // md-same names each file that differs on a line of its own.
    std::istringstream lines(against_clean.standard_output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("DIFF ", 0) != 0 && line.rfind("ERR ", 0) != 0 &&
            line.rfind("MISSING ", 0) != 0) {
            continue;
        }
        const std::size_t start = line.find(' ') + 1;
        const std::string file = line.substr(start, line.find(':', start) - start);
        EXPECT_EQ(kKnownRenderingChanges.count(file), 1u) << line;
    }
    const ChildResult against_original = compare(originals, smudged_tree);
    // Only the tally: the differences come from formatting as such.
    std::string tally = against_original.standard_output;
    if (!tally.empty() && tally.back() == '\n') {
        tally.pop_back();
    }
    std::cout << "[ corpus ] smudged against original (figures only): "
              << tally.substr(tally.rfind('\n') + 1) << "\n";
}

} // namespace
} // namespace git_filter_filter_corpus_property_test
} // namespace tovrin
