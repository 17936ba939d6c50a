/*
 * Formats trace lines and hands each to Add, which writes it to the open file, if there is one,
 * and then keeps it in a bounded queue. Cycle and Note take no lock of their own. Add locks
 * m_mutex once per line, so lines from two threads may alternate but never mix within a line.
 * OpenFile copies the queue into the new file under the same lock, so a line added meanwhile is
 * neither skipped nor written twice.
 */
#include "engine/session_trace.h"

#include "model/move_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SessionTrace::~SessionTrace() {
    if (m_file >= 0)
        ::close(m_file);
}

bool SessionTrace::OpenFile(const std::string& path) {
    // Opened without waiting: a pipe with no reader is refused at once instead of blocking here.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0)
        return false;
    struct stat opened {};
    // Regular files and character devices pass. O_NONBLOCK is then cleared, since a later write
    // that would have to wait would otherwise fail, and WriteToFile would give up on the file.
    if (::fstat(fd, &opened) != 0 || !(S_ISREG(opened.st_mode) || S_ISCHR(opened.st_mode)) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    // Locked only once the new file has passed its checks, so a failed call leaves the earlier
    // descriptor in use.
    std::lock_guard lock(m_mutex);
    if (m_file >= 0)
        ::close(m_file);
    m_file = fd;
    m_path = path;
    // Must come before the kept lines are written: WriteToFile does nothing while a problem is
    // recorded.
    m_writeProblem.clear();
    // What was said before the file opened (the window's start-up: the stop key it got) goes first.
    for (const std::string& line : m_lines)
        WriteToFile(line);
    return true;
}

std::string SessionTrace::WriteProblem() const {
    std::lock_guard lock(m_mutex);
    return m_writeProblem;
}

// The caller holds m_mutex, which is not recursive, so this must not lock it again.
void SessionTrace::WriteToFile(const std::string& line) {
    if (m_file < 0 || !m_writeProblem.empty())
        return;
    const std::string text = line + '\n';
    // A write may take only part of the text: if 60 of 100 bytes go out, the next round starts at
    // byte 60 with 40 left.
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t n = ::write(m_file, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_writeProblem = "the trace file " + m_path +
                             " could not be written: " + (n < 0 ? std::strerror(errno) : "nothing was taken");
            return;
        }
        written += static_cast<std::size_t>(n);
    }
}

void SessionTrace::Cycle(const CycleLine& cycle, std::uint64_t elapsedMs) {
    std::string moves;
    for (const Move& m : cycle.moves)
        moves += (moves.empty() ? "" : "; ") + FormatMove(m);
    // With no table read and no moves, this gives for example "1500 | Playing | - | -".
    Add(std::to_string(elapsedMs) + " | " + cycle.status + " | " + cycle.position.value_or("-") + " | " +
        (moves.empty() ? "-" : moves));
    for (const std::string& note : cycle.notes)
        Note(elapsedMs, cycle.status, note);
}

void SessionTrace::Note(std::uint64_t elapsedMs, const std::string& status, const std::string& note) {
    Add(std::to_string(elapsedMs) + " | " + status + " | - | " + note);
}

std::vector<std::string> SessionTrace::LastLines() const {
    std::lock_guard lock(m_mutex);
    return {m_lines.begin(), m_lines.end()};
}

void SessionTrace::Add(std::string line) {
    std::lock_guard lock(m_mutex);
    // Written first, because the next step moves the text out of `line`.
    WriteToFile(line);
    m_lines.push_back(std::move(line));
    if (m_lines.size() > kKeptLines)
        m_lines.pop_front();
}
