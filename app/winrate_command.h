#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// `winrate --seeds A-B [--cells N] [--brain 1|2] [--limit MS]`: plays the dealt games of the seeds
// without a screen, with the play step's decisions, and prints one line per deal and a summary; with
// --limit, also the strong solver's verdict on each deal, given up to MS milliseconds.
int CommandWinrate(const std::vector<std::string>& args, std::ostream& out);
