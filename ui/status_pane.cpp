#include "ui/status_pane.h"

#include "ui/accessible_roles.h"

StatusPane::StatusPane(const QString& what, QWidget* parent) : QWidget(parent) {
    InstallAccessibleRoles();
    // The skin below shows through, and its tooltip and click on the status line stay its own.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAccessibleDescription(what);
}

void StatusPane::SetText(const QString& text) {
    if (text != accessibleName())
        setAccessibleName(text);
}
