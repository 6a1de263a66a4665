// What each preview command asks of the engine, and the priority table.
#include "decode/core/DecoderPriority.h"
#include "decode/core/PreviewPlan.h"

#include <gtest/gtest.h>

void PrintTo(EngineCall call, std::ostream *os)
{
    // The names follow EngineCall's enumerator order, so gtest prints a differing call list by
    // name instead of by number.
    static const char *names[] = {"InputOpen", "Play", "Pause", "Stop", "InputClose"};
    *os << names[int(call)];
}

namespace {

using Calls = QList<EngineCall>;

// paused and hasInput describe the preview before the command. calls and pausedAfter are what the
// plan must ask of the engine and the marker it must leave.
struct PlanCase {
    const char *name;
    const char *command;
    bool paused;
    bool hasInput;
    Calls calls;
    bool pausedAfter;
};

class PreviewPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PreviewPlanTest, CallsAndPausedMarker)
{
    const PlanCase &c = GetParam();
    // Only the command text and the two state flags go in. The call list is compared whole, its
    // order included.
    const PreviewPlan plan = PlanPreviewCommand(QString::fromUtf8(c.command), c.paused, c.hasInput);
    EXPECT_EQ(plan.calls, c.calls);
    EXPECT_EQ(plan.pausedAfter, c.pausedAfter);
}

// Short aliases keep the table rows readable.
const EngineCall Open = EngineCall::InputOpen;
const EngineCall Play = EngineCall::Play;
const EngineCall Pause = EngineCall::Pause;
const EngineCall Stop = EngineCall::Stop;
const EngineCall Close = EngineCall::InputClose;

// The rows pin the rules. PLAY resumes only when paused with an input, and STOP with an input
// closes it and clears the marker. RESUME and unknown text change neither calls nor marker.
INSTANTIATE_TEST_SUITE_P(
    Table, PreviewPlanTest,
    ::testing::Values(PlanCase{"PlayOpensTheFile", "PLAY", false, false, {Open, Play}, false},
                      PlanCase{"PlayWhilePlayingOpensTheNewFile", "PLAY", false, true, {Open, Play}, false},
                      PlanCase{"PlayWhilePausedResumes", "PLAY", true, true, {Play}, false},
                      PlanCase{
                          "PlayPausedWithoutInputOpensTheFile", "PLAY", true, false, {Open, Play}, false},
                      PlanCase{"LowerCasePlay", "play", false, false, {Open, Play}, false},
                      PlanCase{"MixedCasePlay", "Play", true, true, {Play}, false},
                      PlanCase{"PausePauses", "PAUSE", false, true, {Pause}, true},
                      PlanCase{"PauseWhilePausedResumes", "pause", true, true, {Play}, false},
                      PlanCase{"PauseWithoutInputDoesNothing", "PAUSE", false, false, {}, false},
                      PlanCase{"StopClosesAndClearsPaused", "STOP", true, true, {Stop, Close}, false},
                      PlanCase{"StopWhilePlaying", "Stop", false, true, {Stop, Close}, false},
                      PlanCase{"ResumeIsNoCommand", "RESUME", true, true, {}, true},
                      PlanCase{"EmptyIsNoCommand", "", false, true, {}, false},
                      // Only the letters a to z change case: a dotless capital I is no "i".
                      PlanCase{"NonAsciiLettersStayApart", "PLAY\u0131", false, true, {}, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DecoderPriority, MapsTheListIndexOntoTheEnginePriority)
{
    // Index 0 maps to 4 and each later index one lower, i.e. 4 minus the index. Any index outside
    // 0 to 4 gets the middle value 2.
    const int expected[] = {4, 3, 2, 1, 0};
    for (int index = 0; index < 5; ++index)
        EXPECT_EQ(DecoderPriority(index), expected[index]) << index;
    for (const int none : {-1, 5, 100})
        EXPECT_EQ(DecoderPriority(none), 2) << none;
}

} // namespace
