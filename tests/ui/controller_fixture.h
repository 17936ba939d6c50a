#pragma once

#include "support/fixtures.h"
#include "support/temp_folder.h"
#include "ui/main_controller.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// A settings file of its own for one test, in a fresh folder removed afterwards.
class TempSettings {
public:
    TempSettings() { config = Config(m_folder.File()); }
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;

    void Write(const std::string& text) { std::ofstream(config.GetFilePath(), std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(config.GetFilePath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    Config config;

private:
    TempFolder m_folder;
};

// The window as the controller sees it: timers that run on the in-memory desktop's clock, and a
// record of what the controller asked for.
class FakeHost : public MainWindowHost {
public:
    struct Timer {
        int periodMs = 0;
        std::uint64_t dueMs = 0;
    };

    explicit FakeHost(FakeDesktop& desktop) : m_desktop(desktop) {}

    void StartTimer(TimerId id, int periodMs) override {
        timers[id] = {periodMs, m_desktop.NowMs() + static_cast<std::uint64_t>(periodMs)};
    }
    void StopTimer(TimerId id) override { timers.erase(id); }
    void RefreshView() override { ++refreshes; }
    void PutInFront(bool onTop) override { topmost = onTop; }
    void SetBusy(bool b) override { busy = b; }
    void SettingsApplied(const Settings& settings, bool initial) override {
        applied.push_back(initial);
        lastApplied = settings;
    }
    bool OwnWindowOpen() const override { return ownWindowOpen; }

    bool Runs(TimerId id) const { return timers.contains(id); }

    // Moves the clock on by `ms`, firing every timer that falls due on the way, in time order, as a
    // window's event loop would.
    void Advance(MainController& controller, std::uint64_t ms) {
        const std::uint64_t until = m_desktop.NowMs() + ms;
        for (;;) {
            auto next = timers.end();
            for (auto it = timers.begin(); it != timers.end(); ++it)
                if (it->second.dueMs <= until &&
                    (next == timers.end() || it->second.dueMs < next->second.dueMs))
                    next = it;
            if (next == timers.end())
                break;
            if (next->second.dueMs > m_desktop.NowMs())
                m_desktop.Advance(next->second.dueMs - m_desktop.NowMs());
            const TimerId id = next->first;
            next->second.dueMs += static_cast<std::uint64_t>(next->second.periodMs);
            controller.OnTimer(id);
        }
        if (until > m_desktop.NowMs())
            m_desktop.Advance(until - m_desktop.NowMs());
    }

    // Moves the clock on without firing anything, as if the machine had slept; the timers then fall
    // due one period after the jump.
    void Jump(std::uint64_t ms) {
        m_desktop.Advance(ms);
        for (auto& [id, t] : timers)
            t.dueMs = m_desktop.NowMs() + static_cast<std::uint64_t>(t.periodMs);
    }

    std::map<TimerId, Timer> timers;
    int refreshes = 0;
    bool topmost = false;
    bool busy = false;
    bool ownWindowOpen = false; // a menu or window of the program's own, as the test opens one
    std::vector<bool> applied;
    Settings lastApplied;

private:
    FakeDesktop& m_desktop;
};

// An engine whose worker finishes a cycle only when the test lets it, so that progress ticks with and
// without cycles can be told apart. Steps on the test's own thread run as usual.
class GatedEngine : public TestEngine {
public:
    explicit GatedEngine(FakeDesktop& desktop)
        : TestEngine(desktop, [this](Engine& engine, bool refresh) { return Step(engine, refresh); }) {}
    // The worker waits on this engine's gate: it must end before the gate does.
    ~GatedEngine() { StopWorker(false); }
    GatedEngine(const GatedEngine&) = delete;
    GatedEngine& operator=(const GatedEngine&) = delete;

    // Lets the worker finish `n` more cycles and waits (in real time, up to two seconds) until the
    // cycle counter shows them. False when they did not come.
    bool RunCycles(int n) {
        const int before = inside.cycleCount;
        {
            std::lock_guard lock(m_mutex);
            m_permits += n;
        }
        m_changed.notify_all();
        for (int i = 0; i < 1000; ++i) {
            if (inside.cycleCount >= before + n)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

private:
    bool Step(Engine& engine, bool refresh) {
        if (std::this_thread::get_id() == m_testThread)
            return engine.PlayStep(refresh);
        std::unique_lock lock(m_mutex);
        while (m_permits == 0) {
            if (inside.stop.IsRequested())
                return false;
            m_changed.wait_for(lock, std::chrono::milliseconds(2));
        }
        --m_permits;
        return true;
    }

    std::thread::id m_testThread = std::this_thread::get_id();
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_permits = 0;
};

// The trace's notes that carry `text`, for counting starts and stops.
inline int NotesWith(GameSession& session, const std::string& text) {
    int n = 0;
    for (const std::string& line : session.Trace().LastLines())
        if (line.find(text) != std::string::npos)
            ++n;
    return n;
}
