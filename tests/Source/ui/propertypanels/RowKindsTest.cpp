#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "ui/ColourScheme.h"
#include "ui/propertypanels/ButtonPropertyComp.h"
#include "ui/propertypanels/ChoicePropertyComp.h"
#include "ui/propertypanels/CustomPropertyComp.h"
#include "ui/propertypanels/DurationPropertyComp.h"
#include "ui/propertypanels/EndlessSliderPropertyComp.h"
#include "ui/propertypanels/HueComp.h"
#include "ui/propertypanels/HuePropertyComp.h"
#include "ui/propertypanels/NumberPropertyComp.h"
#include "ui/propertypanels/PathBoxPropertyComp.h"
#include "ui/propertypanels/PluginWindowShower.h"
#include "ui/propertypanels/PropertyCompSet.h"
#include "ui/propertypanels/ReorderingPropertyComp.h"
#include "ui/propertypanels/SelectableClassWithPropertyPanel.h"
#include "ui/propertypanels/TextComp.h"
#include "ui/propertypanels/SliderPropertyComp.h"
#include "ui/propertypanels/TextPropertyComp.h"
#include "ui/ColourVariables.h"
#include "ui/LookAndFeelInstances.h"
#include "ui/propertypanels/StringListRows.h"
#include "ui/automation/ParameterisableDragDropSource.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/plugins/fervaline_PluginWindowState.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>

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

//==============================================================================
TEST_F (RowKindsTest, TheSliderRowSetsTheValueWhereThePointerIsAndAFarDragTakesItBack)
{
    swatch.value = "0.5";
    PropertyComp::Ptr row (new SliderPropertyComp (nullptr, "Speed", {}, { &swatch }, 0.0, 1.0, nullptr, 1.0, 4.0f));
    row->setBounds (0, 0, 200, 20);
    row->refresh();
    auto& slider = dynamic_cast<SliderPropertyComp&> (*row).getSlider();
    ASSERT_EQ (slider.getWidth(), 200);     // no label: the bar shows the name
    EXPECT_EQ (slider.getCaption(), "Speed: 0.5");
    EXPECT_FLOAT_EQ (slider.getProportion(), 0.5f);

    struct Case
    {
        const char* what;
        juce::Point<float> to;
        bool fine;
        double expected;
    };

    // Pressed at x 100 of 200 (the value 0.5): the value follows x; 81 pixels off the bar puts
    // back the value of the press (79 is the control); in fine mode one pixel is 0.5 / 6400.
    const Case cases[] =
    {
        { "plain drag",            { 150.0f, 10.0f }, false, 0.75 },
        { "79 pixels below",       { 150.0f, 89.0f }, false, 0.75 },
        { "81 pixels below",       { 150.0f, 91.0f }, false, 0.5 },
        { "fine, one pixel right", { 101.0f, 10.0f }, true,  0.5 + 0.5 / 6400.0 },
        { "fine, one pixel left",  { 99.0f, 10.0f },  true,  0.5 - 0.5 / 6400.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        swatch.value = "0.5";
        row->refresh();
        panelClass->sent.clear();

        MouseDriver mouse (slider, &services);
        mouse.down ({ 100.0f, 10.0f }, c.fine ? juce::ModifierKeys::ctrlModifier : juce::ModifierKeys());
        mouse.drag (c.to);
        mouse.up (c.to);

        ASSERT_EQ (panelClass->sent.size(), 1);
        EXPECT_NEAR (panelClass->sent[0].getDoubleValue(), c.expected, 1.0e-6);
    }

    // A value in the numeric form shows its text; one outside the range fills the bar.
    swatch.value = "7\"7.00 Hz\"";
    row->refresh();
    EXPECT_EQ (slider.getCaption(), "Speed: 7.00 Hz");
    EXPECT_FLOAT_EQ (slider.getProportion(), 1.0f);
}

// The bar's fill follows the value: at 0.25 and 0.75 of a 205-pixel bar the glow ends at
// 2 + round (200 x p) (x = 52 and 152), the pixels beyond it are the background.
TEST_F (RowKindsTest, TheSliderBarIsFilledAsFarAsItsValue)
{
    PropertyComp::Ptr row (new SliderPropertyComp (nullptr, "Speed", {}, { &swatch }, 0.0, 1.0, nullptr, 1.0, 4.0f));
    row->setBounds (0, 0, 205, 20);
    auto& slider = dynamic_cast<SliderPropertyComp&> (*row).getSlider();

    for (auto p : { 0.25, 0.75 })
    {
        SCOPED_TRACE (p);
        swatch.value = juce::String (p) + "\"\"";   // no caption text over the bar
        row->refresh();
        auto image = paintToImage (slider);
        const int end = 2 + juce::roundToInt (200.0 * p);
        const int y = 16;   // below the caption's line

        EXPECT_GT (image.getPixelAt (end - 2, y).getAlpha(), 0) << "inside the fill";
        EXPECT_EQ (image.getPixelAt (end + 2, y).getAlpha(), 0) << "past the fill";
    }
}

// Tooltips: the Ctrl hint goes before the first "$" of a short tooltip (at most 39 characters)
// of a box wide enough to drag normally; a 40-pixel box drags by velocity and gets no hint; every
// box ends with its fallback help id.
TEST_F (RowKindsTest, NumberAndSliderTooltipsCarryTheCtrlHintOnlyWhereItHelps)
{
    const juce::String hint = " (Press CTRL whist dragging to move more accurately)";
    const juce::String longTip = juce::String::repeatedString ("x", 40);

    struct Case { const char* what; juce::String tip; int width; juce::String expected; };
    const Case numberCases[] =
    {
        { "short, wide",             "Gain",           60, "Gain" + hint + "$numbercontrol" },
        { "short with a help id",    "Gain$gainhelp$", 60, "Gain" + hint + "$gainhelp$$numbercontrol" },
        { "40 characters",           longTip,          60, longTip + "$numbercontrol" },
        { "narrow: velocity mode",   "Gain",           40, "Gain$numbercontrol" },
    };

    for (auto& c : numberCases)
    {
        SCOPED_TRACE (c.what);
        PropertyComp::Ptr row (new NumberPropertyComp ("Gain", c.tip, { &swatch }, true, false, 0.0f, false, nullptr,
                                                       false, nullptr, 0, nullptr, 0.0, 10.0, 0.01, 1.0));
        row->setBounds (0, 0, c.width, 20);
        auto& box = dynamic_cast<NumberPropertyComp&> (*row).getNumberBox();
        ASSERT_EQ (box.getWidth() < 50, c.width < 50);
        EXPECT_EQ (box.getVelocityBasedMode(), c.width < 50);
        EXPECT_EQ (box.getTooltip(), c.expected);
    }

    const Case sliderCases[] =
    {
        { "short",          "Speed", 200, "Speed" + hint + "$slidercontrol" },
        { "40 characters",  longTip, 200, longTip + "$slidercontrol" },
    };

    for (auto& c : sliderCases)
    {
        SCOPED_TRACE (c.what);
        PropertyComp::Ptr row (new SliderPropertyComp (nullptr, "Speed", c.tip, { &swatch }, 0.0, 1.0, nullptr, 1.0, 4.0f));
        row->setBounds (0, 0, c.width, 20);
        EXPECT_EQ (dynamic_cast<SliderPropertyComp&> (*row).getSlider().getTooltip(), c.expected);
    }
}

TEST_F (RowKindsTest, TheEndlessSliderSendsTheDistanceDraggedThenReleaseAndSpringsBack)
{
    swatch.value = 0;
    PropertyComp::Ptr row (new EndlessSliderPropertyComp ("Displace Curve", {}, { &swatch }, -5.0, 5.0, 0.001, 0.0, 0.1, true));
    row->setBounds (0, 0, 400, 20);
    row->refresh();
    auto& slider = dynamic_cast<EndlessSliderPropertyComp&> (*row).getSlider();
    EXPECT_EQ (slider.getX(), 200);    // its label takes 4 of the row's 8 columns

    struct Case { float dx; const char* sent; };

    // 0.1 per pixel: 25 pixels send 2.5, beyond the range the limit; each release sends the
    // release form of the last value.
    const Case cases[] = { { 25.0f, "2.5 2.5\"release\"" }, { -15.0f, "-1.5 -1.5\"release\"" }, { 90.0f, "5 5\"release\"" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.dx);
        panelClass->sent.clear();
        MouseDriver mouse (slider, &services);
        mouse.down ({ 100.0f, 10.0f });
        mouse.drag ({ 100.0f + c.dx, 10.0f });
        mouse.up ({ 100.0f + c.dx, 10.0f });

        EXPECT_EQ (panelClass->sent.joinIntoString (" "), c.sent);

        // Back at rest, and that is not a change: nothing more is sent.
        EXPECT_EQ (slider.getValue(), 0.0);
        EXPECT_TRUE (deliverPendingMessages());
        row->refresh();
        EXPECT_EQ (slider.getValue(), 0.0);
        EXPECT_EQ (panelClass->sent.size(), 2);
    }
}

TEST_F (RowKindsTest, TheDurationRowSendsATypedTimeAsOneUndoStep)
{
    auto& e = openEditFromXml ("<EDIT/>");
    panelClass->edit = &e;
    services.setActiveEdit (&e);
    swatch.value = 10.0;

    PropertyComp::Ptr row (new DurationPropertyComp (&e, "Start", {}, { &swatch }, 2.0f, false,
                                                     fervaline_engine::TimeDisplayFormat::millisecs));
    row->setBounds (0, 0, 400, 24);
    row->refresh();
    auto* time = dynamic_cast<DurationPropertyComp&> (*row).getDurationComp();
    ASSERT_NE (time, nullptr);
    EXPECT_EQ (time->getX(), 100);          // the label shows: 2 of 8 columns
    EXPECT_EQ (time->getTime(), 10.0);

    // Typing 12 into the seconds field and Return sends 12 s once.
    auto* seconds = time->getSubPartForIndex (1);
    ASSERT_NE (seconds, nullptr);
    MouseDriver (*seconds, &services).click ({ 2.0f, 2.0f });
    pressKey (*seconds, juce::KeyPress ('1'));
    pressKey (*seconds, juce::KeyPress ('2'));
    EXPECT_TRUE (panelClass->sent.isEmpty());
    pressKey (*seconds, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (panelClass->sent.joinIntoString (" "), "12.0");
    EXPECT_TRUE (pumpUntil ([&] { return e.getUndoManager().getNumActionsInCurrentTransaction() == 0; }));

    // Control: the row's own value shown again sends nothing.
    panelClass->sent.clear();
    swatch.value = 12.0;
    row->refresh();
    EXPECT_EQ (time->getTime(), 12.0);
    EXPECT_TRUE (panelClass->sent.isEmpty());

    // Without an Edit the row has no time fields.
    DurationPropertyComp none (nullptr, "Start", {}, { &swatch }, 2.0f, false, fervaline_engine::TimeDisplayFormat::millisecs);
    EXPECT_EQ (none.getDurationComp(), nullptr);
}

TEST_F (RowKindsTest, TheFolderListEditsTheSearchPathText)
{
    auto folder = juce::File::createTempFile ("paths");
    ASSERT_TRUE (folder.getChildFile ("a").createDirectory() && folder.getChildFile ("b;c").createDirectory()
                  && folder.getChildFile ("new").createDirectory());
    const auto a = folder.getChildFile ("a").getFullPathName(), bc = folder.getChildFile ("b;c").getFullPathName();
    const auto added = folder.getChildFile ("new").getFullPathName();

    swatch.value = a + ";\"" + bc + "\"";
    PropertyComp::Ptr row (new PathBoxPropertyComp ({}, { &swatch }, 5.0f));
    EXPECT_EQ (row->getName(), "Loop Directories");
    row->setBounds (0, 0, 400, 140);
    row->refresh();
    auto& box = dynamic_cast<PathBoxPropertyComp&> (*row).getPathBox();
    EXPECT_EQ (box.getPaths().joinIntoString ("|"), a + "|" + bc);

    auto press = [&] (juce::Button& b) { MouseDriver (b, &services).click (b.getLocalBounds().getCentre().toFloat()); };
    auto lastSent = [&] { EXPECT_TRUE (deliverPendingMessages()); return panelClass->sent.isEmpty() ? juce::String() : panelClass->sent[panelClass->sent.size() - 1]; };

    // The ends of the list do not move: nothing is sent (the control below moves).
    box.getListBox().selectRow (0);
    press (box.getMoveUpButton());
    box.getListBox().selectRow (1);
    press (box.getMoveDownButton());
    EXPECT_EQ (lastSent(), "");
    press (box.getMoveUpButton());
    EXPECT_EQ (lastSent(), "\"" + bc + "\";" + a);    // written back, the ";" folder quoted

    // A folder added with row 2 of 3 selected comes in as row 2.
    swatch.value = a + ";" + a + "x;" + a + "y";
    row->refresh();
    box.getListBox().selectRow (1);
    services.addFileAnswer (juce::File (added));
    press (box.getAddButton());
    EXPECT_EQ (lastSent(), a + ";" + added + ";" + a + "x;" + a + "y");

    // A chosen path that is no folder is added only when the user says so.
    swatch.value = a;
    row->refresh();
    panelClass->sent.clear();
    services.addFileAnswer (folder.getChildFile ("missing"));
    services.addAnswer (0);
    press (box.getAddButton());
    EXPECT_EQ (lastSent(), "");
    services.addFileAnswer (folder.getChildFile ("missing"));
    services.addAnswer (1);
    press (box.getAddButton());
    EXPECT_EQ (lastSent(), a + ";" + folder.getChildFile ("missing").getFullPathName());

    folder.deleteRecursively();
}

TEST_F (RowKindsTest, TheReorderingRowNumbersItsWordsAndWritesTheNewOrder)
{
    swatch.value = "b a";
    PropertyComp::Ptr row (new ReorderingPropertyComp ({}, { &swatch }, 5.0f));
    EXPECT_EQ (row->getName(), "Library Order");
    row->setBounds (0, 0, 400, 100);
    row->refresh();
    auto& list = dynamic_cast<ReorderingPropertyComp&> (*row).getList();
    EXPECT_EQ (list.getItems(), juce::StringArray ({ "b", "a" }));
    EXPECT_TRUE (deliverPendingMessages());
    EXPECT_TRUE (panelClass->sent.isEmpty());  // reading sends nothing back

    list.getListBox().selectRow (1);
    MouseDriver (list.getMoveUpButton(), &services).click (list.getMoveUpButton().getLocalBounds().getCentre().toFloat());
    EXPECT_TRUE (deliverPendingMessages());
    EXPECT_EQ (panelClass->sent.joinIntoString ("|"), "a b");
    EXPECT_EQ (list.getListBox().getSelectedRow(), 0);  // the selection follows the word
}

//==============================================================================
namespace
{
    /** A source of automatable-parameter drags, as a plug-in's parameter control is. */
    struct ParameterSource  : public juce::Component,
                              public ParameterisableDragDropSource
    {
        void draggedOntoTarget() override   {}
        void setParameter (fervaline_engine::AutomatableParameter& p) override  { droppedOn = &p; }

        fervaline_engine::AutomatableParameter* droppedOn = nullptr;
    };
}

TEST_F (RowKindsTest, ListRowsAreLargerWithTheBuiltInTypeface)
{
    auto* looks = LookAndFeelInstances::getInstance();

    struct Case { const char* userFont; float height; };
    const Case cases[] = { { "", 16.8f }, { "DejaVu Sans", 14.0f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.userFont);
        looks->setUserFont (c.userFont);
        looks->updateTypeface();
        ASSERT_EQ (looks->isUsingBuiltInTypeface(), juce::String (c.userFont).isEmpty());

        const auto font = StringListRows::getRowFont();
        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        EXPECT_FLOAT_EQ (font.getHorizontalScale(), 0.9f);
    }

    looks->setUserFont ({});
    looks->updateTypeface();
}

TEST_F (RowKindsTest, RowsWithAParameterTakeADropAndFrameThemselvesWhileADragIsOver)
{
    auto& e = openEditFromXml ("<EDIT/>");
    fervaline_engine::AutomatableParameter::Ptr parameter (e.getMasterVolumeFilter()->getPanParameter());
    ASSERT_NE (parameter, nullptr);

    PropertyCompSet set (fervaline_engine::SelectableList { &swatch });
    ParameterSource source;
    const juce::DragAndDropTarget::SourceDetails drag (juce::var (AutomationDragDropTarget::dragDescription), &source, {});

    auto glowOnTheEdge = [] (PropertyComp& row)
    {
        auto image = paintToImage (row);
        return image.getPixelAt (0, row.getHeight() / 2) == glow && image.getPixelAt (1, row.getHeight() / 2) == glow;
    };

    struct Case { const char* what; PropertyComp* withParameter; PropertyComp* without; };
    const Case cases[] =
    {
        { "button", set.addButtonPropertyWithTarget ("Solo", {}, 3, 0, 0, 4, 1, nullptr, 0.4f, parameter),
                    set.addButtonPropertyWithTarget ("Solo", {}, 3, 0, 0, 4, 1, nullptr, 0.4f, nullptr) },
        { "choice", set.addChoiceProperty ("Mode", { "A" }, {}, 0, 0, 4, 1, parameter),
                    set.addChoiceProperty ("Mode", { "A" }, {}, 0, 0, 4, 1, nullptr) },
        { "number", set.addNumberProperty ("Level", {}, 0, 0, 4, 1, true, false, 0.0f, false, parameter, false, nullptr, 0, nullptr, 0.0, 1.0, 0.01, 1.0),
                    set.addNumberProperty ("Level", {}, 0, 0, 4, 1, true, false, 0.0f, false, nullptr, false, nullptr, 0, nullptr, 0.0, 1.0, 0.01, 1.0) },
        { "slider", set.addSliderProperty ("Speed", {}, 0, 0.0, 1.0, parameter, 1.0, 4.0f, nullptr),
                    set.addSliderProperty ("Speed", {}, 0, 0.0, 1.0, nullptr, 1.0, 4.0f, nullptr) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        for (auto* row : { c.withParameter, c.without })
        {
            row->setBounds (0, 0, 160, 20);
            auto& target = dynamic_cast<AutomationDragDropTarget&> (*row);
            ASSERT_TRUE (target.isInterestedInDragSource (drag));

            target.itemDragEnter (drag);
            EXPECT_EQ (glowOnTheEdge (*row), row == c.withParameter);
            target.itemDragExit (drag);
            EXPECT_FALSE (glowOnTheEdge (*row));

            source.droppedOn = nullptr;
            target.itemDropped (drag);
            EXPECT_EQ (source.droppedOn, row == c.withParameter ? parameter.get() : nullptr);
        }
    }

    // The sidechain button's key and cell are fixed.
    auto* sidechain = set.addSidechainRoutingButton ({}, nullptr);
    EXPECT_EQ (sidechain->getName(), "Sidechain Routing");
    EXPECT_EQ (juce::Rectangle<int> (sidechain->gridX, sidechain->gridY, sidechain->gridWidth, sidechain->gridHeight),
               juce::Rectangle<int> (31, 4, 1, 1));
}

//==============================================================================
// A panel that holds the shower, put on screen and taken off three times (hidden itself, its
// window hidden, taken out of the window), adds exactly one show request while on screen and
// leaves the count where it found it; a shower deleted on screen takes its own request back.
TEST_F (RowKindsTest, ThePluginWindowShowerAsksForTheWindowOnlyWhileItsPanelIsOnScreen)
{
    fervaline_engine::PluginWindowState state;
    state.showRequests = 2;   // other panels' showers

    juce::Component window, panel;
    window.setBounds (0, 0, 200, 100);
    panel.setBounds (0, 0, 200, 100);
    auto shower = std::make_unique<PluginWindowShower> (state);
    panel.addAndMakeVisible (*shower);
    EXPECT_EQ (state.showRequests, 2) << "a panel off screen asks nothing";

    window.addToDesktop (0);
    window.setVisible (true);

    struct Step { const char* what; std::function<void()> act; int requests; };
    const Step steps[] =
    {
        { "panel shown in the window",  [&] { window.addAndMakeVisible (panel); },      3 },
        { "panel hidden",               [&] { panel.setVisible (false); },              2 },
        { "panel shown again",          [&] { panel.setVisible (true); },               3 },
        { "window hidden",              [&] { window.setVisible (false); },             2 },
        { "window shown again",         [&] { window.setVisible (true); },              3 },
        { "panel taken out",            [&] { window.removeChildComponent (&panel); },  2 },
    };

    for (int round = 0; round < 3; ++round)
    {
        for (auto& step : steps)
        {
            SCOPED_TRACE (juce::String (step.what) + ", round " + juce::String (round + 1));
            state.stopTimer();
            step.act();
            EXPECT_EQ (state.showRequests, step.requests);
            EXPECT_TRUE (state.isTimerRunning()) << "the state's tick opens or closes the window";
        }
    }

    window.addAndMakeVisible (panel);
    ASSERT_EQ (state.showRequests, 3);
    shower = nullptr;
    EXPECT_EQ (state.showRequests, 2);
    state.stopTimer();
}

} // namespace fervaline_test
