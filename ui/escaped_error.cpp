/*
 * The kept text doubles as the flag that an error escaped, so Keep puts words in place of a
 * missing or empty description.
 */
#include "ui/escaped_error.h"

bool EscapedError::Keep(const char* what, bool exhausted) {
    if (!m_text.empty())
        return false;
    m_exhausted = exhausted;
    m_text = what == nullptr ? "an unknown error" : *what == '\0' ? "an error without a description" : what;
    return true;
}

std::string EscapedError::Sentence() const {
    return "Twinfold Aide stopped after an error and closed its window: " + m_text;
}
