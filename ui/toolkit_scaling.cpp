/*
 * Switches Qt's scaling off through the process environment, which Qt reads while the application
 * object starts.
 */
#include "ui/toolkit_scaling.h"

#include <QByteArray>
#include <QtGlobal>

void DisableToolkitScaling() {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", QByteArray("0"));
    for (const char* factor : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR"})
        qunsetenv(factor);
}
