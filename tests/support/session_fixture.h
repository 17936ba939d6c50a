#pragma once

#include "engine/game_session.h"
#include "support/fake_services.h"
#include "support/fixtures.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <thread>

// The worker runs in real time; the rules and pauses run on the desktop's clock. Ticks until `done`
// or two real seconds have passed.
template <class Done>
ProgressResult TickUntil(GameSession& session, Done done) {
    ProgressResult result;
    for (int i = 0; i < 400; ++i) {
        result = session.ProgressTick();
        if (done(result))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return result;
}

// An engine whose every step fails, as a broken capture or a bug in a step would.
class FailingEngine : public TestEngine {
public:
    explicit FailingEngine(FakeDesktop& desktop)
        : TestEngine(desktop, [](Engine&, bool) -> bool { throw std::runtime_error("the capture broke"); }) {}
};

// A browser window with the game's anchor on the in-memory desktop, located by the engine.
template <class EngineType>
class SessionOnDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        engine.Locator().Search().OverrideTemplate(GameLocator::kAnchorFirst, &m_anchor);
        window = AddGameWindowWithAnchor(desktop, m_anchor);
    }
    void TearDown() override { session.Stop(); }

    FakeDesktop desktop;
    PixelImage m_anchor = Pattern(15, 15, 165);
    WindowId window = kNoWindow;
    // Before the session, which they outlive; a test hands them to it.
    FakeInhibitor inhibitor;
    FakeNotifier notifier;
    std::unique_ptr<EngineType> owned = std::make_unique<EngineType>(desktop);
    EngineType& engine = *owned;
    GameSession session{std::move(owned)};
};

using SessionTest = SessionOnDesktop<TestEngine>;
using FailingSessionTest = SessionOnDesktop<FailingEngine>;
