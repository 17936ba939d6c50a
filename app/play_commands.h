#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// `hint POSITION [--no-free-cell] [--brain 1|2]`: the move the play step would make for a position, as
// five integers and in words.
int CommandHint(const std::vector<std::string>& args, std::ostream& out);

// `play [--games N] [--speed MS] [--hint] [--trace FILE]`: finds the game on the X display and plays
// it (or shows hints) until N games have ended, the game window is gone or minimised, the user holds
// the primary button for three seconds, or Ctrl+C. `--brain 1|2` sets the brain level for the run.
int CommandPlay(const std::vector<std::string>& args, std::ostream& out);
