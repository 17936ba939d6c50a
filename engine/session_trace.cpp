#include "engine/session_trace.h"

#include "model/move_text.h"

bool SessionTrace::OpenFile(const std::string& path) {
    auto file = std::make_unique<std::ofstream>(path);
    if (!*file)
        return false;
    std::lock_guard lock(m_mutex);
    // What was said before the file opened (the window's start-up: the stop key it got) goes first.
    for (const std::string& line : m_lines)
        *file << line << '\n';
    file->flush();
    m_file = std::move(file);
    return true;
}

void SessionTrace::Cycle(const CycleLine& cycle, std::uint64_t elapsedMs) {
    std::string moves;
    for (const Move& m : cycle.moves)
        moves += (moves.empty() ? "" : "; ") + FormatMove(m);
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
    if (m_file)
        *m_file << line << std::endl;
    m_lines.push_back(std::move(line));
    if (m_lines.size() > kKeptLines)
        m_lines.pop_front();
}
