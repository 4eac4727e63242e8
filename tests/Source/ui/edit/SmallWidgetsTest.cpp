/*
 * Drives three small widgets as a user would and checks what comes out: the resizer's callback
 * values, the names a rename hands over, and the pixels of a toggle button. Callbacks write into
 * locals captured by reference. The rename tests share a fixture whose teardown fails if an editor
 * is still modal, because the modal manager is one object for the whole process. A rename ends
 * through the message loop, so those tests pump messages before they look.
 */
#include "support/fervaline_TestSupport.h"
#include "../support/MouseDriver.h"
#include "../support/ComponentTestHelpers.h"
#include "ui/edit/Resizer.h"
#include "ui/edit/RenameItemCallback.h"
#include "ui/edit/ToggleShapeButton.h"
#include "ui/ColourScheme.h"

namespace
{
    // Index 0 is the front-most modal component. Null comes back both when nothing is modal and
    // when the front one is of another type.
    RenameItemCallback::RenameEditor* findOpenRenameEditor()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        return modal.getNumModalComponents() > 0
                 ? dynamic_cast<RenameItemCallback::RenameEditor*> (modal.getModalComponent (0))
                 : nullptr;
    }

    /** A square ring (hole in the middle) and a filled square of the same bounds, so that both
        fill the button alike and only the centre tells them apart. */
    juce::Path makeRing()
    {
        juce::Path p;
        p.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
        p.addRectangle (3.0f, 3.0f, 4.0f, 4.0f);
        // Even-odd filling makes the hole: the inner square, 3 to 7 each way, is covered twice and
        // so counts as outside. Non-zero winding would fill it.
        p.setUsingNonZeroWinding (false);
        return p;
    }

    juce::Path makeSquare()
    {
        juce::Path p;
        p.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
        return p;
    }
}

//==============================================================================
TEST (ResizerTest, AVerticalDragReportsItsProportionOfTheRange)
{
    // The expected values are (150 - 100) / (300 - 100) = 0.25, and 1 - 0.25 = 0.75 for the
    // inverted resizer.
    struct Case { bool notInverted; float expected; };

    for (auto c : { Case { true, 0.25f }, Case { false, 0.75f } })
    {
        SCOPED_TRACE (c.notInverted ? "not inverted" : "inverted");
        juce::Array<float> reported;
        juce::Component parent;
        parent.setBounds (0, 0, 100, 400);
        Resizer resizer (c.notInverted, [&] (float p) { reported.add (p); }, [] { return juce::Range<int> (100, 300); });
        parent.addAndMakeVisible (resizer);
        // The y of 100 is the start of the range, in the parent's coordinates, while the mouse
        // points below are local to the resizer.
        resizer.setBounds (0, 100, 100, 4);

        // Grabbed at its y of 100 and dragged 50 pixels down: y 150 of 100 .. 300.
        fervaline_test::MouseDriver mouse (resizer);
        mouse.down ({ 20.0f, 2.0f });
        mouse.drag ({ 20.0f, 52.0f });
        mouse.up ({ 20.0f, 52.0f });

        ASSERT_EQ (reported.size(), 1);
        EXPECT_FLOAT_EQ (reported[0], c.expected);
    }

    // An empty range has no proportion to report.
    int calls = 0;
    Resizer empty (true, [&] (float) { ++calls; }, [] { return juce::Range<int> (100, 100); });
    fervaline_test::MouseDriver mouse (empty);
    mouse.dragFromTo ({ 1.0f, 1.0f }, { 1.0f, 30.0f });
    EXPECT_EQ (calls, 0);
}

//==============================================================================
class RenameItemCallbackTest  : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Nothing may stay modal for the next test.
        EXPECT_TRUE (fervaline_test::deliverPendingMessages());
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
};

TEST_F (RenameItemCallbackTest, ReturnRenamesOnceAndEveryOtherEndingRenamesNothing)
{
    struct Case { const char* name; std::function<void (RenameItemCallback::RenameEditor&)> end; juce::StringArray expected; };

    const Case cases[] = {
        { "Return",                 [] (auto& e) { fervaline_test::pressKey (e, juce::KeyPress (juce::KeyPress::returnKey)); }, { "Drums" } },
        { "Return, then focus goes", [] (auto& e) { fervaline_test::pressKey (e, juce::KeyPress (juce::KeyPress::returnKey));
                                                   // The editor is used again after Return, so Return
                                                   // must leave it alive until the message loop runs.
                                                   // This second ending must not add a second name.
                                                   e.focusLost (juce::Component::focusChangedDirectly); }, { "Drums" } },
        { "focus goes",             [] (auto& e) { e.focusLost (juce::Component::focusChangedDirectly); }, {} },
        { "Escape",                 [] (auto& e) { fervaline_test::pressKey (e, juce::KeyPress (juce::KeyPress::escapeKey)); }, {} },
        { "a click elsewhere",      [] (auto& e) { e.inputAttemptWhenModal(); }, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringArray renamed;
        juce::Component header;
        header.setBounds (0, 0, 200, 30);

        new RenameItemCallback (header, { 5, 5, 150, 20 }, [&] (const juce::String& name) { renamed.add (name); });

        auto* editor = findOpenRenameEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getParentComponent(), &header);
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (5, 5, 150, 20));
        EXPECT_TRUE (editor->isVisible());
        EXPECT_TRUE (editor->getText().isEmpty());

        fervaline_test::typeText (*editor, "Drums");
        EXPECT_EQ (editor->getText(), "Drums");

        c.end (*editor);
        // The editor leaves its parent through the message loop. Waiting also keeps header and
        // renamed, both locals of this pass, alive until the edit is done.
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return header.getNumChildComponents() == 0; }));

        EXPECT_EQ (renamed, c.expected);
    }
}

TEST_F (RenameItemCallbackTest, AParentDeletedWhileRenamingEndsTheEditQuietly)
{
    int calls = 0;
    auto header = std::make_unique<juce::Component>();
    new RenameItemCallback (*header, { 0, 0, 100, 20 }, [&] (const juce::String&) { ++calls; });
    ASSERT_NE (findOpenRenameEditor(), nullptr);

    // The editor's parent goes from under it in mid-edit. The wait watches the modal count, as
    // header can no longer be asked for its children.
    header = nullptr;
    ASSERT_TRUE (fervaline_test::pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
    EXPECT_EQ (calls, 0);
}

//==============================================================================
TEST (ToggleShapeButtonTest, AToggleByCodeShowsTheOnShape)
{
    ToggleShapeButton button (makeRing(), makeSquare());
    button.setBounds (0, 0, 20, 20);
    button.setVisible (true);

    // Each call paints afresh, so the current state is seen. With the 10 unit shapes filling 20
    // pixels the scale is 2: the hole spans 6 to 14, so x = 10 lies in it and x = 1 in the ring's
    // band.
    auto centreOf = [&] { return fervaline_test::paintToImage (button).getPixelAt (10, 10); };
    auto edgeOf = [&] { return fervaline_test::paintToImage (button).getPixelAt (1, 10); };

    // Off: the ring leaves the centre empty (so that the check below can fail). The shape is
    // the scheme's dark colour, the default scheme's before one is applied.
    const auto defaultDark = juce::Colour (0xff00000a);
    EXPECT_EQ (centreOf().getAlpha(), 0);
    EXPECT_EQ (edgeOf(), defaultDark);

    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (centreOf(), defaultDark);

    // A scheme applied later recolours it.
    ColourScheme scheme;
    setColourSchemeColourByName (scheme, "dark", juce::Colours::blue);
    applyColourScheme (scheme);
    EXPECT_EQ (centreOf(), juce::Colours::blue);
    // applyColourScheme is not given the button, so its effect is wider than this widget; applying
    // a default scheme puts the dark colour back.
    applyColourScheme (ColourScheme());
    EXPECT_EQ (centreOf(), defaultDark);

    // The look-and-feel or an owner may set the id itself.
    button.setColour (EmptyShapeButton::shapeColourId, juce::Colours::red);
    EXPECT_EQ (centreOf(), juce::Colours::red);

    // A click flips it back.
    fervaline_test::MouseDriver mouse (button);
    mouse.click ({ 10.0f, 10.0f });
    EXPECT_FALSE (button.getToggleState());
    // Transparency is checked because the shape is red by now and only the hole tells the off
    // state.
    EXPECT_EQ (centreOf().getAlpha(), 0);
}
