#include "ui/own_windows.h"

#include "platform/desktop.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

class COwnWindowFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && object->isWidgetType()) {
            const auto* widget = static_cast<QWidget*>(object);
            if (widget->isWindow() && widget->internalWinId() != 0)
                CurrentDesktop().RegisterOwnWindow(static_cast<WindowId>(widget->internalWinId()));
        }
        return false;
    }
};

} // namespace

void RegisterOwnWindows() {
    static COwnWindowFilter* s_filter = nullptr;
    if (s_filter || !qApp)
        return;
    s_filter = new COwnWindowFilter(qApp); // lives as long as the application
    qApp->installEventFilter(s_filter);
}
