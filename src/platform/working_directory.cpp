// The directory we come back to is held open rather than remembered by name,
// so that returning works even when its path has been renamed meanwhile.

#include "platform/working_directory.h"

#include "core/internal_error.h"
#include "core/utf8.h"
#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tovrin {
namespace {

class SavedDirectory {
public:
    explicit SavedDirectory(int descriptor) : descriptor_(descriptor) {}
    ~SavedDirectory() noexcept(false) {
        const bool returned = ::fchdir(descriptor_) == 0;
        const int error = errno;
        ::close(descriptor_);
        if (!returned && std::uncaught_exceptions() == 0) {
            internal_error("failed to return to the previous current directory: " +
                           system_error_text(error));
        }
    }
    SavedDirectory(const SavedDirectory&) = delete;
    SavedDirectory& operator=(const SavedDirectory&) = delete;

private:
    int descriptor_;
};

} // namespace

std::optional<std::string> run_in_directory(const std::filesystem::path& directory,
                                            const std::function<void()>& work) {
    const int descriptor = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return "failed to read current directory: " + system_error_text(errno);
    }
    SavedDirectory saved(descriptor);
    if (::chdir(directory.c_str()) != 0) {
        return lossy_utf8(directory.string()) +
               ": failed to enter directory: " + system_error_text(errno);
    }
    work();
    return std::nullopt;
}

} // namespace tovrin
