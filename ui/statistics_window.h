#pragma once

#include "ui/statistics_page.h"

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

class QChartView;
class QComboBox;
class QLabel;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;
class QTableWidget;

// The Statistics window: games, wins, win rate and time played today, this week and in all; a chart
// of games and wins per hour or per day with the win rate over it; the last games in a table that
// sorts by any column and copies a game's deal; and an export of every game as CSV. It reads the
// history when it opens and on Refresh, and never writes it.
class StatisticsWindow : public QDialog {
    Q_OBJECT
public:
    using Clock = std::function<std::int64_t()>; // the present, in milliseconds since the epoch

    StatisticsWindow(std::string historyPath, Clock now, QWidget* parent = nullptr);

    // Reads the history again.
    void Refresh();
    // Shows the chart by hour or by day.
    void ShowSpan(Span span);
    // Puts the deal of the table's current row on the clipboard.
    void CopyDeal();
    // Writes every game to `file`; false, with the reason in the status line, when it could not.
    bool ExportTo(const QString& file);

    const StatisticsPage& Page() const { return m_page; }

private:
    void FillSummary();
    void FillChart();
    void FillTable();
    void AskAndExport();

    std::string m_historyPath;
    Clock m_now;
    StatisticsPage m_page;
    Span m_span = Span::Day;

    QLabel* m_problem = nullptr;
    QTableWidget* m_summary = nullptr;
    QComboBox* m_spanChoice = nullptr;
    QChartView* m_chart = nullptr;
    QStandardItemModel* m_games = nullptr;
    QSortFilterProxyModel* m_sorted = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_status = nullptr;
};
