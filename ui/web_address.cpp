/*
 * Decides by text alone, without any network access, whether an address may be opened or fetched.
 * The general check trims the text, splits off scheme and host and gives the first refusal that
 * applies; the ticker check runs it first, then parses the address again with QUrl and adds its
 * rule on plain http. Refusals quote the address in shortened form.
 */
#include "ui/web_address.h"

#include <QHostAddress>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <cctype>

namespace {

// Longer than any room address; a longer text is more likely pasted by mistake.
constexpr std::size_t kMaxAddressLength = 2048;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes of UTF-8 text can be.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Strips only spaces and tabs. A line break at either end stays and is later refused as a control
// character.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The address as the user wrote it, shortened for one status line.
std::string Quoted(std::string_view address) {
    // Control characters become question marks, so that a line break in the address cannot split
    // the status line.
    constexpr std::size_t kShown = 60;
    std::string shown;
    for (char c : address.substr(0, kShown))
        shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    if (address.size() > kShown)
        shown += "...";
    return "\"" + shown + "\"";
}

// Characters that no address needs and that a command line would give meaning to.
bool HasUnsafeCharacter(std::string_view address) {
    return std::ranges::any_of(address, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\' || c == '<' ||
               c == '>' || c == '|' || c == '^' || c == '{' || c == '}';
    });
}

} // namespace

WebAddressParts SplitWebAddress(std::string_view address) {
    const auto colon = address.find("://");
    if (colon == std::string_view::npos || colon == 0)
        return {};
    WebAddressParts parts;
    parts.scheme = Lower(address.substr(0, colon));
    std::string_view rest = address.substr(colon + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // A user name before the host ("http://localhost@evil.example") would hide the real host.
    if (rest.find('@') != std::string_view::npos)
        return {};
    // An IPv6 host contains colons itself, so it must be taken up to its bracket before the port
    // is cut at a colon: "[::1]:8080" gives "::1".
    if (rest.starts_with('[')) {
        const auto close = rest.find(']');
        if (close == std::string_view::npos)
            return {};
        parts.host = Lower(rest.substr(1, close - 1));
        return parts;
    }
    parts.host = Lower(rest.substr(0, rest.find(':')));
    return parts;
}

// setAddress only parses numeric addresses and looks up no names, so a name other than localhost
// gives false even if it resolves to this machine. An IPv6 host must come without brackets.
bool IsLoopbackHost(std::string_view host) {
    const QString name = QString::fromUtf8(host.data(), static_cast<qsizetype>(host.size()));
    if (name.compare("localhost", Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(name) && address.isLoopback();
}

AddressCheck CheckWebAddress(std::string_view address) {
    address = Trim(address);
    if (address.empty())
        return {false, "Not opened: the entry has no address."};
    if (address.size() > kMaxAddressLength)
        return {false, "Not opened: the address is longer than " + std::to_string(kMaxAddressLength) +
                           " characters."};
    const WebAddressParts parts = SplitWebAddress(address);
    if (parts.scheme != "http" && parts.scheme != "https")
        return {false,
                "Not opened: " + Quoted(address) + " is not a web address (only http and https are opened)."};
    if (parts.host.empty())
        return {false, "Not opened: " + Quoted(address) + " names no host."};
    // Tested on the whole trimmed address, path and query included. Coming last, it lets text
    // without a scheme get the clearer sentence about web addresses.
    if (HasUnsafeCharacter(address))
        return {false, "Not opened: " + Quoted(address) + " contains blanks or quoting characters."};
    return {true, {}};
}

AddressCheck CheckTickerAddress(std::string_view address) {
    AddressCheck web = CheckWebAddress(address);
    if (!web.allowed)
        return web;
    // The first check trimmed only its own copy of the view, and a leading blank would spoil the
    // strict parse.
    address = Trim(address);
    const QUrl url(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())),
                   QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https") ||
        !url.userInfo().isEmpty())
        return {false, "Ticker off: " + Quoted(address) + " is not an address the download can use."};
    if (scheme == "http" && !IsLoopbackHost(url.host().toStdString()))
        return {false, "Ticker off: " + Quoted(address) +
                           " is plain http; only https is fetched from another machine."};
    return {true, {}};
}
