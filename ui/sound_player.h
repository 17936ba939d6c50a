#pragma once

#include "settings/settings.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QProcess;

// Plays the program's one wave file, asynchronously, through a command-line player of the desktop's
// sound system found on the PATH: PipeWire's pw-play, PulseAudio's paplay, ALSA's aplay, in that order,
// the next one tried when one fails (pw-play on a desktop whose sound server is PulseAudio). Every
// failure is silent: a missing or unreadable file, a format no player can play, no audio device at
// all; with none of the players installed the sound is simply off.
class SoundPlayer : public QObject {
    Q_OBJECT
public:
    // A player: the program's name and the arguments that go before the file.
    struct Command {
        std::string program;
        std::vector<std::string> arguments;
    };
    // The desktop's players, in the order they are tried.
    static const std::vector<Command>& DesktopPlayers();

    // `folders`: where the players are looked for; empty, the PATH.
    explicit SoundPlayer(QObject* parent = nullptr, std::vector<std::string> folders = {});
    ~SoundPlayer() override;

    // Starts playing `path` (a sound still playing stops). False when the file does not exist or no
    // player is installed; whether the desktop could play it is not reported.
    bool Play(const std::string& path);
    // The last file handed to Play, for tests.
    const std::string& LastPath() const { return m_lastPath; }
    // Waits at most `milliseconds` for the sound started last to end; true when none plays any more.
    bool WaitForEnd(int milliseconds);

private:
    // Starts the first installed player from m_next on, or none when all have been tried.
    void StartNextPlayer();
    void StopPlaying();

    std::vector<std::string> m_folders;
    std::unique_ptr<QProcess> m_process;
    std::string m_lastPath;
    QString m_file;
    std::size_t m_next = 0;
    // Counts the sounds started and stopped, so that a failed player's hand-over to the next one,
    // which is queued, is dropped once another sound has begun.
    unsigned m_attempt = 0;
};

// The start-up sound: `SoundFile` resolved against `programFolder` when PlaySoundStartup2 is set and
// the name is not empty; none otherwise.
std::optional<std::string> StartupSoundPath(const Settings& settings, const std::string& programFolder);

// Called once by the start-up, after the settings are loaded (never after the options dialog): plays
// the start-up sound if the settings ask for it. True when a sound was started.
bool PlayStartupSound(SoundPlayer& player, const Settings& settings);
