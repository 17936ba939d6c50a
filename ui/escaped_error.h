#pragma once

#include "engine/worker.h"

#include <exception>
#include <new>
#include <string>

// An error that escaped an event handler of the window: the toolkit's event loop cannot carry an
// exception, so each delivery of an event is guarded and the first error that escapes one ends the loop;
// the program then says what it was, in a message box and in the trace, instead of ending without a
// word.
class EscapedError {
public:
    // Runs `deliver` (one event's delivery) and returns what it returns. When it throws, the error's
    // text is kept (the first one only), `endLoop` is called once, and the result is false.
    template <class Deliver, class EndLoop>
    bool Guard(Deliver&& deliver, EndLoop&& endLoop) {
        try {
            return deliver();
        } catch (const std::exception& e) {
            const bool exhausted = dynamic_cast<const std::bad_alloc*>(&e) != nullptr ||
                                   dynamic_cast<const ThreadStartError*>(&e) != nullptr;
            if (Keep(e.what(), exhausted))
                endLoop();
        } catch (...) {
            if (Keep(nullptr, false))
                endLoop();
        }
        return false;
    }

    bool Escaped() const { return !m_text.empty(); }
    // The error kept was the machine's: no memory, or no thread, left for the program.
    bool OutOfResources() const { return m_exhausted; }
    // The sentence the program says: what went wrong, and that the window closed.
    std::string Sentence() const;

private:
    // Keeps `what` (null for an error that is no exception) unless an error came first; true when kept.
    bool Keep(const char* what, bool exhausted);

    std::string m_text;
    bool m_exhausted = false;
};
