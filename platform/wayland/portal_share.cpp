/*
 * Opens a screen share while carrying a one-line token from one start to the next. OpenShare
 * checks the offer and the stored token before it touches the session, then creates, selects and
 * starts in that order. A failed step ends the share, except that a selection may be tried once
 * more without its token. File errors are not reported: an unreadable token counts as none.
 */
#include "platform/wayland/portal_share.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace {

// A start with a kept token answers at once; one that waits longer shows a dialog.
constexpr int kKeptStartTimeoutMs = 10000;

} // namespace

RestoreTokenFile::RestoreTokenFile(std::string folder, std::string name)
    : m_folder(std::move(folder)), m_name(std::move(name)) {}

std::string RestoreTokenFile::Read() const {
    if (m_folder.empty())
        return {};
    std::ifstream in(std::filesystem::path(m_folder) / m_name);
    std::string token;
    std::getline(in, token);
    return token;
}

void RestoreTokenFile::Write(const std::string& token) const {
    if (m_folder.empty())
        return;
    std::error_code ignored;
    std::filesystem::create_directories(m_folder, ignored);
    // The temporary stream closes at the end of the statement, so the token is written out before
    // Write returns.
    std::ofstream(std::filesystem::path(m_folder) / m_name, std::ios::trunc) << token << '\n';
}

void RestoreTokenFile::Remove() const {
    if (m_folder.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(m_folder) / m_name, ignored);
}

std::optional<PortalSession::Share> OpenShare(PortalSession& session, PortalSession::Kind kind,
                                              const PortalSession::Offer& offer,
                                              const RestoreTokenFile& token, std::string& problem,
                                              ShareAsk ask) {
    using Kind = PortalSession::Kind;
    const bool keeps = kind == Kind::ScreenCast ? offer.keepsWatching : offer.keepsRemote;
    if (kind == Kind::RemoteDesktop && !offer.remote) {
        problem = offer.noRemote;
        return std::nullopt;
    }
    // Where the portal keeps no answer, a token left in the file is not read, so KeptOnly stops
    // just below.
    std::string saved = keeps ? token.Read() : std::string();
    if (ask == ShareAsk::KeptOnly && saved.empty()) {
        problem = "No permission to share the screen is kept.";
        return std::nullopt;
    }
    if (!session.CreateSession(kind, problem))
        return std::nullopt;
    // The call that carries the token is the one that can refuse it.
    const auto select = [&](const std::string& restore, std::string& why) {
        return kind == Kind::ScreenCast ? session.SelectSources(offer, restore, why)
                                        : session.SelectDevices(offer, restore, why);
    };
    if (!select(saved, problem)) {
        // A selection that failed because the session ended says nothing about the token, so the
        // file stays.
        if (saved.empty() || session.Closed())
            return std::nullopt;
        token.Remove();
        if (ask == ShareAsk::KeptOnly)
            return std::nullopt;
        saved.clear();
        // Drops the first refusal's sentence, so a retry that succeeds leaves no stale problem
        // behind.
        problem.clear();
        if (!select(saved, problem))
            return std::nullopt;
    }
    // SelectDevices has already carried the token here, so the sources go without one.
    if (kind == Kind::RemoteDesktop && !session.SelectSources(offer, {}, problem))
        return std::nullopt;
    std::optional<PortalSession::Share> share = session.Start(
        problem, ask == ShareAsk::KeptOnly ? kKeptStartTimeoutMs : PortalSession::kDialogTimeoutMs);
    // A failed or timed-out start returns before the file is touched.
    if (!share || !keeps)
        return share;
    if (share->restoreToken)
        token.Write(*share->restoreToken);
    else if (!saved.empty())
        token.Remove();
    return share;
}
