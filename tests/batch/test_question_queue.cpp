/*
 * Tests QuestionQueue against the scripted prompter: ask and tell enqueue boxes under an owner
 * pointer, the queue opens them one at a time from the event loop, and withdraw settles everything
 * an owner still has pending.
 */
#include "QtPrinting.h"
#include "ScriptedPrompter.h"
#include "batch/core/QuestionQueue.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using Box = ScriptedPrompter::Box;

// Two runs' boxes, the first one's question open.
class QuestionQueueTest : public ::testing::Test {
protected:
    // True once at least count boxes have been shown and none is open, with a one-minute bound.
    bool waitUntilShown(int count)
    {
        return QTest::qWaitFor([&] { return boxes_.boxes().size() >= count && !queue_.isShowing(); }, 60000);
    }

    ScriptedPrompter boxes_;
    QuestionQueue queue_;
    const int first_ = 1; // owners: only their addresses count
    const int second_ = 2;
    QList<QString> answers_;
};

TEST_F(QuestionQueueTest, BoxesOpenOneAtATimeInTheOrderAskedFromTheEventLoop)
{
    boxes_.answerConfirm(true);
    // These calls enqueue from outside the event loop, so nothing shows until the wait below runs
    // it.
    queue_.ask(&first_, QStringLiteral("first?"),
               [&](bool yes) { answers_.append(yes ? "first yes" : "first no"); });
    queue_.tell(&second_, QStringLiteral("second failed"), [&] { answers_.append("second told"); });
    queue_.ask(&second_, QStringLiteral("second?"),
               [&](bool yes) { answers_.append(yes ? "second yes" : "second no"); });
    EXPECT_TRUE(boxes_.boxes().isEmpty()) << "no box opens inside the call that asked";
    EXPECT_EQ(queue_.waiting(), 3);
    bool nested = false;
    // nested becomes true if a later box opens before any answer has arrived, which would mean a
    // box opened inside another.
    boxes_.onBox([&](const Box &) { nested = nested || boxes_.boxes().size() > 1 && answers_.isEmpty(); });

    ASSERT_TRUE(waitUntilShown(3));
    EXPECT_FALSE(nested);
    EXPECT_EQ(boxes_.texts(), (QStringList{"first?", "second failed", "second?"}));
    // The single answerConfirm(true) gave Yes to the first question only; the second got No.
    EXPECT_EQ(answers_, (QList<QString>{"first yes", "second told", "second no"}));
}

// Withdrawing answers the owner's waiting boxes No unseen, and closes its box
// when that one is open, whatever the user would have answered.
TEST_F(QuestionQueueTest, WithdrawAnswersWaitingBoxesAndClosesTheOpenOne)
{
    boxes_.answerConfirm(true);
    queue_.ask(&first_, QStringLiteral("first?"),
               [&](bool yes) { answers_.append(yes ? "first yes" : "first no"); });
    queue_.ask(&second_, QStringLiteral("second?"),
               [&](bool yes) { answers_.append(yes ? "second yes" : "second no"); });
    queue_.tell(&second_, QStringLiteral("second failed"), [&] { answers_.append("second told"); });
    // Runs inside the open first box. Withdrawing second answers its waiting question No and runs
    // its tell callback, in queue order, without showing either. Withdrawing first then closes its
    // own open box with No.
    boxes_.onBox([&](const Box &box) {
        if (box.text != QStringLiteral("first?"))
            return;
        queue_.withdraw(&second_);
        EXPECT_EQ(answers_, (QList<QString>{"second no", "second told"}));
        queue_.withdraw(&first_);
        EXPECT_EQ(answers_, (QList<QString>{"second no", "second told", "first no"}));
    });

    ASSERT_TRUE(waitUntilShown(1));
    // One more turn of the event loop, so any box that would wrongly follow gets a chance to
    // appear.
    QTest::qWait(0);
    EXPECT_EQ(boxes_.texts(), QStringList{"first?"});
    ASSERT_EQ(boxes_.dismissed().size(), 1);
    EXPECT_EQ(boxes_.dismissed().at(0).text, QStringLiteral("first?"));
    EXPECT_EQ(answers_.size(), 3) << "each answer comes exactly once";
    EXPECT_EQ(queue_.waiting(), 0);
}

} // namespace
