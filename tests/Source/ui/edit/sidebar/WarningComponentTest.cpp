#include "../../support/ComponentTestHelpers.h"
#include "../../support/MouseDriver.h"
#include "support/fervaline_ServicesTest.h"
#include "ui/ColourScheme.h"
#include "ui/edit/sidebar/WarningComponent.h"

using fervaline_test::MouseDriver;

namespace
{
    // Records what reaches it, in its own coordinates.
    struct Recorder  : public juce::Component
    {
        void mouseMove (const juce::MouseEvent& e) override         { note ("move", e); }
        void mouseEnter (const juce::MouseEvent& e) override        { note ("enter", e); }
        void mouseExit (const juce::MouseEvent& e) override         { note ("exit", e); }
        void mouseDown (const juce::MouseEvent& e) override         { note ("down", e); }
        void mouseDrag (const juce::MouseEvent& e) override         { note ("drag", e); }
        void mouseUp (const juce::MouseEvent& e) override           { note ("up", e); }
        void mouseDoubleClick (const juce::MouseEvent& e) override  { note ("double", e); }

        void note (const char* what, const juce::MouseEvent& e)
        {
            heard.add (juce::String (what) + " " + juce::String (e.x) + "," + juce::String (e.y)
                       + (e.eventComponent == this ? "" : " (not mine)"));
        }

        juce::StringArray heard;
    };

    class WarningSignTest  : public fervaline_test::ServicesTest
    {
    protected:
        juce::StringArray bubbles() const
        {
            juce::StringArray texts;

            for (auto& item : services.getShownItems())
                if (item.kind == "bubble")
                    texts.add ("[" + item.text + "]");

            return texts;
        }
    };
}

//==============================================================================
// The sign is visible exactly while it has a text; the same text again changes nothing, not even
// a visibility its owner set meanwhile.
TEST_F (WarningSignTest, TheSignShowsOnlyWhileItHasATextAndTheSameTextLeavesItAlone)
{
    WarningComponent sign;
    EXPECT_FALSE (sign.isVisible());

    struct Step { const char* name; bool ownerSetsVisible; const char* text; bool changed; bool visible; };

    const Step steps[] = {
        { "a first warning",                     false, "Inaudible", true,  true  },
        { "hidden by its owner, same text",      false, "Inaudible", false, false },
        { "another text",                        false, "Blocked",   true,  true  },
        { "no warning any more",                 true,  "",          true,  false },
        { "shown by its owner, still no text",   true,  "",          false, true  },
    };

    for (auto& s : steps)
    {
        SCOPED_TRACE (s.name);

        if (juce::String (s.name).contains ("owner"))
            sign.setVisible (s.ownerSetsVisible);

        EXPECT_EQ (sign.setWarningText (s.text), s.changed);
        EXPECT_EQ (sign.getWarningText(), juce::String (s.text));
        EXPECT_EQ (sign.isVisible(), s.visible);
    }
}

// Hovering a sign with a text shows the text as a bubble and leaving hides it; an empty sign
// shows and hides nothing.
TEST_F (WarningSignTest, HoveringShowsTheTextAsABubbleOnlyWhenThereIsOne)
{
    WarningComponent sign;
    sign.setBounds (0, 0, 16, 16);
    MouseDriver mouse (sign, &services);

    mouse.enter ({ 8.0f, 8.0f });
    mouse.exit ({ 20.0f, 8.0f });
    EXPECT_EQ (bubbles(), juce::StringArray());

    sign.setWarningText ("Inaudible");
    mouse.enter ({ 8.0f, 8.0f });
    EXPECT_EQ (bubbles(), juce::StringArray ({ "[Inaudible]" }));
    mouse.exit ({ 20.0f, 8.0f });
    EXPECT_EQ (bubbles(), juce::StringArray ({ "[Inaudible]", "[]" }));
}

// Clicks, drags and moves over a decoration go on to the component beneath, in its coordinates;
// the sign's own hover callbacks do not.
TEST_F (WarningSignTest, PressesAndMovesGoOnToTheParentInItsCoordinates)
{
    Recorder parent;
    parent.setBounds (0, 0, 100, 50);
    WarningComponent sign;
    sign.setBounds (10, 20, 16, 16);
    parent.addChildComponent (sign);
    sign.setWarningText ("Inaudible");

    MouseDriver mouse (sign, &services);
    mouse.move ({ 2.0f, 3.0f });
    mouse.dragFromTo ({ 5.0f, 5.0f }, { 7.0f, 5.0f }, 1);
    mouse.click ({ 1.0f, 1.0f }, {}, 2);
    mouse.enter ({ 1.0f, 1.0f });
    mouse.exit ({ 30.0f, 1.0f });

    EXPECT_EQ (parent.heard, juce::StringArray ({ "move 12,23", "down 15,25", "drag 17,25", "up 17,25",
                                                  "down 11,21", "up 11,21", "double 11,21" }));

    // Without a parent nothing is passed on (and nothing breaks).
    parent.removeChildComponent (&sign);
    mouse.click ({ 1.0f, 1.0f });
    EXPECT_EQ (parent.heard.size(), 7);
}

// The sign is drawn into whatever box it gets, centred and kept square.
TEST_F (WarningSignTest, TheSignIsPaintedCentredInItsBox)
{
    applyColourScheme (ColourScheme());
    WarningComponent sign;
    sign.setBounds (0, 0, 48, 16);
    sign.setWarningText ("Inaudible");
    auto image = fervaline_test::paintToImage (sign);

    auto inkInColumns = [&] (int x0, int x1)
    {
        int n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = x0; x < x1; ++x)
                n += image.getPixelAt (x, y).getAlpha() > 32 ? 1 : 0;   // past the edges' smoothing

        return n;
    };

    EXPECT_EQ (inkInColumns (0, 16), 0);
    EXPECT_GT (inkInColumns (16, 32), 40);
    EXPECT_EQ (inkInColumns (32, 48), 0);
}
