#include "ui/accessible_roles.h"

#include "ui/status_bar_ticker.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <QWidget>

namespace {

// The news ticker. Qt has no marquee role: a label, with the state that says its text moves while it
// does, is the nearest it offers.
class TickerAccessible : public QAccessibleWidget {
public:
    explicit TickerAccessible(StatusBarTicker* ticker) : QAccessibleWidget(ticker, QAccessible::StaticText) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.marqueed = static_cast<const StatusBarTicker*>(widget())->Moves();
        return s;
    }
};

// Qt asks with each class name of the widget's hierarchy, most derived first.
QAccessibleInterface* RoleFor(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    // The name and the description are the widget's accessible ones.
    if (className == QLatin1String("BoardView"))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    if (className == QLatin1String("StatusPane"))
        return new QAccessibleWidget(widget, QAccessible::StatusBar);
    if (className == QLatin1String("StatusBarTicker"))
        return new TickerAccessible(static_cast<StatusBarTicker*>(widget));
    return nullptr;
}

} // namespace

void InstallAccessibleRoles() {
    // Qt keeps each factory once, and owns the interfaces it makes.
    QAccessible::installFactory(&RoleFor);
}
