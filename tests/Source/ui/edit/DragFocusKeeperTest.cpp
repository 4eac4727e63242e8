#include "support/fervaline_TestSupport.h"
#include "../support/ComponentTestHelpers.h"
#include "../support/DesktopDragWindow.h"
#include "ui/edit/DragFocusKeeper.h"
#include "ui/edit/DragToCreateButton.h"

namespace
{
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

    /** Notes, at the drop, whether X had the focus on the window. */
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

    /** The two kinds of drag source and a drop target under them. */
    struct Sources  : public juce::Component
    {
        Sources()
        {
            for (auto* c : std::initializer_list<juce::Component*> { &button, &kept, &target })
                addAndMakeVisible (c);

            button.setBounds (0, 0, 40, 30);
            kept.setBounds (50, 0, 40, 30);
            target.setBounds (0, 60, 300, 60);
            setSize (300, 120);
        }

        TextDragButton button;
        KeptDragSource kept;
        FocusNotingTarget target;
    };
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
        Sources sources;
        fervaline_test::DesktopDragWindow w (sources);
        auto& source = c.buttonNotKept ? static_cast<juce::Component&> (sources.button) : sources.kept;
        const auto over = w.centreOf (sources.target);

        ASSERT_TRUE (w.focusField());

        if (! c.fieldFocusedFirst)
            w.field.giveAwayKeyboardFocus();

        ASSERT_TRUE (w.hasXFocus());
        w.dragFromTo (w.centreOf (source), over);
        ASSERT_TRUE (w.isDragAndDropActive());
        ASSERT_FALSE (w.hasXFocus()) << "control: the drag's window takes the focus";

        if (c.escape)
        {
            auto* dragPicture = juce::Component::getCurrentlyFocusedComponent();
            ASSERT_NE (dragPicture, nullptr);
            ASSERT_NE (dragPicture->getTopLevelComponent(), &w);
            dragPicture->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
            ASSERT_FALSE (w.isDragAndDropActive());
            EXPECT_FALSE (w.hasXFocus()) << "control: the cut drag left the focus nowhere";
        }

        w.release (over);

        EXPECT_EQ (sources.target.drops, c.escape ? 0 : 1);

        if (! c.escape)
            EXPECT_TRUE (sources.target.windowFocusedAtDrop);

        EXPECT_TRUE (w.hasXFocus());

        if (c.fieldFocusedFirst)
            EXPECT_TRUE (w.field.hasKeyboardFocus (false));

        EXPECT_TRUE (w.waitForTheDragToClear());
    }
}
