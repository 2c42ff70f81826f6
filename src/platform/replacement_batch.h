// Replaces the contents of many files safely for the price of a few flushes.
//
// A file is normally replaced through a new hidden file beside it that takes
// its place in one rename, so that it is never seen truncated or half written,
// even after a crash. What makes that promise costly is flushing each new file
// to disk before its rename and each directory after it. A batch pays once for
// all its files instead: it writes and closes the temporary files, flushes the
// file systems that hold them (one syncfs each), renames them in turn, and
// then flushes every directory it touched once.
//
// Where a rename would do harm or cannot work, the file is rewritten in place
// through its own descriptor instead, at its turn in the batch: a file with
// several hard links, one the writer does not own or whose group it cannot
// keep, one with an extended attribute (an ACL, a security label, ...) that
// the new file cannot be given, a directory the writer may not write or a
// sticky one, a name too long for the temporary name. The permission bits,
// the owner and the extended attributes stay; a symbolic link stays a link
// and its target is written. A file the user may not write is refused. Such
// a write can be cut short by a crash, so the complete new text is first
// written to a hidden temporary file beside the file and flushed with the
// others; the file is written and flushed; then the copy is removed. A crash
// therefore leaves the file either whole, or damaged beside a complete copy
// of its new text. Only where no file can be created beside it (a directory
// the writer may not write, a name too long) is there no such copy.
//
// A file staged with the stamp of its read is replaced only while it is
// still the file that was read; one that changed meanwhile is left as it is
// and reported apart, so that an edit saved during a run is not lost.
//
// Temporary files are recorded in the interrupt-cleanup table from before
// they exist until they are renamed or removed, so that SIGINT or SIGTERM
// removes them; a process killed outright leaves them (hidden, named
// ".NAME.tovrin-" and six random characters).
#pragma once

#include "platform/files.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace tovrin {

// The file whose replacement failed, as given to `stage`, and the system's
// description of the failure.
struct ReplacementFailure {
    std::filesystem::path path;
    std::string message;
};

// What a commit did besides replacing files.
struct BatchCommit {
    // Files that changed after they were read, and so were left as they are,
    // in staging order, as given to `stage`.
    std::vector<std::filesystem::path> changed;
    // The failure that ended the commit.
    std::optional<ReplacementFailure> failure;
};

class ReplacementBatch {
public:
    // How many files a batch holds at most: until the commit each holds a
    // slot of the interrupt-cleanup table and two descriptors (the old file
    // and the new one), well within the usual limit of 1024.
    static constexpr std::size_t kCapacity = 256;

    ReplacementBatch() = default;
    ReplacementBatch(const ReplacementBatch&) = delete;
    ReplacementBatch& operator=(const ReplacementBatch&) = delete;
    // Removes the temporary files of a batch that was not committed; the
    // files themselves keep their old text.
    ~ReplacementBatch();

    // Prepares the replacement of the file's content with text: writes the
    // text to a temporary file beside it (with the file's owner, mode and
    // extended attributes), or, for a file to be written in place, to a
    // temporary copy beside it. With a stamp, the file is replaced only if
    // it is still as it was read. Returns the system's description of a
    // failure; nothing is then staged for the file. Must not be called once
    // the batch is full.
    std::optional<std::string> stage(const std::filesystem::path& path, std::string text,
                                     std::optional<FileStamp> as_read = std::nullopt);

    std::size_t size() const { return entries_.size(); }
    bool full() const { return entries_.size() >= kCapacity; }

    // Replaces the staged files in staging order and empties the batch. A
    // file that changed since it was read is passed over. At the first
    // failure the files before it are replaced, and it and those after it
    // keep their old text (their temporary files are removed), except that a
    // file whose in-place write failed halfway keeps its temporary copy,
    // which the failure's message names.
    BatchCommit commit();

private:
    struct Entry {
        std::filesystem::path given;  // as passed to stage, for the failure
        std::filesystem::path target; // the file written (a link's target)
        std::string text;             // for an in-place write, or a late fall-back
        // The new file to be renamed over the target or, for an in-place
        // write, the copy of the new text kept until the write is done. Empty
        // when there is none.
        std::string temporary;
        bool in_place = false;
        std::optional<FileStamp> as_read;
        int temporary_slot = -1;
        // The new file, open until it is flushed: a flush through it reports
        // every write error since it was opened.
        int temporary_descriptor = -1;
        // The old file, held open so that freeing its blocks waits until the
        // renames are done and can then run on several threads.
        int original = -1;
        dev_t device = 0; // of the temporary file
    };

    // Whether files of the directory may be replaced through a rename, and
    // the longest name it takes.
    struct DirectoryFacts {
        std::filesystem::path path;
        bool allows_replacing = false;
        std::size_t name_limit = 0;
    };

    const DirectoryFacts& directory_facts(const std::filesystem::path& path);
    std::optional<std::string> stage_rename(Entry& entry, const struct stat& original);
    std::optional<std::string> stage_in_place(Entry& entry);
    std::optional<ReplacementFailure> flush_temporaries(std::size_t& failed);
    std::optional<std::string> replace_in_place(Entry& entry, bool& changed);
    void drop_temporary(Entry& entry);
    std::optional<ReplacementFailure> flush_directories();
    void discard_from(std::size_t first);
    void release();

    std::vector<Entry> entries_;
    std::vector<DirectoryFacts> directories_;
};

} // namespace tovrin
