#pragma once

#include <memory>
#include <string>

// One copy of the program that plays per user and X display: two would click the same moves in
// lockstep, and the stop key would stop only one. The window and `play` both hold this lock while they
// run; it lives in the user's runtime folder and goes with the process, however that ends.
class SingleCopy {
public:
    enum class Kind { Window, Play };

    // Takes the lock for `display` (the DISPLAY value). Null when another copy holds it; `holder` then
    // says which kind it is, and `problem` is empty. Null with `problem` set when the lock cannot be
    // made at all (then the caller goes on without one).
    static std::unique_ptr<SingleCopy> Take(const std::string& display, Kind kind, Kind& holder,
                                            std::string& problem);
    ~SingleCopy();
    SingleCopy(const SingleCopy&) = delete;
    SingleCopy& operator=(const SingleCopy&) = delete;

    // A name for the display that the lock and the window's local server share: ":1", ":1.0" and
    // "unix:1" are one display.
    static std::string DisplayKey(const std::string& display);
    // The lock file's folder: $XDG_RUNTIME_DIR, else a folder of the user's own under /tmp.
    static std::string RuntimeFolder();

private:
    explicit SingleCopy(int fd) : m_fd(fd) {}
    int m_fd;
};
