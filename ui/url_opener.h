#pragma once

#include <QUrl>
#include <functional>
#include <string>

// The one way the program opens an address: through the desktop's URL handler (QDesktopServices),
// never through a shell. Addresses from the settings file must pass CheckWebAddress; the pages the
// program ships (the practice table, the user guide) open as local files.
class UrlOpener {
public:
    using StatusSink = std::function<void(const std::string&)>;
    using Handler = std::function<bool(const QUrl&)>;

    // `status` receives the one sentence that says why an address was not opened.
    explicit UrlOpener(StatusSink status);
    // Tests replace the desktop's handler to see what would be opened.
    void SetHandler(Handler handler) { m_handler = std::move(handler); }

    // A room or another address from the settings file. False, with the sentence on the status line,
    // when it is refused or the desktop has no handler for it.
    bool OpenWebAddress(const std::string& address);
    // A page the program ships, by its path on this machine, with an optional fragment ("feedback").
    // False, with a sentence, when the page is not there.
    bool OpenOwnPage(const std::string& path, const std::string& fragment = {});
    // A folder on this machine in the desktop's file manager (the bug report's). False, with a
    // sentence, when it is not a folder.
    bool OpenLocalFolder(const std::string& path);

private:
    StatusSink m_status;
    Handler m_handler;
};
