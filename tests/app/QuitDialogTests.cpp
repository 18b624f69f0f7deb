/*
 * Tests the quit dialog's button layout and how it answers keys and clicks. ShownDialog launches a
 * real, non-blocking modal dialog window that owns the dialog. Each case then sends one key or one
 * mouse release straight to the dialog, pumps messages, and checks whether the window closed and
 * how many times onYes ran.
 */
#include "app/QuitDialog.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** The dialog inside a real dialog window, modal but not blocking, as the program shows it. */
struct ShownDialog
{
    ShownDialog()
    {
        // The raw pointer stays valid only while the window lives, because setOwned hands the
        // dialog to the window.
        dialog = new QuitDialog();
        dialog->setSize (300, 150);
        dialog->onYes = [this] { ++yesCalls; };
        juce::DialogWindow::LaunchOptions options;
        options.content.setOwned (dialog);
        options.dialogTitle = "Quit Partivox?";
        options.useNativeTitleBar = true;
        options.escapeKeyTriggersCloseButton = true;
        options.resizable = false;
        // The SafePointer becomes null once the window deletes itself on closing, which is what
        // isOpen reads.
        window = options.launchAsync();
        partivox::test::pumpMessages (50);
    }

    // If the window already closed, getComponent gives null and deleting null does nothing.
    ~ShownDialog() { delete window.getComponent(); }

    bool isOpen() { return window != nullptr && window->isCurrentlyModal(); }

    // Only a mouseUp is sent, in the dialog's own coordinates. The expected results therefore rest
    // on the release position alone.
    void clickAt (juce::Point<float> p)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        juce::MouseEvent e (source, p, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, dialog,
                            dialog, now, p, now, 1, false);
        dialog->mouseUp (e);
        partivox::test::pumpMessages (20);
    }

    QuitDialog* dialog = nullptr;
    juce::Component::SafePointer<juce::DialogWindow> window;
    int yesCalls = 0;
};
} // namespace

TEST (QuitDialog, ButtonsSitInTheBottomThird)
{
    QuitDialog d;
    d.setSize (300, 150);
    // Each button is inset by pad inside a band 150 × 0.333 = 49.95 tall. Here pad = 49.95 ×
    // 0.2118543 ≈ 10.582.
    const auto pad = 150.0f * 0.333f * 0.2118543f;
    const auto expectNear = [] (juce::Rectangle<float> actual, juce::Rectangle<float> expected) {
        EXPECT_NEAR (actual.getX(), expected.getX(), 1e-3);
        EXPECT_NEAR (actual.getY(), expected.getY(), 1e-3);
        EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1e-3);
        EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1e-3);
    };
    // No takes the left half and Yes the right half of the 300 width. Each starts at y = 150 −
    // 49.95 + 10.582 ≈ 110.632.
    expectNear (d.getNoArea(), { pad, 150.0f - 49.95f + pad, 150.0f - 2 * pad, 49.95f - 2 * pad });
    expectNear (d.getYesArea(), { 150.0f + pad, 150.0f - 49.95f + pad, 150.0f - 2 * pad, 49.95f - 2 * pad });
    EXPECT_NEAR (d.getNoArea().getX(), 10.582, 1e-3);
    EXPECT_NEAR (d.getYesArea().getY(), 110.632, 1e-3);

    d.setSize (10, 3); // too small for a button: empty areas, never negative
    EXPECT_GE (d.getNoArea().getWidth(), 0.0f);
    EXPECT_GE (d.getYesArea().getHeight(), 0.0f);
}

TEST (QuitDialog, KeysAnswerTheQuestion)
{
    struct Case
    {
        int keyCode;
        bool consumed;
        int yesCalls;
        bool stillOpen;
    };
    // Return is consumed, confirms once and closes the dialog. 'y' and space pass through and
    // leave it open.
    const Case cases[] = {
        { juce::KeyPress::returnKey, true, 1, false },
        { 'y', false, 0, true },
        { juce::KeyPress::spaceKey, false, 0, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.keyCode);
        ShownDialog shown;
        ASSERT_TRUE (shown.isOpen());
        EXPECT_EQ (shown.dialog->keyPressed (juce::KeyPress (c.keyCode), shown.dialog), c.consumed);
        partivox::test::pumpMessages (20);
        EXPECT_EQ (shown.yesCalls, c.yesCalls);
        EXPECT_EQ (shown.isOpen(), c.stillOpen);
    }
}

TEST (QuitDialog, EscapeClosesWithoutConfirming)
{
    ShownDialog shown;
    ASSERT_TRUE (shown.isOpen());
    // Escape is not consumed, so the window's escapeKeyTriggersCloseButton closes it without
    // calling onYes.
    EXPECT_FALSE (shown.dialog->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), shown.dialog));
    // The dialog leaves Escape to its window, which closes.
    auto* window = static_cast<juce::Component*> (shown.window.getComponent());
    window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    partivox::test::pumpMessages (20);
    EXPECT_FALSE (shown.isOpen());
    EXPECT_EQ (shown.yesCalls, 0);
}

TEST (QuitDialog, ClicksOnlyCountOnTheButtons)
{
    // Points are taken from the laid-out dialog: a window may give it another size than asked.
    using Where = juce::Point<float> (*) (const QuitDialog&);
    struct Case
    {
        const char* where;
        Where point;
        int yesCalls;
        bool stillOpen;
    };
    // The point width/2 lies in the gap between the buttons. At width 300, No ends at 150 − pad
    // and Yes starts at 150 + pad.
    const Case cases[] = {
        { "yes", [] (const QuitDialog& d) { return d.getYesArea().getCentre(); }, 1, false },
        { "no", [] (const QuitDialog& d) { return d.getNoArea().getCentre(); }, 0, false },
        { "question", [] (const QuitDialog& d) { return juce::Point<float> ((float) d.getWidth() / 2, (float) d.getHeight() * 0.3f); }, 0, true },
        { "between the buttons",
          [] (const QuitDialog& d) { return juce::Point<float> ((float) d.getWidth() / 2, d.getYesArea().getCentreY()); }, 0, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        ShownDialog shown;
        ASSERT_TRUE (shown.isOpen());
        shown.clickAt (c.point (*shown.dialog));
        EXPECT_EQ (shown.yesCalls, c.yesCalls);
        EXPECT_EQ (shown.isOpen(), c.stillOpen);
    }
}
