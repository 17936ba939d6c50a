#include "platform/wayland/portal_desktop.h"

#include "platform/wayland/pipewire_stream.h"
#include "platform/wayland/stream_pointer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kScreenCast = "org.freedesktop.portal.ScreenCast";
constexpr const char* kRemoteDesktop = "org.freedesktop.portal.RemoteDesktop";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
constexpr const char* kSession = "org.freedesktop.portal.Session";

// A portal call that shows nothing to the user answers at once; the share dialog waits for the user.
constexpr int kCallTimeoutMs = 10000;
constexpr int kDialogTimeoutMs = 180000;
// Input reaches the compositor through the portal; a call still unanswered by then is given up.
constexpr int kInputTimeoutMs = 2000;
// The stream's pictures come late (the browser draws, the compositor draws, then the copy): after a
// press or a key, a capture waits this long at most for the picture to change and then stay still.
constexpr auto kPressSettle = std::chrono::milliseconds(1000);

// The portals' numbers for what is asked.
constexpr std::uint32_t kKeyboardDevice = 1;
constexpr std::uint32_t kPointerDevice = 2;
constexpr std::uint32_t kMonitorSource = 1;
constexpr std::uint32_t kCursorHidden = 1;
// The cursor is left out of the pictures, and its place comes with them.
constexpr std::uint32_t kCursorMetadata = 4;
constexpr std::uint32_t kPersistUntilRevoked = 2;
// The first RemoteDesktop version that keeps the user's answer for the next start.
constexpr std::uint32_t kPersistentRemoteDesktopVersion = 2;
constexpr std::uint32_t kResponseCancelled = 1;
constexpr std::uint32_t kButtonReleased = 0;
constexpr std::uint32_t kButtonPressed = 1;

constexpr const char* kTokenFile = "portal-restore-token";

struct VariantUnref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

struct ErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
using Error = std::unique_ptr<GError, ErrorFree>;

struct ObjectUnref {
    void operator()(gpointer o) const { g_object_unref(o); }
};
template <typename T>
using Object = std::unique_ptr<T, ObjectUnref>;

struct ContextUnref {
    void operator()(GMainContext* c) const { g_main_context_unref(c); }
};

// Milliseconds from `start` to `t`, none for a time before it.
std::uint64_t MsSince(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point t) {
    return t <= start ? 0
                      : static_cast<std::uint64_t>(
                            std::chrono::duration_cast<std::chrono::milliseconds>(t - start).count());
}

// The D-Bus error's own text, without GDBus's remote-error prefix.
std::string Say(GError* error) {
    if (!error)
        return "no answer";
    g_dbus_error_strip_remote_error(error);
    return error->message;
}

std::string ReadToken(const std::string& folder) {
    if (folder.empty())
        return {};
    std::ifstream in(std::filesystem::path(folder) / kTokenFile);
    std::string token;
    std::getline(in, token);
    return token;
}

void WriteToken(const std::string& folder, const std::string& token) {
    if (folder.empty())
        return;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::ofstream(std::filesystem::path(folder) / kTokenFile, std::ios::trunc) << token << '\n';
}

// How the portal can leave the cursor out of the pictures: hidden, or with its place alongside them.
enum class CursorMode { Hidden, Metadata };

std::uint32_t PortalNumber(CursorMode mode) {
    return mode == CursorMode::Metadata ? kCursorMetadata : kCursorHidden;
}

// What the portal offers beyond the pointer, which it must have.
struct Offer {
    bool keepsAnswer = false; // the user's answer can be kept for the next start
    bool keyboard = false;
    // The cursor left out of the pictures, so that it hides nothing of the game; where the portal can,
    // with its place alongside, so that the user's pointer can be read. Nothing where it can do neither.
    std::optional<CursorMode> cursor;
};

// What the user shared in the dialog.
struct Share {
    std::uint32_t node = 0; // the monitor's PipeWire node
    Point size;             // the monitor's size in the portal's units; zero where it did not say
    std::optional<std::string> restoreToken; // for the next start, where the portal gave one
};

} // namespace

struct PortalDesktop::Impl {
    std::unique_ptr<GMainContext, ContextUnref> context{g_main_context_new()};
    Object<GDBusConnection> bus;
    std::string session;
    std::uint32_t node = 0;
    Point streamSize; // the stream's size as the portal gives it: the pointer's coordinates
    int requests = 0;
    guint closedSubscription = 0;
    std::atomic<bool> closed{false};
    PipeWireStream stream;

    StreamPointer pointer;
    const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::set<MouseButton> held;
    // When the first button or key since the last capture was sent, and the picture's changes then.
    std::optional<std::pair<std::chrono::steady_clock::time_point, std::uint64_t>> pressed;
    std::mutex lock; // one caller at a time on the bus and the main context

    ~Impl() {
        if (!bus)
            return;
        if (closedSubscription)
            g_dbus_connection_signal_unsubscribe(bus.get(), closedSubscription);
        if (!session.empty() && !closed)
            Variant(g_dbus_connection_call_sync(bus.get(), kPortalName, session.c_str(), kSession, "Close",
                                                nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, kInputTimeoutMs,
                                                nullptr, nullptr));
        g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
    }

    // Handles what the bus brought (the session's end) without waiting.
    void Pump() {
        while (g_main_context_iteration(context.get(), FALSE)) {
        }
    }

    Variant Property(const char* interface, const char* name, std::string& problem) {
        GError* raw = nullptr;
        Variant reply(g_dbus_connection_call_sync(
            bus.get(), kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", interface, name), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
            kCallTimeoutMs, nullptr, &raw));
        Error error(raw);
        if (!reply) {
            problem = Say(error.get());
            return nullptr;
        }
        GVariant* value = nullptr;
        g_variant_get(reply.get(), "(v)", &value);
        return Variant(value);
    }

    std::uint32_t UintProperty(const char* interface, const char* name) {
        std::string ignored;
        const Variant v = Property(interface, name, ignored);
        return v && g_variant_is_of_type(v.get(), G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(v.get()) : 0;
    }

    struct Answer {
        bool arrived = false;
        std::uint32_t response = 0;
        Variant results;
    };

    // Calls a portal method that answers through a request object, then waits for that answer.
    // `arguments` builds the call's arguments around the request's handle token.
    bool Ask(const char* interface, const char* method,
             const std::function<GVariant*(const char* handleToken)>& arguments, int timeoutMs,
             Answer& answer, std::string& problem) {
        const std::string token = "twinfold" + std::to_string(++requests);
        std::string sender = g_dbus_connection_get_unique_name(bus.get()) + 1;
        std::replace(sender.begin(), sender.end(), '.', '_');
        const std::string path = std::string(kPortalPath) + "/request/" + sender + "/" + token;
        g_main_context_push_thread_default(context.get());
        const guint subscription = g_dbus_connection_signal_subscribe(
            bus.get(), nullptr, kRequest, "Response", path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
               gpointer data) {
                auto& a = *static_cast<Answer*>(data);
                GVariant* results = nullptr;
                g_variant_get(parameters, "(u@a{sv})", &a.response, &results);
                a.results.reset(results);
                a.arrived = true;
            },
            &answer, nullptr);
        GError* raw = nullptr;
        Variant reply(g_dbus_connection_call_sync(bus.get(), kPortalName, kPortalPath, interface, method,
                                                  arguments(token.c_str()), G_VARIANT_TYPE("(o)"),
                                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &raw));
        Error error(raw);
        if (reply) {
            bool late = false;
            GSource* timer = g_timeout_source_new(static_cast<guint>(timeoutMs));
            g_source_set_callback(
                timer,
                [](gpointer data) {
                    *static_cast<bool*>(data) = true;
                    return G_SOURCE_REMOVE;
                },
                &late, nullptr);
            g_source_attach(timer, context.get());
            while (!answer.arrived && !late)
                g_main_context_iteration(context.get(), TRUE);
            g_source_destroy(timer);
            g_source_unref(timer);
        }
        g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
        g_main_context_pop_thread_default(context.get());
        if (!reply)
            problem = std::string("The desktop portal refused ") + method + ": " + Say(error.get()) + ".";
        else if (!answer.arrived)
            problem = std::string("The desktop portal did not answer ") + method + " in time.";
        else if (answer.response == kResponseCancelled)
            problem = "The screen share was declined in the desktop's dialog.";
        else if (answer.response != 0)
            problem = std::string("The desktop portal could not complete ") + method + ".";
        return reply && answer.arrived && answer.response == 0;
    }

    // Input calls wait for the portal's reply, so that a click is in before the next picture is read.
    void Notify(const char* method, GVariant* arguments) {
        if (closed)
            return;
        Variant(g_dbus_connection_call_sync(bus.get(), kPortalName, kPortalPath, kRemoteDesktop, method,
                                            arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, kInputTimeoutMs,
                                            nullptr, nullptr));
    }

    GVariant* NoOptions() { return g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0); }

    void Pressed() {
        if (!pressed)
            pressed.emplace(std::chrono::steady_clock::now(), stream.Changes());
    }

    void SendButton(MouseButton button, bool down) {
        Pressed();
        Notify("NotifyPointerButton", g_variant_new("(o@a{sv}iu)", session.c_str(), NoOptions(),
                                                    static_cast<gint32>(LinuxButton(button)),
                                                    down ? kButtonPressed : kButtonReleased));
    }

    void SendKey(Key key, bool down) {
        Pressed();
        Notify("NotifyKeyboardKeycode",
               g_variant_new("(o@a{sv}iu)", session.c_str(), NoOptions(), static_cast<gint32>(LinuxKey(key)),
                             down ? kButtonPressed : kButtonReleased));
    }

    // The picture's size; before the first picture, the size the portal announced.
    Point Size() {
        const Point s = stream.Size();
        return s.x > 0 ? s : streamSize;
    }

    // The portal measures the stream, and the pointer on it, in its own (logical) units, which a scaled
    // monitor's picture of `size` exceeds: the stream's size in those units, or the picture's own where
    // the portal did not say.
    Point StreamUnits(Point size) const { return streamSize.x > 0 && streamSize.y > 0 ? streamSize : size; }

    // Connects to the session bus, where the portal answers.
    bool ConnectBus(std::string& problem);
    // What the portal offers; nothing, with the reason, where no portal with screen sharing and
    // remote control answers or where it has no pointer to move.
    std::optional<Offer> ReadOffer(std::string& problem);
    // The portal's requests, in the order a share takes them.
    bool CreateSession(std::string& problem);
    bool SelectDevices(const Offer& offer, const std::string& restoreToken, std::string& problem);
    bool SelectSources(const Offer& offer, std::string& problem);
    std::optional<Share> Start(std::string& problem);
    int OpenPipeWireRemote(std::string& problem);

    bool Open(const std::string& stateFolder, std::string& problem);
};

bool PortalDesktop::Impl::ConnectBus(std::string& problem) {
    GError* raw = nullptr;
    std::unique_ptr<gchar, decltype(&g_free)> address(
        g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw), g_free);
    Error error(raw);
    if (!address) {
        problem = "No D-Bus session bus is there to reach the desktop portal (" + Say(error.get()) + ").";
        return false;
    }
    bus.reset(g_dbus_connection_new_for_address_sync(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw));
    error.reset(raw);
    if (!bus) {
        problem = "Cannot connect to the D-Bus session bus (" + Say(error.get()) + ").";
        return false;
    }
    g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
    return true;
}

std::optional<Offer> PortalDesktop::Impl::ReadOffer(std::string& problem) {
    std::string missing;
    const Variant version = Property(kRemoteDesktop, "version", missing);
    if (!version || !Property(kScreenCast, "version", missing)) {
        problem = "No desktop portal with screen sharing and remote control answers on the session bus "
                  "(xdg-desktop-portal with the GNOME or KDE backend): " +
                  missing + ".";
        return std::nullopt;
    }
    Offer offer;
    offer.keepsAnswer = g_variant_is_of_type(version.get(), G_VARIANT_TYPE_UINT32) &&
                        g_variant_get_uint32(version.get()) >= kPersistentRemoteDesktopVersion;
    const std::uint32_t devices = UintProperty(kRemoteDesktop, "AvailableDeviceTypes");
    if ((devices & kPointerDevice) == 0) {
        problem = "The desktop portal offers no remote pointer.";
        return std::nullopt;
    }
    offer.keyboard = (devices & kKeyboardDevice) != 0;
    const std::uint32_t cursorModes = UintProperty(kScreenCast, "AvailableCursorModes");
    offer.cursor = (cursorModes & kCursorMetadata) != 0 ? std::optional(CursorMode::Metadata)
                   : (cursorModes & kCursorHidden) != 0 ? std::optional(CursorMode::Hidden)
                                                        : std::nullopt;
    return offer;
}

bool PortalDesktop::Impl::CreateSession(std::string& problem) {
    Answer created;
    const std::string sessionToken = "twinfold" + std::to_string(::getpid());
    if (!Ask(
            kRemoteDesktop, "CreateSession",
            [&](const char* handle) {
                return g_variant_new_parsed("({'handle_token': <%s>, 'session_handle_token': <%s>},)", handle,
                                            sessionToken.c_str());
            },
            kCallTimeoutMs, created, problem))
        return false;
    const gchar* sessionPath = nullptr;
    if (!g_variant_lookup(created.results.get(), "session_handle", "&s", &sessionPath)) {
        problem = "The desktop portal made no session.";
        return false;
    }
    session = sessionPath;
    g_main_context_push_thread_default(context.get());
    closedSubscription = g_dbus_connection_signal_subscribe(
        bus.get(), nullptr, kSession, "Closed", session.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
           gpointer data) { *static_cast<std::atomic<bool>*>(data) = true; },
        &closed, nullptr);
    g_main_context_pop_thread_default(context.get());
    return true;
}

bool PortalDesktop::Impl::SelectDevices(const Offer& offer, const std::string& restoreToken,
                                        std::string& problem) {
    const std::uint32_t types = kPointerDevice | (offer.keyboard ? kKeyboardDevice : 0);
    Answer selected;
    return Ask(
        kRemoteDesktop, "SelectDevices",
        [&](const char* handle) {
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(handle));
            g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(types));
            if (offer.keepsAnswer) {
                g_variant_builder_add(&options, "{sv}", "persist_mode",
                                      g_variant_new_uint32(kPersistUntilRevoked));
                if (!restoreToken.empty())
                    g_variant_builder_add(&options, "{sv}", "restore_token",
                                          g_variant_new_string(restoreToken.c_str()));
            }
            return g_variant_new("(o@a{sv})", session.c_str(), g_variant_builder_end(&options));
        },
        kCallTimeoutMs, selected, problem);
}

bool PortalDesktop::Impl::SelectSources(const Offer& offer, std::string& problem) {
    Answer selected;
    return Ask(
        kScreenCast, "SelectSources",
        [&](const char* handle) {
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(handle));
            g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(kMonitorSource));
            g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(FALSE));
            if (offer.cursor)
                g_variant_builder_add(&options, "{sv}", "cursor_mode",
                                      g_variant_new_uint32(PortalNumber(*offer.cursor)));
            return g_variant_new("(o@a{sv})", session.c_str(), g_variant_builder_end(&options));
        },
        kCallTimeoutMs, selected, problem);
}

std::optional<Share> PortalDesktop::Impl::Start(std::string& problem) {
    Answer started;
    if (!Ask(
            kRemoteDesktop, "Start",
            [&](const char* handle) {
                return g_variant_new_parsed("(%o, '', {'handle_token': <%s>})", session.c_str(), handle);
            },
            kDialogTimeoutMs, started, problem))
        return std::nullopt;
    std::uint32_t granted = 0;
    g_variant_lookup(started.results.get(), "devices", "u", &granted);
    if ((granted & kPointerDevice) == 0) {
        problem = "The desktop's dialog shared the screen but did not allow remote interaction, which "
                  "Twinfold Aide needs to click.";
        return std::nullopt;
    }
    Variant streams(g_variant_lookup_value(started.results.get(), "streams", G_VARIANT_TYPE("a(ua{sv})")));
    if (!streams || g_variant_n_children(streams.get()) == 0) {
        problem = "The desktop's dialog shared no monitor.";
        return std::nullopt;
    }
    Variant first(g_variant_get_child_value(streams.get(), 0));
    Variant properties;
    {
        GVariant* p = nullptr;
        g_variant_get(first.get(), "(u@a{sv})", &node, &p);
        properties.reset(p);
    }
    Share share;
    share.node = node;
    gint32 width = 0, height = 0;
    if (g_variant_lookup(properties.get(), "size", "(ii)", &width, &height))
        share.size = {width, height};
    const gchar* token = nullptr;
    if (g_variant_lookup(started.results.get(), "restore_token", "&s", &token))
        share.restoreToken = token;
    return share;
}

int PortalDesktop::Impl::OpenPipeWireRemote(std::string& problem) {
    GError* raw = nullptr;
    GUnixFDList* rawFds = nullptr;
    Variant opened(g_dbus_connection_call_with_unix_fd_list_sync(
        bus.get(), kPortalName, kPortalPath, kScreenCast, "OpenPipeWireRemote",
        g_variant_new("(o@a{sv})", session.c_str(), NoOptions()), G_VARIANT_TYPE("(h)"),
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &rawFds, nullptr, &raw));
    Object<GUnixFDList> fds(rawFds);
    Error error(raw);
    gint32 handle = -1;
    if (opened)
        g_variant_get(opened.get(), "(h)", &handle);
    const int fd = opened && fds ? g_unix_fd_list_get(fds.get(), handle, nullptr) : -1;
    if (fd < 0)
        problem = "The desktop portal gave no PipeWire connection (" + Say(error.get()) + ").";
    return fd;
}

bool PortalDesktop::Impl::Open(const std::string& stateFolder, std::string& problem) {
    if (!ConnectBus(problem))
        return false;
    const std::optional<Offer> offer = ReadOffer(problem);
    if (!offer || !CreateSession(problem))
        return false;
    const std::string saved = offer->keepsAnswer ? ReadToken(stateFolder) : std::string();
    if (!SelectDevices(*offer, saved, problem) || !SelectSources(*offer, problem))
        return false;
    const std::optional<Share> share = Start(problem);
    if (!share)
        return false;
    streamSize = share->size;
    if (offer->keepsAnswer && share->restoreToken)
        WriteToken(stateFolder, *share->restoreToken);
    const int fd = OpenPipeWireRemote(problem);
    if (fd < 0 || !stream.Start(fd, share->node, streamSize, problem))
        return false;
    if (!stream.WaitForFirstFrame()) {
        problem = "The shared monitor's PipeWire stream showed no picture.";
        return false;
    }
    if (streamSize.x <= 0 || streamSize.y <= 0)
        streamSize = stream.Size();
    return true;
}

PortalDesktop::PortalDesktop(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

PortalDesktop::~PortalDesktop() = default;

std::string PortalDesktop::DefaultStateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state == '/')
        return std::string(state) + "/twinfold-aide";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.local/state/twinfold-aide";
    return {};
}

std::unique_ptr<PortalDesktop> PortalDesktop::Connect(const std::string& stateFolder, std::string& problem) {
    auto x = std::make_unique<Impl>();
    if (!x->Open(stateFolder, problem))
        return nullptr;
    return std::unique_ptr<PortalDesktop>(new PortalDesktop(std::move(x)));
}

std::optional<MonitorDesktop::MonitorNames> PortalDesktop::Monitor() {
    // Once the share has ended the monitor is gone, as every window is from a closed X display.
    if (m_impl->closed || m_impl->stream.Failed())
        return std::nullopt;
    return MonitorNames{"Shared monitor", "monitor", "Portal"};
}

Point PortalDesktop::ScreenSize() {
    return m_impl->Size();
}

std::string PortalDesktop::WindowManagerName() {
    return "Wayland (desktop portal)";
}

bool PortalDesktop::DisplayClosed() {
    std::lock_guard lock(m_impl->lock);
    m_impl->Pump();
    return m_impl->closed || m_impl->stream.Failed();
}

std::string PortalDesktop::ClosedDisplayWords() const {
    return "the screen-cast stream ended";
}

bool PortalDesktop::CaptureScreen(const Rect& r, PixelImage& out, int& bitsPerPixel) {
    Impl& x = *m_impl;
    return CopyClipped(
        r, x.Size(), out, bitsPerPixel, [&](const Rect& area, std::uint32_t* at, int outWidth) {
            std::optional<std::pair<std::chrono::steady_clock::time_point, std::uint64_t>> pressed;
            {
                std::lock_guard lock(x.lock);
                pressed = std::exchange(x.pressed, std::nullopt);
            }
            if (pressed)
                x.stream.WaitForChange(pressed->second, pressed->first + kPressSettle);
            return x.stream.Copy(area, at, outWidth);
        });
}

std::optional<std::uint64_t> PortalDesktop::PictureVersion() {
    Impl& x = *m_impl;
    {
        // After a press the picture is about to change: the next copy waits for that.
        std::lock_guard lock(x.lock);
        if (x.pressed)
            return std::nullopt;
    }
    if (x.stream.Failed())
        return std::nullopt;
    return x.stream.Changes();
}

Point PortalDesktop::PointerPosition() {
    Impl& x = *m_impl;
    std::lock_guard lock(x.lock);
    // Every place in turn, so that one that shows a move of the program's own is not lost behind the
    // user's next.
    const Point size = x.Size();
    const Point units = x.StreamUnits(size);
    for (const auto& cursor : x.stream.TakeCursors()) {
        const Point at{static_cast<int>(static_cast<long long>(cursor.at.x) * size.x / std::max(units.x, 1)),
                       static_cast<int>(static_cast<long long>(cursor.at.y) * size.y / std::max(units.y, 1))};
        x.pointer.Shown(OnMonitor(at, size), MsSince(x.started, cursor.arrived));
    }
    return x.pointer.Position(MsSince(x.started, std::chrono::steady_clock::now()));
}

void PortalDesktop::MovePointer(Point screen) {
    Impl& x = *m_impl;
    std::lock_guard lock(x.lock);
    const Point size = x.Size();
    const Point p = OnMonitor(screen, size);
    x.pointer.Moved(p, MsSince(x.started, std::chrono::steady_clock::now()));
    // In the stream's units, on the pixel's middle.
    const Point units = x.StreamUnits(size);
    const double sx = size.x > 0 ? double(units.x) / size.x : 1.0;
    const double sy = size.y > 0 ? double(units.y) / size.y : 1.0;
    x.Notify("NotifyPointerMotionAbsolute", g_variant_new("(o@a{sv}udd)", x.session.c_str(), x.NoOptions(),
                                                          x.node, (p.x + 0.5) * sx, (p.y + 0.5) * sy));
}

void PortalDesktop::PressButton(MouseButton button) {
    std::lock_guard lock(m_impl->lock);
    m_impl->held.insert(button);
    m_impl->SendButton(button, true);
}

void PortalDesktop::ReleaseButton(MouseButton button) {
    std::lock_guard lock(m_impl->lock);
    m_impl->held.erase(button);
    m_impl->SendButton(button, false);
}

bool PortalDesktop::IsButtonDown(MouseButton button) {
    std::lock_guard lock(m_impl->lock);
    return m_impl->held.contains(button);
}

void PortalDesktop::PressKey(Key key) {
    std::lock_guard lock(m_impl->lock);
    m_impl->SendKey(key, true);
}

void PortalDesktop::ReleaseKey(Key key) {
    std::lock_guard lock(m_impl->lock);
    m_impl->SendKey(key, false);
}
