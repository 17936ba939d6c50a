#pragma once

#include "history/history_store.h"

#include <QAbstractTableModel>
#include <string>
#include <vector>

// Every recorded game as rows of the Statistics window's table, read from the history a page at a time
// as the view scrolls to them, so that a history of a million games opens as fast as one of ten. Sorting
// is the database's: a click on a column's title reads the first page again in that order.
class GamesTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Start, Result, Moves, CardsLeft, Hints, Level, Duration, Deal, ColumnCount };
    static constexpr int kPageRows = 200;

    explicit GamesTableModel(QObject* parent = nullptr);

    // Reads the history at `path` again from its newest game, in the order chosen last. False, with
    // Problem() saying why, when it cannot be read; the table is empty then.
    bool Open(const std::string& path);
    // Only the games that started in `range`, from the next Open on.
    void SetRange(StartRange range) { m_range = range; }
    const std::string& Problem() const { return m_store.Problem(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    // The page after the rows held; m_more says afterwards whether the history has more.
    std::vector<GameRecord> NextPage();
    void Append(std::vector<GameRecord> page);

    HistoryStore m_store;
    std::vector<GameRecord> m_rows;
    bool m_more = false;
    GameOrder m_order = GameOrder::Start;
    bool m_descending = true;
    StartRange m_range;
};
