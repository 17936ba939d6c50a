/*
 * Loads the board's templates and keeps the state shared between threads: the position, the hint,
 * the moves clicked and the notes. m_lock guards that state, so readers receive copies, and
 * TakeExecutedMoves and TakeNotes empty their lists as they hand them over. ResetSession clears
 * what belongs to one game, while ResetCounters touches only the counters. SaveSnapshot has to
 * come before IsBoardUnchanged, which compares the position with that copy.
 */
#include "board/twinfold_engine.h"

#include <utility>

TwinfoldEngine::TwinfoldEngine(Desktop& desktop) : Engine(desktop) {
    auto load = [this](PixelImage& bitmap, int id) {
        if (!bitmap.LoadFromResource(id))
            m_templatesLoaded = false;
    };
    // Entry i of each family is rank i; entry 0 is the picture before rank A, a layout probe.
    for (int i = 0; i < 14; ++i) {
        // The ids of a family must be consecutive: i = 0 loads the id just below the ace's, i = 13
        // the one twelve above it.
        load(m_rightRankTpl[i], picture::kRightRankA - 1 + i);
        load(m_leftRankTpl[i], picture::kLeftRankA - 1 + i);
        load(m_commonRankTpl[i], picture::kCommonRankA - 1 + i);
    }
    load(m_tenTpl, picture::kRightRankTExtra1);
    load(m_fiveTpl, picture::kRightRank5Extra1);
    for (int i = 0; i < 3; ++i)
        load(m_meterTpl[i], picture::kMeter1 + i);
    for (std::size_t i = 0; i < kMiscResources.size(); ++i)
        load(m_miscTpl[i], kMiscResources[i]);
    m_hintTo = {0, 0};
    m_hintFrom = {0, 0};
    // This also turns the {0, 0} hint points set above into {-1, -1}, which means no hint.
    TwinfoldEngine::ResetSession();
}

TwinfoldEngine::~TwinfoldEngine() {
    // The worker calls this class's operations: it must end before any of it is destroyed.
    StopWorker(false);
}

const PixelImage& TwinfoldEngine::Misc(int resourceId) const {
    for (std::size_t i = 0; i < kMiscResources.size(); ++i)
        if (kMiscResources[i] == resourceId)
            return m_miscTpl[i];
    // An id that is not in kMiscResources gets this empty picture; being static, it keeps the
    // returned reference valid.
    static const PixelImage s_none;
    return s_none;
}

std::string TwinfoldEngine::GetGameTitle() const {
    return " in Twinfold Solitaire";
}

void TwinfoldEngine::ResetSession() {
    // Runs before the lock is taken here, since SetHint takes m_lock itself.
    ClearHint();
    std::lock_guard lock(m_lock);
    m_solver.m_triedMoves.clear();
    m_current.Clear();
    m_cellAvailable = {0, 0};
    m_solver.m_retryMoves = -1;
    m_current.meter = 0;
    m_brain.Forget();
    m_rescued = false;
}

void TwinfoldEngine::SetCellsAvailable(const std::array<bool, 2>& available) {
    std::lock_guard lock(m_lock);
    m_cellAvailable = {available[0] ? 1 : 0, available[1] ? 1 : 0};
}

void TwinfoldEngine::SetOptions(const EngineOptions& options) {
    m_playAgain = options.playAgain ? 1 : 0;
    m_useFreeCell = options.useFreeCell ? 1 : 0;
    // Any level other than 2 becomes 1, so 0 and 3 both give 1.
    m_brainLevel = options.brainLevel == 2 ? 2 : 1;
    m_stallRescue = options.stallRescue;
}

EngineOptions TwinfoldEngine::Options() const {
    return {m_playAgain != 0, m_useFreeCell != 0, m_brainLevel, m_stallRescue};
}

void TwinfoldEngine::ClearHint() {
    SetHint({-1, -1}, {-1, -1}, std::nullopt);
}

void TwinfoldEngine::SetHint(Point from, Point to, std::optional<Move> move) {
    // Both markers and the move change under one lock, so GetHint cannot return a mix of two
    // hints.
    std::lock_guard lock(m_lock);
    m_hintFrom = from;
    m_hintTo = to;
    m_hintMove = move;
}

TwinfoldEngine::HintPoints TwinfoldEngine::GetHint() const {
    std::lock_guard lock(m_lock);
    return {m_hintFrom, m_hintTo, m_hintMove};
}

std::vector<Move> TwinfoldEngine::TakeExecutedMoves() {
    std::lock_guard lock(m_lock);
    return std::exchange(m_executed, {});
}

std::vector<std::string> TwinfoldEngine::TakeNotes() {
    std::lock_guard lock(m_lock);
    return std::exchange(m_notes, {});
}

BoardState TwinfoldEngine::GetCurrent(std::array<int, 2>* cellAvailable) const {
    std::lock_guard lock(m_lock);
    // Copied under the same lock as the position, so that the two belong together.
    if (cellAvailable)
        *cellAvailable = m_cellAvailable;
    return m_current;
}

void TwinfoldEngine::ResetCounters() {
    m_missCount = 0;
    m_actionDelay = 0;
    m_cycleCount = 0;
    m_gameOverHandled = 0;
}

void TwinfoldEngine::SaveSnapshot() {
    std::lock_guard lock(m_lock);
    m_snapshot.CopyFrom(m_current);
}

bool TwinfoldEngine::IsBoardUnchanged() {
    std::lock_guard lock(m_lock);
    return m_snapshot == m_current;
}

void TwinfoldEngine::GetGameRect(Rect& r) {
    Rect window;
    if (!m_desktop.GetWindowRect(m_gameWnd, window))
        window = {};
    r = window;
    const Point origin = m_screen.GetOrigin();
    // An origin of {0, 0} leaves the whole window as the result.
    if (origin == Point{0, 0})
        return;
    r = m_screen.GameAreaOnScreen(window);
}
