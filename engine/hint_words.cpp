/*
 * Turns the next move, or the lack of one, into text: the snapshot overload picks the case that
 * applies and hands it to the action overload, which writes it out.
 */
#include "engine/hint_words.h"

#include "model/move_text.h"

namespace {

// The two free-cell cards paired, as the hint carries it.
constexpr Move kCellPair{0, 1, -1, 0, -1};

} // namespace

// Only the Move case reads `move` and `position`, so the other actions may come with an empty
// move.
std::string HintWords(NextAction action, const Move& move, const BoardState& position) {
    switch (action) {
    case NextAction::Move:
        return FormatMove(move) + "  (" + DescribeMove(move, position) + ")";
    case NextAction::CellPair:
        return FormatMove(kCellPair) + "  (pair the two free-cell cards)";
    case NextAction::NoMoves:
        return "No moves left";
    case NextAction::None:
        break;
    }
    return "nothing to play";
}

std::string HintWords(const SessionSnapshot& s) {
    if (!s.boardFound)
        return "";
    // The status is tested first, so it wins over a hint still set.
    if (s.status == StatusText::NoMovesLeft)
        return HintWords(NextAction::NoMoves, {}, s.position.state);
    if (!s.hint)
        return "";
    return HintWords(*s.hint == kCellPair ? NextAction::CellPair : NextAction::Move, *s.hint,
                     s.position.state);
}
