#pragma once

#include "engine/stop_reason.h"

#include <memory>
#include <string>

// What the desktop is told when autoplay stops by itself, for a user who is not looking at the window.
struct StopNotice {
    std::string summary;
    std::string body; // why it stopped, and the games won of those played to their end
    friend bool operator==(const StopNotice&, const StopNotice&) = default;
};

// Shows a stop notice: a notification bubble, or the tray icon's message.
class StopNotifier {
public:
    virtual ~StopNotifier() = default;
    // False, with one sentence in `problem`, where it could not be shown.
    virtual bool Notify(const StopNotice& notice, std::string& problem) = 0;
};

// The notification service of the desktop's session bus.
class DesktopNotifier final : public StopNotifier {
public:
    DesktopNotifier();
    ~DesktopNotifier() override;
    bool Notify(const StopNotice& notice, std::string& problem) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A stop the user made (a button of theirs, the Stop button, the stop key, Ctrl+C, which all come as
// None): there is nothing to tell them.
bool StoppedByUser(StopReason reason);
// The notice for a stop `why` (words such as StopReasonText's) after `won` of `played` games.
StopNotice MakeStopNotice(const std::string& why, int won, int played);
