#pragma once

#include "ui/statistics_page.h"

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

class QChartView;
class QComboBox;
class QLabel;
class GamesTableModel;
class QCheckBox;
class QDate;
class QDateEdit;
class QTableView;
class QTableWidget;

// The Statistics window: games, wins, win rate and time played today, this week and in all; a chart
// of games and wins per hour or per day with the win rate over it; every game in a table that sorts by
// any column and copies a game's deal; and an export of every game as CSV. It reads the history when it
// opens and on Refresh, and never writes it. The table reads only the rows in view; the figures are
// added up on a thread of their own and shown when they are ready, so that the window opens at once
// however long the history.
class StatisticsWindow : public QDialog {
    Q_OBJECT
public:
    using Clock = std::function<std::int64_t()>; // the present, in milliseconds since the epoch

    StatisticsWindow(std::string historyPath, Clock now, QWidget* parent = nullptr);
    ~StatisticsWindow() override;

    // Reads the history again.
    void Refresh();
    // Waits for the figures being added up and shows them.
    void WaitForFigures();
    bool FiguresShown() const { return m_figuresShown; }
    // Shows the chart by hour or by day.
    void ShowSpan(Span span);
    // Puts the deal of the table's current row on the clipboard.
    void CopyDeal();
    // Writes every game to `file`; false, with the reason in the status line, when it could not.
    bool ExportTo(const QString& file);
    // The records and the table of the games of the days from `from` to `to`, both included; or of
    // every game again.
    void ShowDays(const QDate& from, const QDate& to);
    void ShowAllDays();
    // Empties the history, keeping the old one as a dated copy beside it (the Reset button asks first);
    // false, with the reason in the status line, when it could not.
    bool ResetHistory();

    const StatisticsPage& Page() const { return m_page; }

private:
    void ShowFigures(StatisticsPage page);
    void ShowProblem(const std::string& problem);
    void FillSummary();
    void FillChart();
    void AskAndExport();
    void AskAndReset();
    StartRange Days() const;
    void FillRecords();

    std::string m_historyPath;
    Clock m_now;
    StatisticsPage m_page;
    Span m_span = Span::Day;
    std::thread m_adding; // adds up the figures; joined before another starts and on closing
    bool m_figuresShown = false;

    QLabel* m_problem = nullptr;
    QTableWidget* m_summary = nullptr;
    QCheckBox* m_someDays = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QLabel* m_records = nullptr;
    QComboBox* m_spanChoice = nullptr;
    QChartView* m_chart = nullptr;
    GamesTableModel* m_games = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_status = nullptr;
};
