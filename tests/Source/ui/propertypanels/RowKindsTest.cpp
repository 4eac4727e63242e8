#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/propertypanels/CustomPropertyComp.h"
#include "ui/propertypanels/HueComp.h"
#include "ui/propertypanels/HuePropertyComp.h"
#include "ui/propertypanels/SelectableClassWithPropertyPanel.h"
#include "ui/propertypanels/TextComp.h"
#include "ui/propertypanels/TextPropertyComp.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>

namespace fervaline_test
{

namespace
{
    /** One value, as a model object's property. */
    struct Swatch  : public fervaline_engine::Selectable
    {
        ~Swatch() override                      { notifyListenersOfDeletion(); }
        juce::String getDescription() override  { return "Swatch"; }

        juce::var value;
    };

    /** Stores what it is sent as the value and logs it; each change an undoable edit of the Edit. */
    struct SwatchClass  : public SelectableClassWithPropertyPanel
    {
        void setProperty (const SetPropertyRequest& r) override
        {
            sent.add (r.value.toString());

            if (auto* s = dynamic_cast<Swatch*> (r.selection.getFirst()))
                s->value = r.value;

            if (edit != nullptr)
                edit->state.setProperty ("changes", sent.size(), &edit->getUndoManager());
        }

        juce::var getProperty (const GetPropertyRequest& r) override
        {
            auto* s = dynamic_cast<Swatch*> (r.selection.getFirst());
            return s != nullptr ? s->value : juce::var();
        }

        juce::StringArray sent;
        fervaline_engine::Edit* edit = nullptr;
    };
}

//==============================================================================
class RowKindsTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        panelClass = &registrations.add<SwatchClass, Swatch>();
    }

    fervaline_engine::SelectableClass::Registrations registrations;
    SwatchClass* panelClass = nullptr;
    Swatch swatch;
};

//==============================================================================
TEST_F (RowKindsTest, TheHueRowSendsTheSwatchUnderTheMouseAsOneUndoStep)
{
    auto& e = openEditFromXml ("<EDIT/>");
    panelClass->edit = &e;
    services.setActiveEdit (&e);
    swatch.value = "ffff4c4c";

    PropertyComp::Ptr row (new HuePropertyComp ("Colour", {}, { &swatch }, false, 2.5f));
    row->setBounds (0, 0, 180, 20);
    auto& hue = dynamic_cast<HuePropertyComp&> (*row).getHueComp();
    ASSERT_EQ (hue.getWidth(), 180);   // no label: the strip fills the row

    struct Case { float x; int expectedSwatch; };

    // Nine swatches of 20 pixels; presses outside the strip take the nearest end.
    const Case cases[] = { { 1.0f, 0 }, { 21.0f, 1 }, { 179.0f, 8 }, { -30.0f, 0 }, { 400.0f, 8 } };

    for (auto c : cases)
    {
        SCOPED_TRACE (c.x);
        panelClass->sent.clear();
        MouseDriver (hue, &services).click ({ c.x, 10.0f });

        // Down and up each send; both name the swatch, as lower-case ARGB hex.
        const auto expected = juce::String::toHexString ((int) hue.getSwatchColour (c.expectedSwatch).getARGB());
        EXPECT_EQ (panelClass->sent.joinIntoString (" "), expected + " " + expected);
        EXPECT_EQ (expected.length(), 8);

        EXPECT_TRUE (pumpUntil ([&] { return e.getUndoManager().getNumActionsInCurrentTransaction() == 0; }));
    }

    // Every swatch reads back as itself, with and without the none cell; a transparent value
    // is the none cell.
    for (bool withNone : { false, true })
    {
        HuePropertyComp r ("Colour", {}, { &swatch }, withNone, 0.0f);
        auto& h = r.getHueComp();

        for (int i = 0; i < h.getNumSwatches(); ++i)
        {
            swatch.value = h.getSwatchColour (i).toString();
            r.refresh();
            EXPECT_EQ (h.getSelectedIndex(), i) << "swatch " << i << (withNone ? " with none" : "");
        }
    }

    // Control: the first swatch of a strip without the none cell is red, not transparent.
    HueComp plain (*row, false);
    EXPECT_EQ (plain.getSwatchColour (0).getAlpha(), 255);
    HueComp none (*row, true);
    EXPECT_EQ (none.getSwatchColour (0).getAlpha(), 0);
}

TEST_F (RowKindsTest, TheTextRowShowsItsValueAndWrapsOnlyInATallBox)
{
    swatch.value = "One or more tracks are part of a sub-mix so have no direct destination";
    PropertyComp::Ptr row (new TextPropertyComp ("submixLabel", {}, { &swatch }, 0.0f, juce::Colours::white, -1.0f));
    auto& text = dynamic_cast<TextPropertyComp&> (*row).getTextComp();
    row->refresh();
    EXPECT_EQ (text.getText(), swatch.value.toString());

    // Rows of text pixels: in a box of two grid rows the sentence takes a second line; in one
    // row it stays on one (the control).
    auto inkRows = [&] (int gridRows)
    {
        row->gridHeight = gridRows;
        row->setBounds (0, 0, 200, 23 * gridRows);
        auto image = paintToImage (text);
        int lastInk = -1;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                    lastInk = y;

        return lastInk;
    };

    EXPECT_LT (inkRows (1), 23);
    const auto oneRowFont = text.getFont().getHeight();
    EXPECT_GT (inkRows (2), 23);

    // The font is that of one grid row whatever the row's height.
    EXPECT_EQ (text.getFont().getHeight(), oneRowFont);
}

TEST_F (RowKindsTest, ACustomRowShowsItsContentButNeverOwnsIt)
{
    juce::Component content;

    {
        CustomPropertyComp row ("Custom", {}, { &swatch }, 2.0f);
        row.setContentComponent (&content);
        row.setBounds (0, 0, 160, 20);
        EXPECT_EQ (content.getParentComponent(), &row);
        EXPECT_EQ (content.getX(), row.getLabelWidthInPixels());

        juce::Component other;
        row.setContentComponent (&other);
        EXPECT_EQ (content.getParentComponent(), nullptr);
        row.setContentComponent (&content);
    }

    // The row is gone; its content is not.
    EXPECT_EQ (content.getParentComponent(), nullptr);
}

} // namespace fervaline_test
