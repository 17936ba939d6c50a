/*
 * Fetches one announcement file and scrolls its current text in a small bar. Start checks the
 * address and sends the request, OnFinished hands the bytes to Run, and from there two timers
 * drive the bar, one choosing the text and one moving it. Each failure ends in Stop, which clears
 * the text, hides the bar and emits ended. A reply is taken out of m_reply before Stop is called,
 * so that late signals find nothing to do.
 */
#include "ui/status_bar_ticker.h"

#include "settings/config.h"
#include "ui/accessible_roles.h"
#include "ui/web_address.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <utility>

namespace {

// A server that neither answers nor closes must not keep the request open for the whole run.
constexpr int kTransferTimeoutMs = 15000;
// The bar is 14 pixels high; its text is a little smaller than the window's.
constexpr int kFontPixelSize = 11;

// Qt's words for a failed download, with a reason where Qt gives none: its refusal of compressed data
// ends in "Decompression failed: " and nothing after it.
std::string DownloadError(const QNetworkReply& reply) {
    std::string text = reply.errorString().trimmed().toStdString();
    if (!text.empty() && text.back() != ':')
        return text;
    const QByteArray encoding = reply.rawHeader("Content-Encoding");
    text += encoding.isEmpty()
                ? " no reason given (error " + std::to_string(static_cast<int>(reply.error())) + ")"
                : " the server's " + encoding.toStdString() + " data is damaged or unpacks too large";
    return text;
}

} // namespace

StatusBarTicker::StatusBarTicker(QWidget* parent)
    : QWidget(parent), m_clock([] { return std::time(nullptr); }) {
    InstallAccessibleRoles();
    setObjectName("statusBarTicker");
    setAccessibleDescription(tr("News"));
    setFixedSize(kWidth, kHeight);
    QFont small = font();
    small.setPixelSize(kFontPixelSize);
    setFont(small);
    // Hidden explicitly, a child widget does not appear when its parent is shown; Run shows it
    // once there is text.
    hide();
    m_scrollTimer.setInterval(kScrollMs);
    m_selectTimer.setInterval(kSelectMs);
    connect(&m_scrollTimer, &QTimer::timeout, this, &StatusBarTicker::OnScrollTick);
    connect(&m_selectTimer, &QTimer::timeout, this, &StatusBarTicker::OnSelectTick);
    m_deadlineTimer.setSingleShot(true);
    m_deadlineTimer.setInterval(kDownloadDeadlineMs);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &StatusBarTicker::OnDeadline);
}

StatusBarTicker::~StatusBarTicker() {
    // Quietly: an abort finishes the reply at once, and its handler would end the ticker and tell the
    // window, which is being destroyed around it.
    DropReply();
}

// Clearing m_reply and disconnecting come before abort, which emits finished while it runs:
// OnFinished would otherwise end the ticker with a message of its own. deleteLater is used because
// OnRedirected calls this from within a signal of the same reply.
void StatusBarTicker::DropReply() {
    m_deadlineTimer.stop();
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

// In a client area of 800 by 600 the bar starts at 715, 586 and ends 2 pixels short of the right
// edge.
QRect StatusBarTicker::BarRect(const QSize& client) {
    return {client.width() - 85, client.height() - kHeight, kWidth, kHeight};
}

void StatusBarTicker::Init(std::string address, std::vector<std::string> keywords, QColor textColour,
                           QColor backColour) {
    m_address = std::move(address);
    m_keywords = std::move(keywords);
    m_textColour = textColour;
    m_backColour = backColour;
}

bool StatusBarTicker::Start() {
    if (m_phase != Phase::Idle)
        return false;
    const AddressCheck check = CheckTickerAddress(m_address);
    if (!check.allowed) {
        Stop(check.refusal);
        return false;
    }
    m_network = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(QUrl(QString::fromStdString(m_address), QUrl::StrictMode));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Every redirect is checked as the first address was: Qt's own policies let http go to http anywhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(kTransferTimeoutMs);
    m_phase = Phase::Downloading;
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &StatusBarTicker::OnReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &StatusBarTicker::OnFinished);
    connect(m_reply, &QNetworkReply::redirected, this, &StatusBarTicker::OnRedirected);
    m_deadlineTimer.start();
    return true;
}

void StatusBarTicker::OnDeadline() {
    if (!m_reply)
        return;
    DropReply();
    const int ms = m_deadlineTimer.interval();
    Stop("the announcement file did not arrive within " +
         (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms"));
}

// Under the user-verified policy the reply does not follow a redirect until it is sent
// redirectAllowed, so each hop of a chain is checked here before it is requested.
void StatusBarTicker::OnRedirected(const QUrl& target) {
    if (!m_reply)
        return;
    const AddressCheck check = CheckTickerAddress(target.toString(QUrl::FullyEncoded).toStdString());
    if (check.allowed) {
        emit m_reply->redirectAllowed();
        return;
    }
    DropReply();
    Stop("redirect refused: " + check.refusal);
}

void StatusBarTicker::OnReadyRead() {
    if (!m_reply)
        return;
    // Reads at most one byte past the limit: 65536 bytes in all are accepted, the 65537th shows
    // that the file is too large, and no more than that is gathered here.
    m_received += m_reply->read(kMaxFileBytes + 1 - m_received.size());
    if (m_received.size() > kMaxFileBytes) {
        m_reply->abort(); // finishes the reply, which ends the ticker
    }
}

void StatusBarTicker::OnFinished() {
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    reply->deleteLater();
    m_reply = nullptr;
    m_deadlineTimer.stop();
    // The size is asked before the error because the abort in OnReadyRead also sets an error, and
    // the message would then speak of a failed download.
    if (m_received.size() > kMaxFileBytes)
        return Stop("the announcement file is larger than 64 KiB");
    if (reply->error() != QNetworkReply::NoError)
        return Stop("download failed: " + DownloadError(*reply));
    m_received += reply->readAll();
    if (m_received.size() > kMaxFileBytes)
        return Stop("the announcement file is larger than 64 KiB");

    // The view given to Run points into `received`, which lives until Run returns.
    const QByteArray received = std::exchange(m_received, {});
    Run(std::string_view(received.constData(), static_cast<std::size_t>(received.size())));
}

void StatusBarTicker::Run(std::string_view fileText) {
    if (m_phase == Phase::Running || m_phase == Phase::Ended)
        return;
    const std::vector<TickerRecord> records = ParseTickerText(fileText);
    if (records.empty())
        return Stop("the announcement file holds no announcement");

    m_schedule = TickerSchedule(records, m_keywords);
    m_phase = Phase::Running;
    m_elapsed = 0;
    Select();
    // With nothing current the bar stays hidden and the timers start all the same; if that is
    // still so at the first select tick, a second later, the ticker ends there.
    if (!m_text.empty()) {
        OnScrollTick();
        show();
    }
    m_scrollTimer.start();
    m_selectTimer.start();
}

void StatusBarTicker::Select() {
    std::string text = m_schedule.TextAt(m_clock(), m_elapsed);
    if (text == m_text)
        return;
    m_text = std::move(text);
    const QString whole = QString::fromUtf8(m_text.data(), static_cast<qsizetype>(m_text.size()));
    // A screen reader reads the whole announcement, not the part that shows.
    setAccessibleName(whole);
    // Whole code points and not UTF-16 units, so that scrolling by one character cannot cut a
    // surrogate pair in two.
    const QList<uint> points = whole.toUcs4();
    m_wideText.assign(points.begin(), points.end());
    const QFontMetrics metrics(font());
    m_fits = CharactersThatFit(m_wideText, width(), [&](const std::u32string& prefix) {
        return metrics.horizontalAdvance(
            QString::fromUcs4(prefix.data(), static_cast<qsizetype>(prefix.size())));
    });
}

void StatusBarTicker::OnSelectTick() {
    Select();
    if (m_text.empty())
        return Stop({});
    ++m_elapsed;
}

void StatusBarTicker::OnScrollTick() {
    // With room for 12 characters the frame keeps 13 at most; std::min stops resize from padding a
    // shorter frame.
    m_frame = m_scroller.Frame(m_wideText, m_fits);
    // Only what the bar can hold is drawn: one character more for the one cut at the right edge.
    m_frame.resize(std::min(m_frame.size(), m_fits + 1));
    update();
}

QString StatusBarTicker::ShownFrame() const {
    return QString::fromUcs4(m_frame.data(), static_cast<qsizetype>(m_frame.size()));
}

void StatusBarTicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_backColour);
    painter.setPen(m_textColour);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ShownFrame());
}

// Final: Start and Run do nothing once the phase is Ended. The state is cleared before ended is
// emitted, so a slot finds the ticker already hidden and empty.
void StatusBarTicker::Stop(std::string problem) {
    m_problem = std::move(problem);
    m_phase = Phase::Ended;
    m_scrollTimer.stop();
    m_selectTimer.stop();
    m_schedule = {};
    m_text.clear();
    m_wideText.clear();
    m_fits = 0;
    m_frame.clear();
    setAccessibleName({});
    hide();
    emit ended();
}

std::string TickerAddress(const Config& config) {
    return config.GetString("TICKER", "Address", kDefaultTickerAddress);
}

// Asks for the keys as they are now; the modifiers of the last handled event could be out of date
// while the window is being built.
bool ControlKeyHeld() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool StartTickerUnlessControlHeld(StatusBarTicker& ticker, const Config& config,
                                  const std::function<bool()>& controlHeld) {
    // An empty controlHeld counts as not held. When the key prevents the start, the ticker emits
    // nothing, whereas a refused address in Start emits ended.
    if (controlHeld && controlHeld())
        return false;
    ticker.Init(TickerAddress(config), TickerKeywords(), QColor(255, 255, 255), QColor(255, 0, 0));
    // Asked again just before the download, as a key pressed while the window built counts too.
    if (controlHeld && controlHeld())
        return false;
    return ticker.Start();
}
