// Fuzz entry point for the ticker's address check, against Qt's own reading of the same text: what the
// check lets through is an http or https address to Qt, and over plain http its host is this machine
// as Qt reads it (an address Qt takes for loopback, or "localhost"), and as the system's resolver
// would read it, should the host reach the resolver.
#include "fuzz/fuzz_support.h"
#include "ui/web_address.h"

#include <QHostAddress>
#include <QString>
#include <QUrl>
#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool ResolverReadsAsLoopback(const QString& host) {
    in_addr address{};
    if (inet_aton(host.toLatin1().constData(), &address) == 0)
        return false;
    return (ntohl(address.s_addr) >> 24) == 127;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const AddressCheck check = CheckTickerAddress(text);
    Require(check.allowed == check.refusal.empty());
    if (!check.allowed)
        return 0;
    Require(CheckWebAddress(text).allowed);

    const QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed(),
                   QUrl::StrictMode);
    Require(url.isValid());
    const QString scheme = url.scheme().toLower();
    Require(scheme == "http" || scheme == "https");
    if (scheme == "https")
        return 0;
    const QString host = url.host();
    QHostAddress address;
    if (address.setAddress(host))
        Require(address.isLoopback());
    else
        Require(host.compare("localhost", Qt::CaseInsensitive) == 0);
    // A dotted host the resolver reads as an address (in its octal and hexadecimal forms too) is
    // loopback there as well.
    in_addr ignored{};
    if (inet_aton(host.toLatin1().constData(), &ignored) != 0)
        Require(ResolverReadsAsLoopback(host));
    return 0;
}
