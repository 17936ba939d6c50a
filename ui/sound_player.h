#pragma once

#include "settings/settings.h"

#include <QObject>
#include <memory>
#include <optional>
#include <string>

class QSoundEffect;

// Plays the program's one wave file, asynchronously. Every failure is silent: a missing or unreadable
// file, a format Qt cannot play, no audio device at all.
class SoundPlayer : public QObject {
    Q_OBJECT
public:
    explicit SoundPlayer(QObject* parent = nullptr);
    ~SoundPlayer() override;

    // Starts playing `path` (a previous sound stops). False when the file does not exist; whether the
    // desktop could play it is not reported.
    bool Play(const std::string& path);
    // The last file handed to Play, for tests.
    const std::string& LastPath() const { return m_lastPath; }

private:
    std::unique_ptr<QSoundEffect> m_effect;
    std::string m_lastPath;
};

// The start-up sound: `SoundFile` resolved against `programFolder` when PlaySoundStartup2 is set and
// the name is not empty; none otherwise.
std::optional<std::string> StartupSoundPath(const Settings& settings, const std::string& programFolder);

// Called once by the start-up, after the settings are loaded (never after the options dialog): plays
// the start-up sound if the settings ask for it. True when a sound was started.
bool PlayStartupSound(SoundPlayer& player, const Settings& settings);
