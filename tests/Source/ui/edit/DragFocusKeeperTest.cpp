#include "support/fervaline_TestSupport.h"
#include "../support/ComponentTestHelpers.h"
#include "ui/edit/DragFocusKeeper.h"
#include "ui/edit/DragToCreateButton.h"

namespace
{
    using fervaline_test::sendMouseThroughPeer;

    /** A drag-to-create button as the item panel's, carrying a plain text. */
    struct TextDragButton  : public DragToCreateButton
    {
        TextDragButton() : DragToCreateButton ("text", "tip", "hint") {}
        juce::var createDragDescription() override    { return "text"; }
    };

    /** A plain component whose drags go through a keeper, with a picture. */
    struct KeptDragSource  : public juce::Component
    {
        void mouseDrag (const juce::MouseEvent& e) override
        {
            if (e.getDistanceFromDragStart() > 2 && ! keeper.isWaitingForMouseUp())
                if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
                    keeper.startDragging (*container, "kept", *this, juce::ScaledImage (juce::Image (juce::Image::ARGB, 8, 8, true)));
        }

        DragFocusKeeper keeper;
    };

    /** Notes, at the drop, whether X had the focus on a window of this program (asked of the
        server: the toolkit's own flags follow X's events later). */
    struct FocusNotingTarget  : public juce::Component,
                                public juce::DragAndDropTarget
    {
        bool isInterestedInDragSource (const SourceDetails&) override  { return true; }

        void itemDropped (const SourceDetails&) override
        {
            ++drops;
            windowFocusedAtDrop = getPeer() != nullptr && getPeer()->isFocused();
        }

        int drops = 0;
        bool windowFocusedAtDrop = false;
    };

    /** A window out of sight (no other window covers it or sends it events) holding a field that
        takes the focus, the two kinds of drag source and a drop target. */
    struct DragWindow  : public juce::Component,
                         public juce::DragAndDropContainer
    {
        DragWindow()
        {
            field.setWantsKeyboardFocus (true);

            for (auto* c : std::initializer_list<juce::Component*> { &field, &button, &kept, &target })
                addAndMakeVisible (c);

            field.setBounds (0, 0, 40, 30);
            button.setBounds (50, 0, 40, 30);
            kept.setBounds (100, 0, 40, 30);
            target.setBounds (0, 60, 300, 60);
            setBounds (-600, -400, 300, 120);
            addToDesktop (0);
            setVisible (true);
        }

        juce::Component field;
        TextDragButton button;
        KeptDragSource kept;
        FocusNotingTarget target;
    };

    bool isWindowFocused (juce::Component& window)
    {
        return window.getPeer() != nullptr && window.getPeer()->isFocused();
    }

    /** Presses on the source and drags onto the target, ready for the release. False when the
        drag's own window did not take the focus (nothing for the keeper to mend). */
    bool dragOntoTarget (DragWindow& w, juce::Component& source)
    {
        const auto start = source.getBounds().getCentre();
        const auto over = w.target.getBounds().getCentre();
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

        sendMouseThroughPeer (w, start, left);

        for (int step = 1; step <= 4; ++step)
            sendMouseThroughPeer (w, start + (over - start) * step / 4, left);

        return w.isDragAndDropActive() && ! isWindowFocused (w);
    }
}

//==============================================================================
// A drag that may go to other windows shows its picture in a window of its own, which takes
// the focus; at the release the focus comes back before the drop is handled (a drop that opens
// a menu needs it there, or the menu closes itself): to the field that had it, or, with none,
// to the window. The drag cut short by Escape gives it back at the release too.
TEST (DragFocusKeeper, TheFocusIsBackInTheWindowWhenTheDropIsHandled)
{
    if (! fervaline_test::hasDisplay())
        FERVALINE_SKIP_UNLESS_PROMISED ("a display for the drag's own window");

    struct Case { const char* name; bool fieldFocusedFirst, buttonNotKept, escape; };
    const Case cases[] = { { "the drag-to-create button, the field focused", true,  true,  false },
                           { "a kept drag, the field focused",              true,  false, false },
                           { "a kept drag, nothing focused",                false, false, false },
                           { "a kept drag cut short by Escape",             true,  false, true  } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DragWindow w;
        auto& source = c.buttonNotKept ? static_cast<juce::Component&> (w.button) : w.kept;

        // The window is mapped once the server has it: only then can it take the focus.
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { w.field.grabKeyboardFocus(); return w.field.hasKeyboardFocus (false); }));

        if (! c.fieldFocusedFirst)
            w.field.giveAwayKeyboardFocus();

        ASSERT_TRUE (isWindowFocused (w));
        ASSERT_TRUE (dragOntoTarget (w, source)) << "control: the drag's window takes the focus";

        if (c.escape)
        {
            auto* dragPicture = juce::Component::getCurrentlyFocusedComponent();
            ASSERT_NE (dragPicture, nullptr);
            ASSERT_NE (dragPicture->getTopLevelComponent(), &w);
            dragPicture->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
            ASSERT_FALSE (w.isDragAndDropActive());
            EXPECT_FALSE (isWindowFocused (w)) << "control: the cut drag left the focus nowhere";
        }

        sendMouseThroughPeer (w, w.target.getBounds().getCentre(), {});

        EXPECT_EQ (w.target.drops, c.escape ? 0 : 1);

        if (! c.escape)
            EXPECT_TRUE (w.target.windowFocusedAtDrop);

        EXPECT_TRUE (isWindowFocused (w));

        if (c.fieldFocusedFirst)
            EXPECT_TRUE (w.field.hasKeyboardFocus (false));

        // The toolkit deletes the drag's picture on a timer once the release is seen, and fades
        // a copy of it out on the desktop.
        EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! w.isDragAndDropActive()
                                                              && ! juce::Desktop::getInstance().getAnimator().isAnimating(); }));
    }
}
