/*
 * Sorts stops into the user's own and the others, words the notice for a stop and passes it to the
 * desktop's notifications.
 */
#include "engine/stop_notice.h"

#include "platform/desktop_notifications.h"

#include <cctype>

struct DesktopNotifier::Impl {
    DesktopNotifications notifications;
};

DesktopNotifier::DesktopNotifier() : m_impl(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
DesktopNotifier::~DesktopNotifier() = default;

bool DesktopNotifier::Notify(const StopNotice& notice, std::string& problem) {
    return m_impl->notifications.Send(notice.summary, notice.body, problem);
}

bool StoppedByUser(StopReason reason) {
    switch (reason) {
    case StopReason::None:
    case StopReason::HeldButton:
    case StopReason::UserPressed:
    case StopReason::MouseMoved:
        return true;
    case StopReason::GameEnded:
    case StopReason::WindowLost:
    case StopReason::TimeLimit:
    case StopReason::WorkerFailed:
    case StopReason::ClicksUnanswered:
        return false;
    }
    // An unknown value counts as the user's own stop.
    return true;
}

StopNotice MakeStopNotice(const std::string& why, int won, int played) {
    StopNotice notice;
    notice.summary = "Autoplay stopped";
    std::string sentence = why.empty() ? "It stopped by itself" : why;
    // The fallback above keeps the sentence from being empty, so index 0 is a real character. The
    // cast matters because toupper is undefined for negative char values.
    sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    if (!sentence.ends_with("."))
        sentence += ".";
    // The noun follows `played`, not `won`: "the game ended" with 1 of 3 gives "The game ended.
    // Won 1 of 3 games."
    notice.body = sentence + " " +
                  (played == 0 ? std::string("No game was played to its end.")
                               : "Won " + std::to_string(won) + " of " + std::to_string(played) +
                                     (played == 1 ? " game." : " games."));
    return notice;
}
