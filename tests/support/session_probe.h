#pragma once

#include "engine/engine.h"
#include "engine/game_session.h"

// The engine inside a session, for the tests and benchmarks that set up or time its parts one by one;
// the front ends have only the session.
class SessionProbe {
public:
    static Engine& EngineOf(GameSession& session) { return *session.m_engine; }
};
