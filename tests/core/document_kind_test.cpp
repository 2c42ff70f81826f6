/*
 * Checks how a path's ending selects a document kind and whether pandoc reads the file, using
 * tables of paths that need not exist on disk.
 */
#include "core/document_kind.h"

#include <string>

#include <gtest/gtest.h>

namespace tovrin {
namespace core_document_kind_test {
namespace {

TEST(DocumentKind, FollowsTheLastExtensionIgnoringAsciiCase) {
    using enum DocumentKind;
    // A dot that starts the name opens no extension, so ".md" is Unsupported while ".hidden.md" is
    // Markdown. A trailing slash is ignored: "dir.md/" still counts as Markdown.
    const std::pair<std::string, DocumentKind> cases[] = {
        {"README.md", Markdown},
        {"README.MD", Markdown},
        {"analysis.Rmd", Markdown},
        {"report.qmd", Markdown},
        {"config.yml", Yaml},
        {"data.tar.yaml", Yaml},
        {"docs/deep/x.YAML", Yaml},
        {"script.py", Python},
        {"script.R", R},
        {"script.r", R},
        {"notes.md.bak", Unsupported},
        {".md", Unsupported},
        {".yaml", Unsupported},
        {"trailing.", Unsupported},
        {"Makefile", Unsupported},
        {"..", Unsupported},
        {"dir/..", Unsupported},
        {"", Unsupported},
        {"/", Unsupported},
        {".hidden.md", Markdown},
        {"dir.md/", Markdown},
        {"x.m\xC3\xA9", Unsupported},
        {"x.\xFF", Unsupported},
    };
    for (const auto& [name, kind] : cases) {
        EXPECT_EQ(document_kind_for_path(name), kind) << name;
    }
}

TEST(DocumentKind, ReadByPandocForRMarkdownAndQuarto) {
    for (const char* name : {"a.Rmd", "a.rmd", "dir/a.QMD", "a.md.qmd"}) {
        EXPECT_TRUE(read_by_pandoc(name)) << name;
    }
    // Plain "a.md" is Markdown by kind yet false here, so the two functions must not be merged.
    // "a.qmd.md" fails because its last extension is md.
    for (const char* name : {"a.md", "a.qmd.md", "a.R", "qmd", ".qmd", "a.yaml", ""}) {
        EXPECT_FALSE(read_by_pandoc(name)) << name;
    }
}

} // namespace
} // namespace core_document_kind_test
} // namespace tovrin
