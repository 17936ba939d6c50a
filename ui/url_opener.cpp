/*
 * Checks a web address, page or folder first and only then passes it as a QUrl to one replaceable
 * handler. Each opening method returns true only when the handler does; a failed check or handler
 * call gives false and a sentence to the status sink, if one is set. The handler is called without
 * a null test, so it must hold something callable.
 */
#include "ui/url_opener.h"

#include "ui/web_address.h"

#include <QDesktopServices>
#include <QFileInfo>

UrlOpener::UrlOpener(StatusSink status)
    : m_status(std::move(status)), m_handler([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
}

bool UrlOpener::OpenWebAddress(const std::string& address) {
    const AddressCheck check = CheckWebAddress(address);
    if (!check.allowed) {
        if (m_status)
            m_status(check.refusal);
        return false;
    }
    // The check above ignored outer blanks, so they are trimmed here too. StrictMode leaves the
    // QUrl invalid where the default mode would try to repair malformed text.
    const QUrl url(QString::fromStdString(address).trimmed(), QUrl::StrictMode);
    if (!url.isValid()) {
        if (m_status)
            m_status("Not opened: the address is not a valid web address.");
        return false;
    }
    if (!m_handler(url)) {
        if (m_status)
            m_status("Not opened: the desktop has no web browser for the address.");
        return false;
    }
    return true;
}

bool UrlOpener::OpenOwnPage(const std::string& path, const std::string& fragment) {
    const QFileInfo page(QString::fromStdString(path));
    if (path.empty() || !page.isFile()) {
        if (m_status)
            m_status("Not opened: the page " + (path.empty() ? std::string("of the program") : path) +
                     " is not installed.");
        return false;
    }
    // fromLocalFile treats a # in a file name as part of the path, so the fragment has to be set
    // separately on the finished URL.
    QUrl url = QUrl::fromLocalFile(page.absoluteFilePath());
    if (!fragment.empty())
        url.setFragment(QString::fromStdString(fragment));
    if (!m_handler(url)) {
        if (m_status)
            m_status("Not opened: the desktop has no web browser for " + path + ".");
        return false;
    }
    return true;
}

bool UrlOpener::OpenLocalFolder(const std::string& path) {
    const QFileInfo folder(QString::fromStdString(path));
    if (path.empty() || !folder.isDir()) {
        if (m_status)
            m_status("Not opened: " + path + " is not a folder.");
        return false;
    }
    if (!m_handler(QUrl::fromLocalFile(folder.absoluteFilePath()))) {
        if (m_status)
            m_status("Not opened: the desktop has no file manager for " + path + ".");
        return false;
    }
    return true;
}
