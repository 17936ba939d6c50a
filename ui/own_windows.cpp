/*
 * An application-wide event filter catches widgets as they show and registers top-level ones with
 * the desktop, which must outlive the returned watcher.
 */
#include "ui/own_windows.h"

#include "platform/desktop.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

class OwnWindowFilter : public QObject {
public:
    explicit OwnWindowFilter(Desktop& desktop) : m_desktop(desktop) {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && object->isWidgetType()) {
            const auto* widget = static_cast<QWidget*>(object);
            // Reading internalWinId does not force a native window into being, as winId would;
            // zero means there is none yet.
            if (widget->isWindow() && widget->internalWinId() != 0)
                m_desktop.RegisterOwnWindow(static_cast<WindowId>(widget->internalWinId()));
        }
        return false;
    }

private:
    Desktop& m_desktop;
};

} // namespace

std::unique_ptr<QObject> WatchOwnWindows(Desktop& desktop) {
    if (!qApp)
        return nullptr;
    auto filter = std::make_unique<OwnWindowFilter>(desktop);
    qApp->installEventFilter(filter.get()); // removed by the filter's destruction
    return filter;
}
