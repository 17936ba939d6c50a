/*
 * Feeds a table view from the history store one page at a time. Open and sort drop all rows inside
 * a model reset and read the first page; later the view asks canFetchMore and calls fetchMore,
 * which appends the page that follows. The number of rows held is the offset of the next read, so
 * rows must only be appended or dropped together.
 */
#include "ui/games_table_model.h"

#include "history/history_summary.h"

#include <algorithm>
#include <iterator>

namespace {

// Indexed by Column, as kOrders is; the asserts check only the lengths, so a reordered enum needs
// both arrays reordered by hand.
constexpr const char* kColumnTitles[] = {"Start", "Result", "Moves", "Cards left",
                                         "Hints", "Level",  "Time",  "Deal"};
static_assert(std::size(kColumnTitles) == GamesTableModel::ColumnCount);

constexpr GameOrder kOrders[] = {GameOrder::Start,     GameOrder::Result, GameOrder::Moves,
                                 GameOrder::CardsLeft, GameOrder::Hints,  GameOrder::Level,
                                 GameOrder::Duration,  GameOrder::Deal};
static_assert(std::size(kOrders) == GamesTableModel::ColumnCount);

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

GamesTableModel::GamesTableModel(QObject* parent) : QAbstractTableModel(parent) {}

bool GamesTableModel::Open(const std::string& path) {
    beginResetModel();
    m_rows.clear();
    const bool opened = m_store.OpenForReading(path);
    m_more = opened;
    if (opened)
        Append(NextPage());
    endResetModel();
    // Asked after the first page is read, so a problem reported by that read also makes the result
    // false.
    return opened && m_store.Problem().empty();
}

std::vector<GameRecord> GamesTableModel::NextPage() {
    std::vector<GameRecord> page = m_store.GamesInOrder(
        m_order, m_descending, static_cast<std::int64_t>(m_rows.size()), kPageRows, m_range);
    // A full page is taken to mean more: with exactly 400 games the third read comes back empty
    // and clears the flag.
    m_more = static_cast<int>(page.size()) == kPageRows;
    return page;
}

void GamesTableModel::Append(std::vector<GameRecord> page) {
    m_rows.insert(m_rows.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
}

int GamesTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int GamesTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant GamesTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()))
        return {};
    const GameRecord& g = m_rows[static_cast<std::size_t>(index.row())];
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Start:
        return Text(FormatTime(g.startMs));
    case Result:
        return QString(ResultName(g.result));
    case Moves:
        return g.moves;
    case CardsLeft:
        return g.cardsLeft;
    case Hints:
        return g.hints;
    case Level:
        return g.level;
    case Duration:
        // A game whose end lies before its start shows a zero duration, not a negative one.
        return Text(FormatDuration(std::max<std::int64_t>(g.endMs - g.startMs, 0)));
    case Deal:
        return Text(ShownText(g.deal));
    default:
        return {};
    }
}

QVariant GamesTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QString(kColumnTitles[section]);
}

bool GamesTableModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_more;
}

void GamesTableModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    std::vector<GameRecord> page = NextPage();
    // Announcing an empty page would give a last row before the first, such as 400 to 399.
    if (page.empty())
        return;
    const int before = static_cast<int>(m_rows.size());
    // The last row is inclusive: 200 rows held and 50 new ones announce 200 to 249.
    beginInsertRows({}, before, before + static_cast<int>(page.size()) - 1);
    Append(std::move(page));
    endInsertRows();
}

void GamesTableModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= ColumnCount)
        return;
    beginResetModel();
    m_order = kOrders[column];
    m_descending = order == Qt::DescendingOrder;
    m_rows.clear();
    // With no history open the order is only remembered, and the next Open reads in it.
    m_more = m_store.IsOpen();
    if (m_more)
        Append(NextPage());
    endResetModel();
}
