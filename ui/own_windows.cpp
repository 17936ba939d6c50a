/*
 * An event filter on the application object sees each widget's show event and registers the window
 * with the session, until the returned object is destroyed.
 */
#include "ui/own_windows.h"

#include "engine/game_session.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

class OwnWindowFilter : public QObject {
public:
    explicit OwnWindowFilter(GameSession& session) : m_session(session) {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && object->isWidgetType()) {
            const auto* widget = static_cast<QWidget*>(object);
            // internalWinId only reads the handle, where winId would create one; zero means there
            // is none yet.
            if (widget->isWindow() && widget->internalWinId() != 0)
                m_session.RegisterOwnWindow(static_cast<std::uint64_t>(widget->internalWinId()));
        }
        // False lets the event go on to its receiver.
        return false;
    }

private:
    GameSession& m_session;
};

} // namespace

std::unique_ptr<QObject> WatchOwnWindows(GameSession& session) {
    if (!qApp)
        return nullptr;
    auto filter = std::make_unique<OwnWindowFilter>(session);
    qApp->installEventFilter(filter.get()); // removed by the filter's destruction
    return filter;
}
