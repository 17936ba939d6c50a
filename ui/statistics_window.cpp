/*
 * Lays out the statistics dialog once in the constructor and fills it again on each refresh.
 * Refresh opens the table on the window's thread and starts a worker that loads a StatisticsPage
 * of its own; the finished page comes back as a queued call to ShowFigures, which stores it in
 * m_page and fills the summary, the records and the chart from it. m_adding holds one worker at a
 * time and has to be joined before it is assigned again or destroyed. Changing the chart's span
 * redraws from m_page without reading the history.
 */
#include "ui/statistics_window.h"

#include "ui/games_table_model.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <iterator>
#include <memory>

namespace {

constexpr int kSummaryColumns = 4; // games, wins, win rate, time played
constexpr QSize kInitialSize{860, 720};
constexpr int kMeasuredRows = 50;
constexpr int kDefaultDays = 30; // the days offered when the choice is first turned on
constexpr int kRowPadding = 8;   // pixels above and below a summary line's text

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The day is part of an hour's label because 48 hours hold each clock hour twice: 14:00 yesterday
// and 14:00 today would read the same, and a QBarCategoryAxis does not take a category it already
// has.
QString BucketLabel(std::int64_t startMs, Span span) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(startMs);
    return at.toString(span == Span::Hour ? "dd HH:00" : "MM-dd");
}

} // namespace

StatisticsWindow::StatisticsWindow(std::string historyPath, Clock now, QWidget* parent)
    : QDialog(parent), m_historyPath(std::move(historyPath)), m_now(std::move(now)) {
    setObjectName("statisticsWindow");
    setWindowTitle("Statistics");
    auto* layout = new QVBoxLayout(this);

    m_problem = new QLabel(this);
    m_problem->setObjectName("problem");
    m_problem->setWordWrap(true);
    layout->addWidget(m_problem);

    m_summary = new QTableWidget(3, kSummaryColumns, this);
    m_summary->setObjectName("summary");
    m_summary->setHorizontalHeaderLabels({"Games", "Wins", "Win rate", "Time played"});
    m_summary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_summary->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_summary->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_summary->verticalHeader()->setDefaultSectionSize(m_summary->fontMetrics().height() + kRowPadding);
    m_summary->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_summary->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_summary->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_summary->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(m_summary);

    // The records and the table follow the days chosen here; the summary and the chart keep to theirs.
    auto* days = new QHBoxLayout;
    m_someDays = new QCheckBox("Only the days from", this);
    m_someDays->setObjectName("someDays");
    const QDate today = QDateTime::fromMSecsSinceEpoch(m_now()).date();
    // Both ends count, hence the + 1: with 30 days and today the 30th, the first date is the 1st,
    // not the last day of the month before.
    m_from = new QDateEdit(today.addDays(-kDefaultDays + 1), this);
    m_to = new QDateEdit(today, this);
    for (QDateEdit* edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat("yyyy-MM-dd");
        edit->setEnabled(false);
        connect(edit, &QDateEdit::dateChanged, this, [this] {
            if (m_someDays->isChecked())
                Refresh();
        });
    }
    connect(m_someDays, &QCheckBox::toggled, this, [this](bool on) {
        m_from->setEnabled(on);
        m_to->setEnabled(on);
        Refresh();
    });
    days->addWidget(m_someDays);
    days->addWidget(m_from);
    days->addWidget(new QLabel("to", this));
    days->addWidget(m_to);
    days->addStretch(1);
    layout->addLayout(days);

    m_records = new QLabel(this);
    m_records->setObjectName("records");
    m_records->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_records);

    m_spanChoice = new QComboBox(this);
    m_spanChoice->setObjectName("span");
    m_spanChoice->addItem(QString("Per day, last %1 days").arg(StatisticsPage::kChartDays));
    m_spanChoice->addItem(QString("Per hour, last %1 hours").arg(StatisticsPage::kChartHours));
    // activated is emitted for the user's choice only, not for the setCurrentIndex in ShowSpan, so
    // the two do not call each other in a circle. Index 0 is the day, as added above; ShowSpan
    // relies on the same order.
    connect(m_spanChoice, &QComboBox::activated, this,
            [this](int index) { ShowSpan(index == 0 ? Span::Day : Span::Hour); });
    layout->addWidget(m_spanChoice, 0, Qt::AlignLeft);

    m_chart = new QChartView(this);
    m_chart->setObjectName("chart");
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->setMinimumHeight(240);
    layout->addWidget(m_chart, 1);

    m_games = new GamesTableModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName("games");
    m_table->setModel(m_games);
    // The indicator is set first because setSortingEnabled(true) sorts at once by the column it
    // shows; the newest games thus come first from the start.
    m_table->horizontalHeader()->setSortIndicator(GamesTableModel::Start, Qt::DescendingOrder);
    m_table->setSortingEnabled(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Columns fit the first rows: measuring every cell of a long table would slow the opening.
    m_table->horizontalHeader()->setResizeContentsPrecision(kMeasuredRows);
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copy = new QAction("&Copy deal", m_table);
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut works only while the table itself has the focus, so Ctrl+C on text selected in
    // the records label still copies that text.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &StatisticsWindow::CopyDeal);
    m_table->addAction(copy);
    layout->addWidget(m_table, 1);

    m_status = new QLabel(this);
    m_status->setObjectName("status");
    layout->addWidget(m_status);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* copyButton = buttons->addButton("&Copy deal", QDialogButtonBox::ActionRole);
    QPushButton* exportButton = buttons->addButton("&Export to CSV...", QDialogButtonBox::ActionRole);
    QPushButton* refreshButton = buttons->addButton("&Refresh", QDialogButtonBox::ActionRole);
    QPushButton* resetButton = buttons->addButton("Re&set...", QDialogButtonBox::ResetRole);
    resetButton->setObjectName("reset");
    connect(resetButton, &QPushButton::clicked, this, &StatisticsWindow::AskAndReset);
    exportButton->setObjectName("export");
    connect(copyButton, &QPushButton::clicked, this, &StatisticsWindow::CopyDeal);
    connect(exportButton, &QPushButton::clicked, this, &StatisticsWindow::AskAndExport);
    connect(refreshButton, &QPushButton::clicked, this, &StatisticsWindow::Refresh);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    resize(kInitialSize);
    Refresh();
}

// A std::thread destroyed while joinable ends the program, and the worker still needs `this` to
// queue its result. Closing during a long load waits here until the load is done.
StatisticsWindow::~StatisticsWindow() {
    if (m_adding.joinable())
        m_adding.join();
}

void StatisticsWindow::Refresh() {
    // Assigning a new thread to one still joinable would call std::terminate. Joining also means
    // that a refresh during a load waits for that load to end.
    if (m_adding.joinable())
        m_adding.join();
    const StartRange days = Days();
    m_games->SetRange(days);
    m_games->Open(m_historyPath);
    m_table->resizeColumnsToContents();
    // A history that cannot be read is said by the figures' reading, in the window's own words.
    ShowProblem("");
    m_figuresShown = false;
    m_status->setText("Adding up the games...");
    // The path, the time and the days are copied here on the window's thread, so the worker reads
    // no member and no widget; it uses `this` only as the receiver of the queued call.
    m_adding = std::thread([this, path = m_historyPath, now = m_now(), days] {
        StatisticsPage page;
        page.Load(path, now, days);
        // Queued to the window's thread; the window joins this thread before it goes, so it is there.
        QMetaObject::invokeMethod(
            this, [this, page = std::move(page)]() mutable { ShowFigures(std::move(page)); },
            Qt::QueuedConnection);
    });
}

// Once the thread is joined, its call to ShowFigures is already in this window's event queue;
// sending the posted MetaCall events runs it now instead of at a later turn of the event loop.
void StatisticsWindow::WaitForFigures() {
    if (m_adding.joinable())
        m_adding.join();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

// m_page is replaced first, as the Fill methods read it and take no argument. The status line is
// cleared here, so a message meant to stay must be set after this has run.
void StatisticsWindow::ShowFigures(StatisticsPage page) {
    m_page = std::move(page);
    ShowProblem(m_page.Problem());
    m_status->clear();
    FillSummary();
    FillRecords();
    FillChart();
    m_figuresShown = true;
}

void StatisticsWindow::ShowProblem(const std::string& problem) {
    m_problem->setText(Text(problem));
    m_problem->setVisible(!problem.empty());
}

void StatisticsWindow::ShowSpan(Span span) {
    m_span = span;
    m_spanChoice->setCurrentIndex(span == Span::Day ? 0 : 1);
    FillChart();
}

void StatisticsWindow::FillSummary() {
    const auto rows = m_page.Summary();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto& row = rows[r];
        m_summary->setVerticalHeaderItem(r, new QTableWidgetItem(Text(row.period)));
        const QString cells[kSummaryColumns] = {QString::number(row.games), QString::number(row.wins),
                                                Text(row.winRate), Text(row.timePlayed)};
        for (int c = 0; c < kSummaryColumns; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_summary->setItem(r, c, item);
        }
    }
    // As tall as its rows: the chart and the table take the rest.
    int height = m_summary->horizontalHeader()->height() + 2 * m_summary->frameWidth();
    for (int r = 0; r < m_summary->rowCount(); ++r)
        height += m_summary->rowHeight(r);
    // With a header of 26 pixels, a frame of 1 and three rows of 24 this is 26 + 2 + 72 = 100.
    m_summary->setFixedHeight(height);
}

void StatisticsWindow::FillRecords() {
    QString text;
    for (const auto& [title, line] : m_page.RecordLines())
        text += (text.isEmpty() ? "" : "\n") + Text(title) + ": " + Text(line);
    m_records->setText(text);
}

// The end is midnight after the later day, so that day counts whole. The dates may be chosen in
// either order: from the 9th to the 7th gives the start of the 7th to the start of the 10th, three
// days. startOfDay is asked for each end because a day on which the clocks change does not have 24
// hours.
StartRange StatisticsWindow::Days() const {
    if (!m_someDays->isChecked())
        return {};
    const QDate from = std::min(m_from->date(), m_to->date());
    const QDate to = std::max(m_from->date(), m_to->date());
    return {from.startOfDay().toMSecsSinceEpoch(), to.addDays(1).startOfDay().toMSecsSinceEpoch()};
}

void StatisticsWindow::ShowDays(const QDate& from, const QDate& to) {
    // Without the blockers each changed date and the box could start a Refresh of its own, with
    // the range half set. The box's handler is silenced as well, so the date fields are enabled by
    // hand below.
    const QSignalBlocker blockFrom(m_from), blockTo(m_to), blockChoice(m_someDays);
    m_from->setDate(from);
    m_to->setDate(to);
    m_someDays->setChecked(true);
    m_from->setEnabled(true);
    m_to->setEnabled(true);
    Refresh();
}

void StatisticsWindow::ShowAllDays() {
    m_someDays->setChecked(false); // refreshes when it was on
}

bool StatisticsWindow::ResetHistory() {
    std::string keptAs;
    const std::string problem = StatisticsPage::Reset(m_historyPath, m_now(), keptAs);
    if (!problem.empty()) {
        m_status->setText(Text(problem));
        return false;
    }
    // ShowFigures clears the status line, so the figures are awaited first; set before them, the
    // message with the copy's name would vanish as they arrived.
    Refresh();
    WaitForFigures();
    m_status->setText("The statistics start again; the old history is kept as " + Text(keptAs));
    return true;
}

void StatisticsWindow::AskAndReset() {
    const auto answer = QMessageBox::question(
        this, "Reset the statistics",
        "Start the statistics again from no games? The history so far is kept as a dated copy beside it.",
        QMessageBox::Reset | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Reset)
        ResetHistory();
}

void StatisticsWindow::FillChart() {
    const std::vector<Bucket> buckets = m_page.Chart(m_span);
    auto chart = std::make_unique<QChart>();
    auto* games = new QBarSet("Games");
    auto* wins = new QBarSet("Wins");
    auto* rate = new QLineSeries;
    rate->setName("Win rate %");
    QStringList labels;
    // Starts at 1 so that a page without games still gives the count axis a range, 0 to 1 and not
    // 0 to 0.
    int highest = 1;
    for (int i = 0; i < static_cast<int>(buckets.size()); ++i) {
        const Tally& t = buckets[i].tally;
        *games << t.games;
        *wins << t.wins;
        highest = std::max(highest, t.games);
        // i is also the category's position on the axis below, so each point stands over its bars.
        // Games of 4, 0 and 2 give points at 0 and 2, and the line runs straight across the gap.
        if (t.games > 0) // an hour without games has no rate, not a rate of 0
            rate->append(i, t.WinRate());
        labels << BucketLabel(buckets[i].startMs, m_span);
    }
    auto* bars = new QBarSeries;
    bars->append(games);
    bars->append(wins);
    chart->addSeries(bars);
    chart->addSeries(rate);

    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    categories->setLabelsAngle(-90);
    chart->addAxis(categories, Qt::AlignBottom);
    auto* count = new QValueAxis;
    count->setRange(0, highest);
    count->setLabelFormat("%d");
    count->setTitleText("games");
    chart->addAxis(count, Qt::AlignLeft);
    auto* percent = new QValueAxis;
    percent->setRange(0, 100);
    percent->setLabelFormat("%d %%");
    percent->setTitleText("win rate");
    chart->addAxis(percent, Qt::AlignRight);
    // Axes are attached once they and the series are in the chart, as attachAxis requires. Bars
    // and line share the categories, but each has its own vertical scale: counts on the left,
    // percent on the right.
    bars->attachAxis(categories);
    bars->attachAxis(count);
    rate->attachAxis(categories);
    rate->attachAxis(percent);
    chart->legend()->setAlignment(Qt::AlignTop);
    // The view owns the chart it is given and lets go of the one before, which is ours to delete.
    const std::unique_ptr<QChart> old(m_chart->chart());
    m_chart->setChart(chart.release());
}

void StatisticsWindow::CopyDeal() {
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid()) {
        m_status->setText("Choose a game in the table to copy its deal.");
        return;
    }
    // The view shows m_games directly, with no proxy model between, so the view's row is the
    // model's row after sorting too.
    const QString deal = m_games->index(current.row(), GamesTableModel::Deal).data().toString();
    QApplication::clipboard()->setText(deal);
    m_status->setText("Copied the deal " + deal);
}

// Exports from the history file, not from the table: the days chosen in the window do not narrow
// it. It runs on the caller's thread, so the window does not respond until it is done.
bool StatisticsWindow::ExportTo(const QString& file) {
    const std::string problem = StatisticsPage::ExportCsv(m_historyPath, file.toStdString());
    m_status->setText(problem.empty() ? "Every game is written to " + file : Text(problem));
    return problem.empty();
}

void StatisticsWindow::AskAndExport() {
    const QString file = QFileDialog::getSaveFileName(this, "Export to CSV", "twinfold-games.csv",
                                                      "Comma-separated values (*.csv)");
    if (!file.isEmpty())
        ExportTo(file);
}
