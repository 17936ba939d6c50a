/*
 * Plays a wave file through a QSoundEffect that the player owns, and works out from the settings
 * whether a start-up sound is due.
 */
#include "ui/sound_player.h"

#include "settings/paths.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

SoundPlayer::SoundPlayer(QObject* parent) : QObject(parent) {}

// Defined here because the unique_ptr needs the complete QSoundEffect type to delete it.
SoundPlayer::~SoundPlayer() = default;

bool SoundPlayer::Play(const std::string& path) {
    // Recorded before the file check, so a path that fails is remembered too.
    m_lastPath = path;
    const QFileInfo file(QString::fromStdString(path));
    if (!file.isFile())
        return false;
    // A new effect each time: QSoundEffect keeps its decoded source, and a changed file must be read anew.
    m_effect = std::make_unique<QSoundEffect>();
    m_effect->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    m_effect->play();
    return true;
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
