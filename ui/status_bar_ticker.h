#pragma once

#include "news/ticker_text.h"

#include <QByteArray>
#include <QColor>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Config;
class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

// The news ticker: a small bar at the window's bottom right that shows the current announcements of a
// file fetched once at start-up, white on red. A text that fits stands still; a longer one moves one
// character to the left every 150 ms. The texts are chosen anew every second and the bar goes away
// for good when none is current. A screen reader finds it as a label named with the whole
// announcement, whose text moves. The download runs in the background; every failure (a refused
// address, no answer, a file over 64 KiB, nothing current) leaves the bar hidden and says nothing.
class StatusBarTicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 83;
    static constexpr int kHeight = 14;
    static constexpr int kScrollMs = 150;
    static constexpr int kSelectMs = 1000;
    static constexpr qint64 kMaxFileBytes = 64 * 1024;
    // The whole download, however steadily the server trickles, ends after this long.
    static constexpr int kDownloadDeadlineMs = 15000;

    enum class Phase { Idle, Downloading, Running, Ended };

    explicit StatusBarTicker(QWidget* parent);
    ~StatusBarTicker() override;

    // The bar's place in a window's client area of size `client`: 85 from the right, 14 from the bottom.
    static QRect BarRect(const QSize& client);

    void Init(std::string address, std::vector<std::string> keywords, QColor textColour, QColor backColour);
    // Starts the download. False, and the ticker stays off, when the address is refused.
    bool Start();
    // Runs the ticker on an announcement file already at hand, as the download does with what it
    // fetched (for previews; a started ticker takes no second file).
    void Run(std::string_view fileText);
    // The wall clock the announcements' times are compared with; tests set their own.
    void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }
    // A shorter deadline for the whole download than kDownloadDeadlineMs, for tests; before Start.
    void SetDownloadDeadline(int ms) { m_deadlineTimer.setInterval(ms); }

    Phase GetPhase() const { return m_phase; }
    // The text chosen last; empty when nothing is current.
    const std::string& CurrentText() const { return m_text; }
    // What the bar shows now (the scrolled frame).
    QString ShownFrame() const;
    // The text is longer than the bar and moves.
    bool Moves() const { return m_wideText.size() > m_fits; }
    // Why the ticker stopped before showing anything; empty otherwise. For tests and the bug report.
    const std::string& Problem() const { return m_problem; }

signals:
    // The ticker has ended: nothing current, or the download failed.
    void ended();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnReadyRead();
    void OnFinished();
    void OnDeadline();
    void OnRedirected(const QUrl& target);
    // Lets go of the reply without hearing from it again.
    void DropReply();
    void OnScrollTick();
    void OnSelectTick();
    void Stop(std::string problem);
    void Select();

    std::string m_address;
    std::vector<std::string> m_keywords;
    QColor m_textColour = Qt::white;
    QColor m_backColour = Qt::red;
    std::function<std::time_t()> m_clock;

    std::unique_ptr<QNetworkAccessManager> m_network;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_received;

    Phase m_phase = Phase::Idle;
    std::string m_problem;
    TickerSchedule m_schedule;
    long long m_elapsed = 0;
    std::string m_text;
    std::u32string m_wideText;
    std::size_t m_fits = 0; // characters of m_wideText the bar holds, measured once per text
    std::u32string m_frame;
    TickerScroller m_scroller;
    QTimer m_scrollTimer;
    QTimer m_selectTimer;
    QTimer m_deadlineTimer;
};

// Our announcement file; key Address of section TICKER in the settings file replaces it.
inline constexpr const char* kDefaultTickerAddress =
    "https://twinfold-aide.example.org/tickertext/ticker.txt";
std::string TickerAddress(const Config& config);

// Whether a Ctrl key is held down now.
bool ControlKeyHeld();

// The start-up's step: unless Ctrl is held (`controlHeld`, asked twice as the window opens), sets the
// ticker up with the address from `config`, this program's keywords and its colours, and starts it.
// False when the ticker stays off.
bool StartTickerUnlessControlHeld(StatusBarTicker& ticker, const Config& config,
                                  const std::function<bool()>& controlHeld = ControlKeyHeld);
