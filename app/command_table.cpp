/*
 * Holds the options and commands as constant tables and writes two texts from them, the help and a
 * Bash completion script. Both walk the tables in order, so the order of the entries is the order
 * the user sees in the help. The tables only describe: RunCommandLine's map and the lists each
 * command gives to Arguments decide what is accepted, so a change here needs its counterpart
 * there.
 */
#include "app/command_table.h"

#include <sstream>

namespace {

// Must be the name the program is started by, as the completion script registers itself for it.
constexpr const char* kProgram = "twinfold-aide";
constexpr std::string_view kDesktops = "x11|wayland|portal|auto";
// Where a command's synopsis goes on to a line of its own.
constexpr std::size_t kSynopsisWidth = 100;
// As wide as the indent typed into each command's text, so a wrapped synopsis lines up with the
// description below it.
constexpr std::string_view kTextIndent = "        ";

// Printed as typed, line breaks included, so its lines are wrapped by hand. Unlike the synopsis it
// is not derived from WindowOptions() and has to be kept in step with it.
constexpr const char* kWindowText =
    R"(Without a command, opens the main window beside the game: Start/Stop, Show Hint, Play Hint and the
board the program reads. --start presses Start once the game is located; --trace writes one line
per look at the game and per worker cycle, and a line when autoplay starts or stops. Every game of
autoplay is recorded in $XDG_DATA_HOME/twinfold-aide/history.sqlite unless --no-history is given
or the settings say History=0. --desktop wayland works on a wlroots Wayland compositor (sway)
itself instead of the X display (x11); --desktop portal on a Wayland desktop through its
screen-sharing portal (GNOME, KDE), after the user allows it in the desktop's dialog. On both,
the user's mouse button cannot be read, so holding it stops nothing. auto (the default) takes the
X display, but in a Wayland session whose X display shows no browser within 2 s, the compositor
itself where it can, else the portal.)";

// The newline right after the opening bracket leaves a blank line between the list of options and
// this text; the last one ends the help.
constexpr const char* kPositionText = R"(
A POSITION is one line: "P0/P1/P2/P3/P4/P5/P6/P7 C0C1 STOCK METER", for example
  "A23456/789TJ/QK234/56789/TJQKA/23456/789TJ/QKA234 .x 56789TJQKA 0"
Piles in the order row 0 left, row 0 right, ... row 3 right, each from the card farthest from the
middle to the top ('-' when empty); ranks A23456789TJQK, '*' after a selected card; C0 is the right
free cell and C1 the left one (a rank, '.' empty, 'x' absent); STOCK left to right, top last; METER 0..3.
)";

// "--name VALUE", or "--name" for a flag.
std::string OptionWords(const OptionSpec& option) {
    std::string words(option.name);
    if (!option.value.empty())
        words.append(1, ' ').append(option.value);
    return words;
}

// The options as --help shows them, each in brackets unless required, one that goes with the option
// before it inside that one's brackets.
std::vector<std::string> OptionSynopsis(const std::vector<OptionSpec>& options) {
    std::vector<std::string> parts;
    for (const OptionSpec& option : options) {
        // Goes in front of the last character of the part before, its closing bracket: "[--origin
        // X,Y]" becomes "[--origin X,Y [--scale PERCENT]]". The option before must therefore not
        // be a required one, which has no bracket to open up. As the first of a list, the option
        // is handled as if withPrevious were not set.
        if (option.withPrevious && !parts.empty()) {
            std::string& previous = parts.back();
            previous.insert(previous.size() - 1,
                            std::string(" [").append(OptionWords(option)).append(1, ']'));
        } else if (option.required) {
            parts.push_back(OptionWords(option));
        } else {
            parts.push_back(std::string(1, '[').append(OptionWords(option)).append(1, ']'));
        }
    }
    return parts;
}

// A dot anywhere marks a file: "IMAGE.png" is one, "POSITION" is not. A placeholder in `words` for
// anything else must be free of dots.
bool IsFileWord(std::string_view word) {
    return word.find('.') != std::string_view::npos;
}

// The choices of a value, "1|2" as "1 2"; none for any other value.
std::string Choices(std::string_view value) {
    // The empty result tells BashCompletion that there is nothing to pick from, as for "N" or
    // "DATE".
    if (value.find('|') == std::string_view::npos)
        return {};
    std::string words(value);
    for (char& c : words)
        if (c == '|')
            c = ' ';
    return words;
}

std::string Names(const std::vector<OptionSpec>& options) {
    std::string names;
    for (const OptionSpec& option : options)
        names.append(names.empty() ? "" : " ").append(option.name);
    return names;
}

} // namespace

// OpensWindow compares the first argument with these names, so an entry added here also makes the
// program open its window for it. The list is built on the first call and kept until exit, which
// keeps the returned reference valid.
const std::vector<OptionSpec>& WindowOptions() {
    static const std::vector<OptionSpec> options{
        {"--start"}, {"--trace", "FILE"}, {"--no-history"}, {"--desktop", kDesktops}};
    return options;
}

// The completion takes the names from here, while UsageText has its lines on them typed in and
// RunCommandLine tests for them itself.
const std::vector<OptionSpec>& ProgramOptions() {
    static const std::vector<OptionSpec> options{{"--help"}, {"--version"}};
    return options;
}

// The fields of an option go by position: name, value, withPrevious, required. So {"--max-depth",
// "N", false, true} is required, and {"--scale", "PERCENT", true} goes inside the brackets of
// --origin. Limits and defaults quoted in the texts, such as 1000000 positions, are plain prose
// and do not follow the constants in the code.
const std::vector<CommandSpec>& Commands() {
    static const std::vector<CommandSpec> commands{
        {"moves",
         "POSITION",
         {{"--parking"}, {"--any-king"}, {"--no-guard"}},
         R"(        List the candidate moves of a position, one "fromStock fromSide fromRow toSide toRow" a line.)"},
        {"search",
         "POSITION",
         {{"--max-depth", "N", false, true}, {"--max-nodes", "N"}, {"--parking"}, {"--any-king"}, {"--root"}},
         R"(        Search a position; prints the result, then the chosen line, one move a line. At most
        --max-nodes positions are expanded (default and limit 1000000); when that cuts lines short,
        a last line says so.)"},
        {"deal",
         "SEED",
         {{"--cells", "0|1|2"}},
         R"(        Print the position dealt for SEED, with 0, 1 or 2 (default) free cells available.)"},
        {"hint",
         "POSITION",
         {{"--no-free-cell"}, {"--brain", "1|2"}},
         R"(        Print the move the program would play next in a position, as five integers and in words,
        at brain level 1 (default: plan a few moves ahead) or 2 (the strong solver's line).)"},
        {"play",
         "",
         {{"--games", "N"},
          {"--speed", "MS"},
          {"--hint"},
          {"--trace", "FILE"},
          {"--brain", "1|2"},
          {"--no-history"},
          {"--desktop", kDesktops}},
         R"(        Find the game in a browser window on the X display and play it with the mouse (or, with
        --hint, print each hint) until N games have ended (0: no limit), the game window is gone
        or minimised, the primary mouse button is held still for three seconds, the mouse is
        moved between its clicks (see StopOnMouseMove in Twinfold.ini), or Ctrl+C (or SIGTERM,
        SIGHUP), each of which lets go of what it pressed.
        --speed sets the cycle period (default: PlaySpeed of Twinfold.ini, at least 200 ms);
        --trace writes one line per cycle: time, status, recognised position, moves clicked;
        --brain sets the brain level for this run (default: nBrainLevel of Twinfold.ini);
        --desktop wayland or portal finds the game on a Wayland screen (see above).
        Each game is recorded in the history, as by the window.)"},
        {"stats",
         "",
         {{"--since", "DATE"}, {"--until", "DATE"}, {"--csv"}},
         R"(        Print the recorded games: games, wins, win rate and time played today, this week and in
        all; the streaks, the best win and each player's win rate from DATE to DATE (YYYY-MM-DD,
        both days included; default: every game), then one line per game of those days. --csv
        prints only the games, as comma-separated values with a header line, for scripts.)"},
        {"winrate",
         "",
         {{"--seeds", "A-B", false, true}, {"--cells", "0|1|2"}, {"--brain", "1|2"}, {"--limit", "MS"}},
         R"(        Play the games dealt for seeds A to B with 0, 1 or 2 (default) free cells without a screen,
        deciding as the play step does at brain level 1 (default) or 2; print one line per deal
        (seed, won or lost, moves, longest decision) and a summary. --limit adds the strong
        solver's verdict on each deal (winnable, not winnable, or unknown after MS milliseconds).)"},
        {"recognise",
         "IMAGE.png",
         {{"--origin", "X,Y"}, {"--scale", "PERCENT", true}},
         R"(        Read a screenshot of a browser window showing the game (or of the bare 500 x 490 game area)
        as the program reads the screen: where the game is, the game screen in view if any, the
        position and the status text. --origin gives the game origin (the centre of the game's
        emblem, 89 pixels right of and 19 below the game area's top-left corner) in the picture
        instead of searching for it; --scale the size the browser shows the game at, display
        scale times zoom, from 100 (default) to 300 per cent (the origin is then the pixel under
        the emblem's centre, as the command prints it).)"},
    };
    return commands;
}

std::string UsageText() {
    std::ostringstream out;
    out << "Usage: " << kProgram;
    for (const std::string& part : OptionSynopsis(WindowOptions()))
        out << ' ' << part;
    out << "\n  or:  " << kProgram << " COMMAND [ARGUMENTS]\n\n" << kWindowText << "\n\nCommands:\n";
    for (const CommandSpec& command : Commands()) {
        std::string line = std::string("  ").append(command.name);
        if (!command.words.empty())
            line.append(1, ' ').append(command.words);
        for (const std::string& part : OptionSynopsis(command.options)) {
            // The 1 is the space before the part. For `play` the line is 84 characters long after
            // [--no-history]; the 35 of [--desktop x11|wayland|portal|auto] would make it 120, so
            // the line is printed and the part starts a new one. Breaks fall only between parts,
            // so brackets stay whole.
            if (line.size() + 1 + part.size() > kSynopsisWidth) {
                out << line << '\n';
                line = kTextIndent;
            } else {
                line.append(1, ' ');
            }
            line += part;
        }
        out << line << '\n' << command.text << '\n';
    }
    out << "\nOptions:\n"
        << "  --help       Show this help.\n"
        << "  --version    Show the version.\n"
        << kPositionText;
    return out.str();
}

// The script decides in three steps: by the word before the cursor, if that is an option with a
// value; then by the position, as the first word is a command or an option; then by the first
// word, which selects the options to offer. The value has to come first, since otherwise the word
// after `--brain` would be offered option names.
std::string BashCompletion() {
    std::ostringstream out;
    out << "# Bash completion for " << kProgram
        << ", written from the program's table of commands and options:\n"
        << "# the commands, then each command's options, the choices of a value, and file names where a "
           "file\n"
        << "# is taken.\n\n"
        << "_twinfold_aide() {\n"
        << "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
        << "    COMPREPLY=()\n\n";

    // The value after an option: its choices, a file, or nothing to offer.
    std::vector<OptionSpec> valued;
    // Keeps one entry per name, the first met, because options such as --brain and --trace occur
    // in several lists and a shell `case` runs only the first branch that matches. An option must
    // therefore take the same kind of value wherever it appears.
    const auto collect = [&valued](const std::vector<OptionSpec>& options) {
        for (const OptionSpec& option : options) {
            if (option.value.empty())
                continue;
            bool known = false;
            for (const OptionSpec& v : valued)
                known = known || v.name == option.name;
            if (!known)
                valued.push_back(option);
        }
    };
    collect(WindowOptions());
    for (const CommandSpec& command : Commands())
        collect(command.options);
    out << "    case $prev in\n";
    // Options with a free value, such as a number or a date, share one branch that returns with
    // COMPREPLY empty, so that no option names are offered in the value's place.
    std::string quiet;
    for (const OptionSpec& option : valued) {
        const std::string choices = Choices(option.value);
        if (option.value == "FILE") {
            out << "    " << option.name
                << ")\n        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n        return\n        "
                   ";;\n";
        } else if (!choices.empty()) {
            out << "    " << option.name << ")\n        mapfile -t COMPREPLY < <(compgen -W \"" << choices
                << "\" -- \"$cur\")\n        return\n        ;;\n";
        } else {
            quiet.append(quiet.empty() ? "" : " | ").append(option.name);
        }
    }
    // Without a name the branch would be a bare ")", a syntax error in the script.
    if (!quiet.empty())
        out << "    " << quiet << ")\n        return\n        ;;\n";
    out << "    esac\n\n";

    std::string first;
    for (const CommandSpec& command : Commands())
        first.append(first.empty() ? "" : " ").append(command.name);
    first.append(1, ' ').append(Names(WindowOptions())).append(1, ' ').append(Names(ProgramOptions()));
    out << "    if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
        << "        mapfile -t COMPREPLY < <(compgen -W \"" << first << "\" -- \"$cur\")\n"
        << "        return\n    fi\n\n"
        << "    local options files=\"\"\n"
        << "    case ${COMP_WORDS[1]} in\n";
    for (const CommandSpec& command : Commands()) {
        out << "    " << command.name << ")\n        options=\"" << Names(command.options) << "\"\n";
        // File names are then offered unless the word being typed starts with '-', which asks for
        // options instead.
        if (IsFileWord(command.words))
            out << "        files=1\n";
        out << "        ;;\n";
    }
    // A window option as the first word means that there is no command, so the other window
    // options may follow. The script compares each with the words before the cursor; `continue 2`
    // leaves the inner loop and skips an option already typed. After "--start --trace log " that
    // leaves --no-history and --desktop. A first word that is neither a command nor a window
    // option, such as --help, gets no offer.
    std::string windowCase;
    for (const OptionSpec& option : WindowOptions())
        windowCase.append(windowCase.empty() ? "" : " | ").append(option.name);
    out << "    " << windowCase << ")\n"
        << "        # The window's options, less those already given.\n"
        << "        local option word\n"
        << "        options=\"\"\n"
        << "        for option in " << Names(WindowOptions()) << "; do\n"
        << "            for word in \"${COMP_WORDS[@]:1:COMP_CWORD-1}\"; do\n"
        << "                [ \"$word\" = \"$option\" ] && continue 2\n"
        << "            done\n"
        << "            options+=\" $option\"\n"
        << "        done\n"
        << "        ;;\n"
        << "    *) return ;;\n"
        << "    esac\n"
        << "    if [ -n \"$files\" ] && [[ $cur != -* ]]; then\n"
        << "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
        << "        return\n"
        << "    fi\n"
        << "    mapfile -t COMPREPLY < <(compgen -W \"$options\" -- \"$cur\")\n"
        << "}\n"
        << "complete -F _twinfold_aide " << kProgram << '\n';
    return out.str();
}
