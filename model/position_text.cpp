/*
 * Converts a position to and from one line of text. Writing appends piles, cells, stock and meter
 * in that order; reading follows the same order with a Reader, which holds the text, one cursor
 * and the caller's optional error string. Its Expect and Read steps either consume their part and
 * return true or report through Fail and return false, and ParsePosition stops at the first
 * failure. Colours and tags are not written, so a position read back has the default ones.
 */
#include "model/position_text.h"

#include <cstring>

namespace {

// A letter's index plus 1 is its rank, so the order matters to both RankLetter and RankFromLetter:
// 'T' is at index 9 and means 10.
constexpr std::string_view kRanks = "A23456789TJQK";

void AppendCards(std::string& out, const CardSet& cards) {
    if (cards.IsEmpty()) {
        out += '-';
        return;
    }
    for (const Card& card : cards) {
        out += RankLetter(card.rank);
        if (card.selected)
            out += '*';
    }
}

class Reader {
public:
    Reader(std::string_view text, std::string* error) : m_text(text), m_error(error) {}

    bool AtEnd() const { return m_pos >= m_text.size(); }
    // The '\0' given at the end matches no rank and no separator expected here, so callers need no
    // end test of their own.
    char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }
    void Advance() { ++m_pos; }

    // Reports the cursor's place counted from 1, so call it before advancing past the offending
    // character. It returns false so that callers can return its result directly; with a null
    // error pointer the message is dropped.
    bool Fail(const std::string& what) {
        if (m_error)
            *m_error = "at character " + std::to_string(m_pos + 1) + ": " + what;
        return false;
    }

    bool Expect(char c, const char* what) {
        if (Peek() != c)
            return Fail(std::string("expected ") + what);
        Advance();
        return true;
    }

    // A card list: '-' for none, else ranks each optionally followed by '*'. Stops at `stop` or a blank.
    bool ReadCards(CardSet& cards, const char* what) {
        if (Peek() == '-') {
            Advance();
            return true;
        }
        if (RankFromLetter(Peek()) == 0)
            return Fail(std::string("expected a rank (A23456789TJQK) or '-' for ") + what);
        while (RankFromLetter(Peek()) != 0) {
            // Tested before Add, which would throw at capacity, so that overlong input ends as a
            // parse error.
            if (cards.GetSize() == CardSet::kCapacity)
                return Fail(std::string("too many cards in ") + what);
            Card card;
            card.rank = RankFromLetter(Peek());
            Advance();
            if (Peek() == '*') {
                card.selected = true;
                Advance();
            }
            cards.Add(card);
        }
        return true;
    }

    // For '.' and 'x' the card is left as it came, so it has to arrive empty, as the cells of a
    // new Position do.
    bool ReadCell(Card& cell, bool& available, int index) {
        const std::string what = "cell " + std::to_string(index);
        const char c = Peek();
        if (c == '.') {
            available = true;
            Advance();
            return true;
        }
        if (c == 'x') {
            available = false;
            Advance();
            return true;
        }
        if (RankFromLetter(c) == 0)
            return Fail("expected a rank, '.' or 'x' for " + what);
        available = true;
        cell.rank = RankFromLetter(c);
        Advance();
        if (Peek() == '*') {
            cell.selected = true;
            Advance();
        }
        return true;
    }

private:
    std::string_view m_text;
    std::string* m_error;
    std::size_t m_pos = 0;
};

} // namespace

char RankLetter(int rank) {
    return rank >= 1 && rank <= 13 ? kRanks[rank - 1] : '?';
}

int RankFromLetter(char letter) {
    const auto at = kRanks.find(letter);
    return letter != '\0' && at != std::string_view::npos ? static_cast<int>(at) + 1 : 0;
}

std::string FormatPosition(const BoardState& state, const std::array<bool, 2>& cellAvailable) {
    std::string out;
    for (int i = 0; i < 8; ++i) {
        if (i > 0)
            out += '/';
        AppendCards(out, state.piles[i]);
    }
    out += ' ';
    for (int k = 0; k < 2; ++k) {
        const Card& cell = state.cells[k];
        if (!cellAvailable[k])
            out += 'x';
        else if (cell.rank == 0)
            out += '.';
        else {
            out += RankLetter(cell.rank);
            if (cell.selected)
                out += '*';
        }
    }
    out += ' ';
    AppendCards(out, state.stock);
    out += ' ';
    // Yields a single character, so the meter has to be below 10 to come out as a digit.
    out += static_cast<char>('0' + state.meter);
    return out;
}

std::string FormatPosition(const Position& position) {
    return FormatPosition(position.state, position.cellAvailable);
}

std::optional<Position> ParsePosition(std::string_view text, std::string* error) {
    Reader in(text, error);
    Position position;
    for (int i = 0; i < 8; ++i) {
        if (i > 0 && !in.Expect('/', "8 piles separated by '/'"))
            return std::nullopt;
        if (!in.ReadCards(position.state.piles[i], ("pile " + std::to_string(i)).c_str()))
            return std::nullopt;
    }
    // Gives surplus piles or cards their own message before the blank is asked for. With "-A" as
    // the last pile, ReadCards consumes the '-' and the leftover 'A' is caught here.
    if (in.Peek() == '/' || RankFromLetter(in.Peek()) != 0 || in.Peek() == '-') {
        in.Fail("expected exactly 8 piles");
        return std::nullopt;
    }
    if (!in.Expect(' ', "a blank before the free cells"))
        return std::nullopt;
    for (int k = 0; k < 2; ++k)
        if (!in.ReadCell(position.state.cells[k], position.cellAvailable[k], k))
            return std::nullopt;
    if (!in.Expect(' ', "a blank after the two free cells"))
        return std::nullopt;
    if (!in.ReadCards(position.state.stock, "the stock"))
        return std::nullopt;
    if (!in.Expect(' ', "a blank before the meter"))
        return std::nullopt;
    const char meter = in.Peek();
    // The range is that of the meter's cycle in ApplyMove, which returns to 0 after 3.
    if (meter < '0' || meter > '3') {
        in.Fail("expected the meter, a digit 0..3");
        return std::nullopt;
    }
    position.state.meter = meter - '0';
    in.Advance();
    if (!in.AtEnd()) {
        in.Fail("unexpected text after the meter");
        return std::nullopt;
    }
    return position;
}
