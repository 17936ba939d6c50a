#pragma once

#include "engine/engine.h"
#include "engine/game_session.h"
#include "platform/fake/fake_desktop.h"
#include "screen/window_search.h"
#include "support/engine_probe.h"
#include "support/positions.h"
#include "test_pictures.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// The pauses of a test's engine, in order, and what the test does after each; kept apart from the engine,
// which owns the pacer that fills them.
struct PauseLog {
    std::vector<int> pauses;
    std::function<void(int)> onPause; // called after the n-th pause (1-based)
};

// A pacer whose pauses pass on the fake desktop's clock at once, are recorded and never see a stop.
class RecordingPacer final : public Pacer {
public:
    RecordingPacer(FakeDesktop& desktop, std::shared_ptr<PauseLog> log)
        : m_desktop(desktop), m_log(std::move(log)) {}

    bool Pause(int ms, StopEvent&) override {
        m_log->pauses.push_back(ms);
        m_desktop.SleepMs(ms);
        if (m_log->onPause)
            m_log->onPause(static_cast<int>(m_log->pauses.size()));
        return false;
    }

private:
    FakeDesktop& m_desktop;
    std::shared_ptr<PauseLog> m_log;
};

// An engine whose pauses run on the fake desktop's clock and are recorded; its step is `step` when given.
class TestEngine : public Engine {
public:
    explicit TestEngine(FakeDesktop& desktop, StepFunction step = {})
        : TestEngine(desktop, std::move(step), std::make_shared<PauseLog>()) {}

    using Engine::SetPosition;
    void SetPosition(const std::string& text) { SetPosition(ParseOrFail(text)); }

    // Changes one of the engine's options, leaving the others as they are.
    template <class T>
    void SetOption(T EngineOptions::*option, std::type_identity_t<T> value) {
        EngineOptions options = Options();
        options.*option = value;
        SetOptions(options);
    }

    MoveData Record(const std::string& move) const {
        MoveData record;
        static_cast<Move&>(record) = ParseMove(move);
        record.before = GetCurrent();
        record.after = record.before;
        record.after.ApplyMove(record);
        return record;
    }

    std::vector<int>& pauses;
    std::function<void(int)>& onPause; // called after the n-th pause (1-based)
    EngineProbe inside{*this};

private:
    TestEngine(FakeDesktop& desktop, StepFunction step, std::shared_ptr<PauseLog> log)
        : Engine(desktop, {std::make_unique<RecordingPacer>(desktop, log), std::move(step)}),
          pauses(log->pauses), onPause(log->onPause), m_log(std::move(log)) {}

    std::shared_ptr<PauseLog> m_log;
};

// Settings that leave the engine as it starts (the first level, no hint markers), with a worker cycle of
// `periodMs`; tests run the worker faster than any front end allows.
inline Settings EngineDefaults(int periodMs) {
    Settings settings;
    settings.brainLevel = 1;
    settings.alwaysHint = 0;
    settings.playSpeed = periodMs;
    return settings;
}

// Starts autoplay as the front ends do, with the engine's defaults and a cycle of `periodMs`.
inline bool StartEvery(GameSession& session, int periodMs) {
    session.Apply(EngineDefaults(periodMs));
    return session.Start();
}

// A browser window on the fake desktop with the game located in it: the window's top-left is at
// screen (100, 50) and the game origin at window (300, 150), so board point (x, y) is screen point
// (x + 291, y + 181).
class EngineTest : public ::testing::Test {
protected:
    static constexpr Point kWindowTopLeft{100, 50};
    static constexpr Point kOrigin{300, 150};

    void SetUp() override {
        engine.Locator().Search().OverrideTemplate(GameLocator::kAnchorFirst, &m_anchor);
        window = desktop.AddWindow(FakeDesktop::WindowSetup{
            .title = "Twinfold Solitaire - Chromium",
            .rect = {kWindowTopLeft.x, kWindowTopLeft.y, kWindowTopLeft.x + 1000, kWindowTopLeft.y + 800}});
        desktop.Draw(window, m_anchor, {kOrigin.x - 7, kOrigin.y - 7});
        ASSERT_TRUE(engine.CheckGameWindow());
        ASSERT_TRUE(engine.Locator().Locate());
        ASSERT_EQ(engine.Locator().Location().origin, kOrigin);
        desktop.ClearEvents();
    }

    // The input events as "M x,y" (pointer moves), "P" and "R" (primary press and release).
    std::string Trace() const {
        std::string out;
        for (const auto& e : desktop.Events()) {
            if (!out.empty())
                out += ' ';
            switch (e.kind) {
            case FakeDesktop::Event::Kind::Move:
                out += "M" + std::to_string(e.point.x) + "," + std::to_string(e.point.y);
                break;
            case FakeDesktop::Event::Kind::Press:
                out += "P";
                break;
            case FakeDesktop::Event::Kind::Release:
                out += "R";
                break;
            default:
                out += "K";
            }
        }
        return out;
    }

    FakeDesktop desktop;
    PixelImage m_anchor = Pattern(15, 15, 165);
    WindowId window = kNoWindow;
    TestEngine engine{desktop};
};
