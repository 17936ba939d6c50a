#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct Move;

// What one line of a cycle says: the status, the position read (none when no table was read), the
// moves clicked and the notes since the last line.
struct CycleLine {
    std::string status;
    std::optional<std::string> position;
    std::vector<Move> moves;
    std::vector<std::string> notes;
};

// One line per worker cycle or look at the game: milliseconds since the session began, the status,
// the position read ("-" when no table was read) and the moves clicked ("-" for none). The last lines
// are kept in memory for a bug report; with a file open, every line is also written there as it comes.
// Lines come from the worker and from the front end's thread.
class SessionTrace {
public:
    static constexpr std::size_t kKeptLines = 200;

    SessionTrace() = default;
    ~SessionTrace();
    SessionTrace(const SessionTrace&) = delete;
    SessionTrace& operator=(const SessionTrace&) = delete;

    // Writes the lines kept so far, then every later line, to `path` too. False when the file cannot be
    // created, or is a pipe, a socket or a folder: a pipe nobody reads would hold the program for ever.
    bool OpenFile(const std::string& path);
    // Why a line could not be written to the file (the first time; nothing more is written there), or
    // empty.
    std::string WriteProblem() const;
    // A cycle's line, and a line for each of its notes.
    void Cycle(const CycleLine& cycle, std::uint64_t elapsedMs);
    // A line of the same four fields with the given status and note (the position is "-").
    void Note(std::uint64_t elapsedMs, const std::string& status, const std::string& note);
    // The kept lines, oldest first.
    std::vector<std::string> LastLines() const;

private:
    void Add(std::string line);

    mutable std::mutex m_mutex;
    std::deque<std::string> m_lines;
    void WriteToFile(const std::string& line);

    std::string m_path;
    int m_file = -1;
    std::string m_writeProblem;
};
