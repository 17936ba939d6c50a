#include "ui/sound_player.h"

#include "settings/paths.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

// How long a sound that is cut short may take to end before it is killed.
constexpr int kStopMilliseconds = 200;

} // namespace

const std::vector<SoundPlayer::Command>& SoundPlayer::DesktopPlayers() {
    static const std::vector<Command> players{
        {"pw-play", {}},
        {"paplay", {}},
        {"aplay", {"--quiet"}},
    };
    return players;
}

SoundPlayer::SoundPlayer(QObject* parent, std::vector<std::string> folders)
    : QObject(parent), m_folders(std::move(folders)) {}

SoundPlayer::~SoundPlayer() {
    StopPlaying();
}

bool SoundPlayer::Play(const std::string& path) {
    m_lastPath = path;
    const QFileInfo file(QString::fromStdString(path));
    if (!file.isFile())
        return false;
    StopPlaying();
    // The path is absolute, so that no file's name (one that starts with a dash) reads as an option.
    m_file = file.absoluteFilePath();
    m_next = 0;
    StartNextPlayer();
    return m_process != nullptr;
}

void SoundPlayer::StartNextPlayer() {
    QStringList folders;
    for (const std::string& folder : m_folders)
        folders << QString::fromStdString(folder);
    const std::vector<Command>& players = DesktopPlayers();
    for (; m_next < players.size(); ++m_next) {
        const Command& player = players[m_next];
        const QString program =
            QStandardPaths::findExecutable(QString::fromStdString(player.program), folders);
        if (program.isEmpty())
            continue;
        ++m_next;
        QStringList arguments;
        for (const std::string& argument : player.arguments)
            arguments << QString::fromStdString(argument);
        arguments << m_file;
        m_process = std::make_unique<QProcess>();
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->setStandardErrorFile(QProcess::nullDevice());
        // A player that fails hands over to the next one; the process is replaced only once its own
        // signal has returned.
        const auto tryNext = [this, attempt = m_attempt] {
            QMetaObject::invokeMethod(
                this,
                [this, attempt] {
                    if (attempt == m_attempt)
                        StartNextPlayer();
                },
                Qt::QueuedConnection);
        };
        QProcess* process = m_process.get();
        connect(process, &QProcess::finished, this, [tryNext](int exitCode, QProcess::ExitStatus status) {
            if (exitCode != 0 || status != QProcess::NormalExit)
                tryNext();
        });
        connect(process, &QProcess::errorOccurred, this, [tryNext](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                tryNext();
        });
        // Started directly, not through a shell.
        m_process->start(program, arguments, QIODevice::NotOpen);
        return;
    }
}

bool SoundPlayer::WaitForEnd(int milliseconds) {
    return !m_process || m_process->state() == QProcess::NotRunning ||
           m_process->waitForFinished(milliseconds);
}

void SoundPlayer::StopPlaying() {
    // A hand-over to the next player that is still on its way is dropped.
    ++m_attempt;
    if (!m_process)
        return;
    m_process->disconnect(this);
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(kStopMilliseconds)) {
            m_process->kill();
            m_process->waitForFinished(kStopMilliseconds);
        }
    }
    m_process.reset();
}

std::optional<std::string> StartupSoundPath(const Settings& settings, const std::string& programFolder) {
    if (settings.playSoundStartup2 == 0 || settings.soundFile.empty())
        return std::nullopt;
    return ResolvePath(programFolder, settings.soundFile);
}

bool PlayStartupSound(SoundPlayer& player, const Settings& settings) {
    const auto path = StartupSoundPath(settings, GetProgramFolder());
    return path && player.Play(*path);
}
