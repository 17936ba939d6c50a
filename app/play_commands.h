#pragma once

#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

class GameSession;

// `hint POSITION [--no-free-cell] [--brain 1|2]`: the move the play step would make for a position, as
// five integers and in words.
int CommandHint(const std::vector<std::string>& args, std::ostream& out);

// `play [--games N] [--speed MS] [--hint] [--trace FILE]`: finds the game on the X display and plays
// it (or shows hints) until N games have ended, the game window is gone or minimised, the user holds
// the primary button for three seconds, or Ctrl+C. `--brain 1|2` sets the brain level for the run.
int CommandPlay(const std::vector<std::string>& args, std::ostream& out);

// Ctrl+C, a request to terminate (SIGTERM) and the terminal going away (SIGHUP) end the play loop in
// good order, autoplay stopped and what it pressed released, instead of the process, for as long as
// the object lives.
class InterruptWatch {
public:
    InterruptWatch();
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;
    // Set once one of the signals came.
    const std::atomic<bool>& Interrupted() const;

private:
    static constexpr std::size_t kWatched = 3; // SIGINT, SIGTERM, SIGHUP
    void (*m_previous[kWatched])(int) = {};
};

struct PlayOptions {
    int games = 0; // games to play before stopping; 0 for no limit
    bool hintOnly = false;
    int findGameTimeoutMs = 60000;
};

// The loop of `play` on the session's desktop: waits for the game window, then plays (or prints hints),
// with the settings applied to `session`, until a rule or `interrupted` ends it, printing the status as
// it changes. Throws RunError when no game window shows up or autoplay ends on an error.
int PlayGames(GameSession& session, const PlayOptions& options, std::ostream& out,
              const std::atomic<bool>& interrupted);
