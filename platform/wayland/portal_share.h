#pragma once

#include "platform/wayland/portal_session.h"

#include <optional>
#include <string>

// The restore token of one kind of share, kept in a file of the program's state folder so that the
// portal can start the next session of that kind without its dialog. An empty folder keeps nothing.
class RestoreTokenFile {
public:
    RestoreTokenFile(std::string folder, std::string name);

    // The token kept; empty for none.
    std::string Read() const;
    // Keeps `token` in place of the last one (the portal's tokens serve one start each); the folder is
    // made when missing.
    void Write(const std::string& token) const;
    void Remove() const;

private:
    std::string m_folder;
    std::string m_name;
};

// Opens a share of `kind` on `session`, connected and its offer read, through the share dialog where
// the portal still shows one. Where the portal keeps the user's answer for that kind, the token kept
// in `token` is passed on and the one the portal gives back kept in its place; the token is dropped
// only when the portal refuses it (the call that carries it fails, or the start gives none back). A
// refused token is not asked with again: with `ask` Dialog the selection is made afresh without it;
// with KeptOnly (no user at hand to answer a dialog) the share fails then, and so it does without a
// kept token or when the portal does not start at once.
enum class ShareAsk { Dialog, KeptOnly };
std::optional<PortalSession::Share> OpenShare(PortalSession& session, PortalSession::Kind kind,
                                              const PortalSession::Offer& offer,
                                              const RestoreTokenFile& token, std::string& problem,
                                              ShareAsk ask = ShareAsk::Dialog);
