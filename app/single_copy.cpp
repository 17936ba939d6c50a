#include "app/single_copy.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kPrivateFolder = 0700;
constexpr mode_t kPrivateFile = 0600;

const char* KindName(SingleCopy::Kind kind) {
    return kind == SingleCopy::Kind::Window ? "window" : "play";
}

} // namespace

std::string SingleCopy::DisplayKey(const std::string& display) {
    std::string_view d = display;
    if (d.starts_with("unix:"))
        d.remove_prefix(4);
    const std::size_t colon = d.rfind(':');
    std::string key(d.substr(0, colon == std::string_view::npos ? d.size() : colon));
    if (colon != std::string_view::npos) {
        std::string_view number = d.substr(colon + 1);
        number = number.substr(0, number.find('.')); // the screen number names the same server
        key.append(1, '-').append(number);
    }
    for (char& c : key)
        if (c == '/')
            c = '_';
    return key.empty() ? "default" : key;
}

std::string SingleCopy::RuntimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        return runtime;
    return "/tmp/twinfold-aide-" + std::to_string(::getuid());
}

std::unique_ptr<SingleCopy> SingleCopy::Take(const std::string& display, Kind kind, Kind& holder,
                                             std::string& problem) {
    const std::string folder = RuntimeFolder();
    if (::mkdir(folder.c_str(), kPrivateFolder) != 0 && errno != EEXIST) {
        problem = "cannot make the folder " + folder + ": " + std::strerror(errno);
        return nullptr;
    }
    // In /tmp another user may have made the folder first, or planted a link or a lock in it: only a
    // folder of this user's own that nobody else may enter is trusted, else no lock is taken at all.
    struct stat found {};
    if (::lstat(folder.c_str(), &found) == 0 && S_ISREG(found.st_mode)) {
        problem = folder + " is a file, not a folder for the lock";
        return nullptr;
    }
    if (::lstat(folder.c_str(), &found) != 0 || !S_ISDIR(found.st_mode) || found.st_uid != ::geteuid() ||
        (found.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        problem = "the folder " + folder + " is not this user's alone, so it is not trusted with the lock";
        return nullptr;
    }
    const std::string path = folder + "/twinfold-aide-" + DisplayKey(display) + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kPrivateFile);
    if (fd < 0) {
        const int error = errno;
        problem = error == EACCES || error == EROFS
                      ? "cannot write the lock in the folder " + folder + ": " + std::strerror(error)
                      : "cannot open " + path + ": " + std::strerror(error);
        return nullptr;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) {
        ::close(fd);
        problem = "the lock " + path + " is not this user's own file, so it is not trusted";
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            char text[16] = {};
            const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
            holder = n > 0 && std::string_view(text, static_cast<std::size_t>(n)).starts_with("play")
                         ? Kind::Play
                         : Kind::Window;
        } else {
            problem = "cannot lock " + path + ": " + std::strerror(error);
        }
        ::close(fd);
        return nullptr;
    }
    // Which kind holds it, for the message of a second start; without this note a second start takes
    // the holder for the window. Written over what was there, never truncated: "play" over "window"
    // still begins with "play", and "window" covers "play" whole.
    const std::string name = KindName(kind);
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, name.data(), name.size(), 0);
    return std::unique_ptr<SingleCopy>(new SingleCopy(fd));
}

SingleCopy::~SingleCopy() {
    ::close(m_fd);
}
