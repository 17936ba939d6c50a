/*
 * Gives the fixed text shown for a status; the two monitoring statuses share one.
 */
#include "board/status_text.h"

const char* StatusString(StatusText id) {
    switch (id) {
    case StatusText::GameNotFound:
        return "Game Not Found";
    case StatusText::Playing:
        return "Playing";
    case StatusText::Waiting:
        return " Waiting";
    case StatusText::NoMovesLeft:
        return "No moves left";
    case StatusText::Monitoring:
    case StatusText::MonitoringGame:
        return "Monitoring game...";
    case StatusText::NoColourMode:
        return "256 color mode is not supported";
    }
    // A value without a case gets an empty string, so callers never receive null.
    return "";
}
