// Removes the temporary files that are being written when the program is
// interrupted. A write-back keeps its temporary file in a fixed table of
// preallocated slots while the file exists; a SIGINT or SIGTERM handler
// unlinks every file in the table and then ends the process with the same
// signal, as it would have ended without the handler.
#pragma once

#include <string_view>

namespace tovrin {

// A slot of the table, or kNoTemporarySlot when a path could not be recorded.
inline constexpr int kNoTemporarySlot = -1;

// Installs the SIGINT and SIGTERM handlers; called once at program start. A
// signal that was ignored when the program started stays ignored.
void install_interrupt_cleanup();

// Records a temporary file path so that an interruption removes it. Safe on
// any thread. Returns kNoTemporarySlot when the table is full or the path is
// longer than a slot holds; the file is then simply not cleaned up.
int register_temporary_file(std::string_view path);

// Forgets the path of a slot (the file was renamed or removed). Accepts
// kNoTemporarySlot.
void unregister_temporary_file(int slot);

} // namespace tovrin
