/*
 * Exercises the effects' property panels over Edits built from short XML strings, without a
 * running program. Tests go through the panel class found for the first selected object, reading
 * and writing rows by name, and then compare the plug-in's own parameters or state. Graphical
 * editors are driven with simulated mouse events and painted into images, while menus are answered
 * from a queue that has to be filled before the row is triggered. Undo behaviour is checked by
 * closing the current transaction, making a change and counting the steps or actions. Many case
 * tables run on one plug-in and rely on the value the previous case left, so their order is part
 * of the test.
 */
#include "../PixelProbe.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "../support/ComponentTestHelpers.h"

#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/propertypanels/ButtonComp.h"
#include "ui/propertypanels/ButtonPropertyComp.h"
#include "ui/propertypanels/ChoicePropertyComp.h"
#include "ui/propertypanels/CompressorFilterSelectableClass.h"
#include "ui/propertypanels/DetailComponentHolder.h"
#include "ui/propertypanels/NumberPropertyComp.h"
#include "ui/propertypanels/OptionComp.h"
#include "ui/propertypanels/StringPropComp.h"
#include "ui/propertypanels/StringPropertyComp.h"
#include "ui/propertypanels/UIPropertyPanel.h"
#include "ui/propertypanels/PitchMenu.h"
#include "ui/propertypanels/PluginRowSetters.h"
#include "ui/propertypanels/EqEditorComponent.h"
#include "ui/propertypanels/EqPoint.h"
#include "ui/propertypanels/PitchShiftFilterSelectableClass.h"
#include "ui/propertypanels/EqualiserFilterSelectableClass.h"
#include "ui/propertypanels/PropertyPanelClasses.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/plugins/fervaline_AuxReturnFilter.h>
#include <fervaline_engine/plugins/fervaline_AuxSendFilter.h>
#include <fervaline_engine/plugins/fervaline_ChorusFilter.h>
#include <fervaline_engine/plugins/fervaline_DelayFilter.h>
#include <fervaline_engine/plugins/fervaline_FreezePointFilter.h>
#include <fervaline_engine/plugins/fervaline_LevelMeterFilter.h>
#include <fervaline_engine/plugins/fervaline_LowPassFilter.h>
#include <fervaline_engine/plugins/fervaline_MidiModifierFilter.h>
#include <fervaline_engine/plugins/fervaline_MidiPatchBayFilter.h>
#include <fervaline_engine/plugins/fervaline_PitchShiftFilter.h>
#include <fervaline_engine/plugins/fervaline_PhaserFilter.h>
#include <fervaline_engine/plugins/fervaline_ReverbFilter.h>
#include <fervaline_engine/plugins/racks/fervaline_RackFilter.h>
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>
#include <fervaline_engine/plugins/rewire/fervaline_ReWireFilter.h>
#include <fervaline_engine/plugins/rewire/fervaline_ReWireSystem.h>
#include "support/fervaline_FakeReWire.h"
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/project/fervaline_ProjectItem.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include "ui/propertypanels/SelectedObjects.h"
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>
#include <fervaline_engine/utilities/fervaline_StretchModes.h>
#include <fervaline_engine/model/tracks/fervaline_Track.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>

namespace fervaline_test
{

using namespace fervaline_engine;
using Kind = EQAutomatableParameter::Kind;

namespace
{
    juce::String keysOf (const PropertyCompSet& set)
    {
        juce::StringArray keys;

        for (int i = 0; i < set.getNumComponents(); ++i)
        {
            auto row = set.getComponent (i);
            keys.add (row->getPropertyId().getText() + "@" + juce::String (row->gridX) + "," + juce::String (row->gridY) + ","
                      + juce::String (row->gridWidth) + "," + juce::String (row->gridHeight));
        }

        return keys.joinIntoString (" ");
    }

    // XML for one track. The ID counter is static and starts at 16, written in hex as 10, so
    // tracks of different tests in a run do not share an ID.
    juce::String track (const juce::String& name, const juce::String& filters)
    {
        static int nextId = 16;
        return "<TRACK name=\"" + name + "\" mediaId=\"1234/" + juce::String::toHexString (nextId++) + "\">" + filters + "</TRACK>";
    }

    /** The rows of the table that lie in the panel's own columns (left of the shared ones). */
    juce::String ownKeysOf (const PropertyCompSet& set)
    {
        juce::StringArray keys;

        // Rows are picked by their section being 0, not by their column, so shared rows on the
        // first tab are listed too. A chorus with a reverb gives "Delete,Enabled,Remap on Tempo
        // Change,Save As Preset".
        for (int i = 0; i < set.getNumComponents(); ++i)
            if (auto row = set.getComponent (i); row->section == 0)
                keys.add (row->getPropertyId().getText());

        return keys.joinIntoString (",");
    }
}

//==============================================================================
/** The program's panel classes over an Edit whose first track holds the effects under test. */
class EffectPanelTest  : public WindowTest
{
protected:
    // The panel classes are registered for each test afresh, after the window support and the
    // colours are in place.
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        registerPropertyPanelClasses (registrations);
    }

    // The selection is emptied and its manager destroyed while the Edit is still open, because the
    // manager was given that Edit and its view state in open().
    void TearDown() override
    {
        if (manager != nullptr)
            manager->deselectAll();

        manager = nullptr;
        WindowTest::TearDown();
    }

    // Opens an Edit from the tracks' XML, gives it a new selection manager and makes it the active
    // Edit. Plug-in references from an Edit opened before are not to be used afterwards.
    Edit& open (const juce::String& tracksXml)
    {
        auto& e = openEditFromXml ("<EDIT>" + tracksXml + "</EDIT>");
        manager = std::make_unique<SelectionManager>();
        manager->setEditViewState (&e.getViewState(), &e);
        services.setActiveEdit (&e);
        return e;
    }

    // Finds a plug-in by audio track and by position in the track's list, both from 0. A plug-in
    // of another type throws, so a mistake in a test's XML shows up as such.
    template <typename FilterType>
    FilterType& plugin (int trackIndex, int index) const
    {
        auto* f = dynamic_cast<FilterType*> (collectAudioTracks (*edit)[trackIndex]->getPluginList().getFilters()[index]);

        if (f == nullptr)
            throw std::runtime_error ("no such plug-in");

        return *f;
    }

    // The panel class responsible for an object. It throws if there is none, which spares the
    // callers a null check.
    SelectableClassWithPropertyPanel& classFor (Selectable& s) const
    {
        auto* c = dynamic_cast<SelectableClassWithPropertyPanel*> (SelectableClass::findClassFor (&s));

        if (c == nullptr)
            throw std::runtime_error ("no panel class");

        return *c;
    }

    // Reads a row as the panel would, through the class of the first selected object and with the
    // Edit as context. An empty selection is not allowed, since its first object is dereferenced.
    juce::var get (const SelectableList& selection, const PropertyId& id)
    {
        return classFor (*selection.getFirst()).getProperty ({ selection, id, { edit.get(), &edit->getViewState() } });
    }

    // Writes a row for the whole selection, though the first object alone decides which class
    // handles it. Button rows are triggered the same way, with an empty value.
    void set (const SelectableList& selection, const PropertyId& id, const juce::var& value)
    {
        classFor (*selection.getFirst()).setProperty ({ selection, id, value, { edit.get(), &edit->getViewState() } });
    }

    PropertyCompSet rowsFor (const SelectableList& selection)
    {
        return classFor (*selection.getFirst()).createPropertySet (selection);
    }

    // Counts the menus since the services began recording, so most tests compare the number before
    // and after an action.
    int countMenusShown() const
    {
        int menus = 0;

        for (auto& item : services.getShownItems())
            menus += item.kind == "menu" ? 1 : 0;

        return menus;
    }

    // Pumps messages until the current transaction holds no actions. What a test changes next then
    // lands in an undo step of its own.
    void closeUndoStep()
    {
        EXPECT_TRUE (pumpUntil ([this] { return edit->getUndoManager().getNumActionsInCurrentTransaction() == 0; }));
    }

    /** Counts the undo steps by undoing them all. */
    int undoAll()
    {
        int steps = 0;

        // The limit of 100 ends the loop if undoing should keep producing something to undo. The
        // Edit is left in its oldest recorded state.
        while (edit->getUndoManager().canUndo() && steps < 100)
        {
            edit->getUndoManager().undo();
            ++steps;
        }

        return steps;
    }

    // Keeps the registered panel classes for the length of a test; classFor finds nothing without
    // them.
    SelectableClass::Registrations registrations;
    // Exists from open() until TearDown and is null in a test that opens no Edit.
    std::unique_ptr<SelectionManager> manager;
};

//==============================================================================
TEST_F (EffectPanelTest, CompressorRowsFollowTheSidechainTrigger)
{
    // "Kick" is there to be a sidechain source. The effects sit on the second track: a compressor
    // without the trigger, one with it, and an equaliser for the mixed selection.
    open (track ("Kick", "") + track ("Bass", "<FILTER type=\"compressor\"/><FILTER type=\"compressor\" sidechainTrigger=\"1\"/>"
                                              "<FILTER type=\"4bandEq\"/>"));
    auto& off = plugin<CompressorFilter> (1, 0);
    auto& on = plugin<CompressorFilter> (1, 1);
    auto& eq = plugin<EqualiserFilter> (1, 2);

    // These three rows come first for one effect as for several, so the strings below are built on
    // them.
    const juce::String shared = "Delete@24,7,8,1 Enabled@24,6,8,1 Remap on Tempo Change@24,4,8,1";
    const juce::String sliders = "Threshold@0,0,14,1 Ratio@0,1,14,1 Attack@0,2,14,1 Release@0,3,14,1 Output@0,4,14,1 "
                                 "Use Sidechain Trigger@0,6,7,1";
    const auto rowsOff = keysOf (rowsFor ({ &off }));
    EXPECT_TRUE (rowsOff.startsWith (shared + " " + sliders + " Preset@24,5,8,1 Compressor@15,0,8,8")) << rowsOff;
    EXPECT_FALSE (rowsOff.contains ("Sidechain Source"));

    const auto rowsOn = keysOf (rowsFor ({ &on }));
    EXPECT_TRUE (rowsOn.contains (sliders + " Sidechain Source@7,6,7,1 Sidechain Gain@0,7,14,1 Preset@24,5,8,1 Compressor@15,0,8,8")) << rowsOn;

    // A compressor with an equaliser: the shared rows only, and no curve editor.
    EXPECT_EQ (keysOf (rowsFor ({ &on, &eq })), shared + " Save As Preset@24,5,8,1");

    // Switching the trigger off clears the source; leaving it on keeps it.
    const SelectableList both { &off, &on };
    // The first name on offer is used, which the next line requires to be the track "Kick".
    set ({ &on }, "Sidechain Source", on.getSidechainSourceNames (false)[0]);
    ASSERT_EQ (get ({ &on }, "Sidechain Source").toString(), "Kick");
    // For one compressor this is a change and for the other it is not. The one already on must
    // keep its source.
    set (both, "Use Sidechain Trigger", true);
    EXPECT_EQ (on.getSidechainSourceName(), "Kick");
    EXPECT_TRUE (off.sidechainTrigger.get());
    set (both, "Use Sidechain Trigger", false);
    EXPECT_FALSE (on.sidechainTrigger.get());
    EXPECT_EQ (get ({ &on }, "Sidechain Source").toString(), TRANS ("<none>"));
}

TEST_F (EffectPanelTest, CompressorRowsClampAndReadTheParametersText)
{
    // Two compressors are selected together, so each case also checks that a write reaches the
    // second one.
    open (track ("A", "<FILTER type=\"compressor\"/><FILTER type=\"compressor\"/>"));
    auto& a = plugin<CompressorFilter> (0, 0);
    auto& b = plugin<CompressorFilter> (0, 1);
    const SelectableList both { &a, &b };

    // Each case names its parameter through a function, because the same parameter is looked up in
    // both compressors.
    struct Row { const char* row; juce::var input; float expected; std::function<AutomatableParameter* (CompressorFilter&)> param; };

    // The cases share their plug-ins: the refused NaN expects the 0.25 written just before it.
    // That 0.25 arrives as slider text, where the quoted word after the number is ignored.
    const Row cases[] =
    {
        { "Threshold", 0.0, 0.01f,            [] (CompressorFilter& c) { return c.thresholdParam.get(); } },
        { "Threshold", 5.0, 1.0f,             [] (CompressorFilter& c) { return c.thresholdParam.get(); } },
        { "Threshold", "0.25\"release\"", 0.25f, [] (CompressorFilter& c) { return c.thresholdParam.get(); } },
        { "Threshold", std::nan (""), 0.25f,  [] (CompressorFilter& c) { return c.thresholdParam.get(); } },   // refused
        { "Ratio", "0.3", 0.3f,               [] (CompressorFilter& c) { return c.ratioParam.get(); } },
        { "Ratio", "2", 0.95f,                [] (CompressorFilter& c) { return c.ratioParam.get(); } },         // the parameter's range
        { "Attack", "500", 200.0f,            [] (CompressorFilter& c) { return c.attackParam.get(); } },
        { "Release", "20", 20.0f,             [] (CompressorFilter& c) { return c.releaseParam.get(); } },
        { "Output", "12", 12.0f,              [] (CompressorFilter& c) { return c.outputGainParam.get(); } },
        { "Sidechain Gain", "-30", -24.0f,    [] (CompressorFilter& c) { return c.inputGainParam.get(); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.row) + " <- " + c.input.toString());
        // Where the input lies outside the range, the nearest limit is stored: 500 for the attack
        // becomes 200, and -30 for the sidechain gain becomes -24.
        set (both, c.row, c.input);
        EXPECT_FLOAT_EQ (c.param (a)->getCurrentValue(), c.expected);
        EXPECT_FLOAT_EQ (c.param (b)->getCurrentValue(), c.expected);
    }

    EXPECT_TRUE (get ({ &a }, "Output").toString().startsWith ("12")) << "the parameter's value form";
}

TEST_F (EffectPanelTest, CompressorCurvePlacesItsPointsFromThresholdAndRatio)
{
    // The margin is 6 pixels, so a threshold t lies at x = 6 + 200t and y = 106 - 100t. The ratio
    // point sits at the right edge, higher by 100(1 - t) times the ratio. For 0.5 and 0.5 that is
    // (106, 56) and then 56 - 25 = 31.
    open (track ("A", "<FILTER type=\"compressor\"/>"));
    auto& c = plugin<CompressorFilter> (0, 0);
    CompressorFilterSelectableClass::CompressorComp curve (SelectableList { &c });
    curve.setBounds (0, 0, 212, 112);   // spans 200 x 100 inside the margins

    struct Case { float threshold, ratio; juce::Point<float> thresholdPoint, ratioPoint; };
    const Case cases[] =
    {
        { 1.0f,  0.5f, { 206, 6 },   { 206, 6 } },     // top right; the ratio point at the same height
        { 0.5f,  0.0f, { 106, 56 },  { 206, 56 } },    // a limiter: flat from the threshold
        { 0.5f,  0.5f, { 106, 56 },  { 206, 31 } },
        { 0.01f, 0.9f, { 8, 105 },   { 206, 15.9f } },
    };

    for (auto& k : cases)
    {
        SCOPED_TRACE (juce::String (k.threshold) + ", " + juce::String (k.ratio));
        // The second argument is false for a change made by hand. The test ends with true, for a
        // move made by automation.
        c.thresholdParam->applyNewValue (k.threshold, false);
        c.ratioParam->applyNewValue (k.ratio, false);
        // The points are compared right after the change, so the curve is told to read the
        // parameters now instead of in its own time.
        curve.refresh();
        EXPECT_NEAR (curve.getThresholdPoint().x, k.thresholdPoint.x, 0.01f);
        EXPECT_NEAR (curve.getThresholdPoint().y, k.thresholdPoint.y, 0.01f);
        EXPECT_NEAR (curve.getRatioPoint().x, k.ratioPoint.x, 0.01f);
        EXPECT_NEAR (curve.getRatioPoint().y, k.ratioPoint.y, 0.01f);
    }

    // Automation moving the parameters while it plays tells nobody: the curve follows by itself.
    c.thresholdParam->applyNewValue (0.5f, true);
    // The last case left the threshold at 0.01, with the point at 105, so reaching 56 proves that
    // the curve moved without a call to refresh.
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (curve.getThresholdPoint().y - 56.0f) < 0.01f; }));
}

TEST_F (EffectPanelTest, CompressorCurveDragsAreGrabbedWithinTwentyPixelsAndClamped)
{
    auto& e = open (track ("A", "<FILTER type=\"compressor\"/>"));
    auto& c = plugin<CompressorFilter> (0, 0);
    // The same size as in the placement test, so one pixel of height is 0.01 of the threshold.
    CompressorFilterSelectableClass::CompressorComp curve (SelectableList { &c });
    curve.setBounds (0, 0, 212, 112);
    MouseDriver mouse (curve, &services);

    // Puts both parameters back and moves the points at once, since the presses below are aimed at
    // the points' present places.
    auto reset = [&] (float threshold, float ratio)
    {
        c.thresholdParam->applyNewValue (threshold, false);
        c.ratioParam->applyNewValue (ratio, false);
        curve.refresh();
    };

    // Grab radius: 19 pixels below the threshold point grabs it, 20 does not.
    for (auto [distance, grabs] : { std::pair { 19.0f, true }, std::pair { 20.0f, false } })
    {
        SCOPED_TRACE (distance);
        reset (0.5f, 0.5f);   // threshold point (106, 56), ratio point (206, 31): far apart
        // The press is offset downwards, away from the ratio point, so what the distance decides
        // is whether the threshold is grabbed.
        const auto press = curve.getThresholdPoint() + juce::Point<float> (0.0f, distance);
        mouse.down (press);
        // A grabbed point moved by 10 pixels changes the threshold by about 0.1, far from the 0.5
        // it is compared with.
        mouse.drag (press.translated (0.0f, 10.0f));
        mouse.up (press.translated (0.0f, 10.0f));
        EXPECT_EQ (c.thresholdParam->getCurrentValue() != 0.5f, grabs);
    }

    struct Drag { const char* what; bool onThreshold; float toY; float threshold, ratio; };
    // A threshold drag to y = 31 gives (106 - 31) / 100 = 0.75. A ratio drag is measured from the
    // threshold's height: at 43 it is 13 pixels above 56, and 0.13 / (1 - 0.5) = 0.26. Targets
    // outside the component show the limits.
    const Drag drags[] =
    {
        { "threshold above the top", true, -50.0f, 1.0f, 0.5f },
        { "threshold below the bottom", true, 300.0f, 0.01f, 0.5f },
        { "threshold to the middle", true, 31.0f, 0.75f, 0.5f },
        { "ratio up past the diagonal: 1, then the parameter's 0.95", false, -200.0f, 0.5f, 0.95f },
        { "ratio down: never below 0.05", false, 300.0f, 0.5f, 0.05f },
        { "ratio down 12 pixels", false, 43.0f, 0.5f, 0.26f },
    };

    for (auto& d : drags)
    {
        SCOPED_TRACE (d.what);
        reset (0.5f, 0.5f);
        // Ends the transaction the reset wrote into before the drag starts.
        closeUndoStep();
        const auto start = d.onThreshold ? curve.getThresholdPoint() : curve.getRatioPoint();
        // The x stays the same, as both points are steered by height. Six steps make the drag a
        // series of moves.
        mouse.dragFromTo (start, { start.x, d.toY }, 6);
        EXPECT_NEAR (c.thresholdParam->getCurrentValue(), d.threshold, 0.006f);
        EXPECT_NEAR (c.ratioParam->getCurrentValue(), d.ratio, 0.006f);
    }

    // One drag of six steps is one undo step; undoing it puts the values back.
    reset (0.5f, 0.5f);
    closeUndoStep();
    // The history is emptied after the reset, so the count below is the drag's alone and undoing
    // ends at 0.5.
    e.getUndoManager().clearUndoHistory();
    mouse.dragFromTo (curve.getThresholdPoint(), { 106.0f, 6.0f }, 6);
    closeUndoStep();
    EXPECT_FLOAT_EQ (c.thresholdParam->getCurrentValue(), 1.0f);
    // Six moves wrote values, yet the gesture must undo as one step.
    EXPECT_EQ (undoAll(), 1);
    EXPECT_FLOAT_EQ (c.thresholdParam->getCurrentValue(), 0.5f);
}

//==============================================================================
TEST_F (EffectPanelTest, OneEqualiserGetsItsEditorSeveralTheSharedRows)
{
    open (track ("A", "<FILTER type=\"4bandEq\"/><FILTER type=\"4bandEq\"/>"));
    auto& a = plugin<EqualiserFilter> (0, 0);
    auto& b = plugin<EqualiserFilter> (0, 1);

    // The rows are compared up to the first one whose name begins with "MIDI"; what follows
    // belongs to the parameter mappings and is left out.
    EXPECT_EQ (keysOf (rowsFor ({ &a })).upToFirstOccurrenceOf (" MIDI", false, false),
               "Equaliser@0,0,32,7 Remap on Tempo Change@25,5,7,1 Enabled@25,6,7,1 Delete@25,7,7,1 "
               "Phase Invert@8,7,8,1 Reset@0,7,8,1 Preset@16,7,8,1 noMappedParamsProp@0,0,32,8");
    // Two equalisers get no response editor and no "Reset", just the same shared rows as a mixed
    // selection.
    EXPECT_EQ (keysOf (rowsFor ({ &a, &b })),
               "Delete@24,7,8,1 Enabled@24,6,8,1 Remap on Tempo Change@24,4,8,1 Save As Preset@24,5,8,1");
}

TEST_F (EffectPanelTest, EqualiserRowsClampEveryBand)
{
    open (track ("A", "<FILTER type=\"4bandEq\"/><FILTER type=\"4bandEq\"/>"));
    auto& a = plugin<EqualiserFilter> (0, 0);
    auto& b = plugin<EqualiserFilter> (0, 1);
    const SelectableList both { &a, &b };

    // The band counts from 0: low, first mid, second mid, high. "Mid Gain 2" is therefore band 2
    // and "High Q" band 3.
    struct Case { const char* row; juce::var input; int band; Kind kind; float expected; };
    // The last two inputs are refused rather than clamped, and both expect the 1234 Hz of the case
    // before them.
    const Case cases[] =
    {
        { "Low Gain", 35.0, 0, Kind::decibel, 20.0f },
        { "Low Frequency", 5.0, 0, Kind::hertz, 20.0f },
        { "High Frequency", 25000.0, 3, Kind::hertz, 20000.0f },
        { "Mid Q 1", 10.0, 1, Kind::q, 4.0f },
        { "High Q", 0.0, 3, Kind::q, 0.1f },
        { "Mid Gain 2", "-6.5", 2, Kind::decibel, -6.5f },
        { "Mid Frequency 2", 1234.0, 2, Kind::hertz, 1234.0f },
        { "Mid Frequency 2", std::numeric_limits<double>::infinity(), 2, Kind::hertz, 1234.0f },   // refused
        { "Mid Frequency 2", "abc", 2, Kind::hertz, 1234.0f },                                      // refused
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.row) + " <- " + c.input.toString());
        set (both, c.row, c.input);
        EXPECT_FLOAT_EQ (a.getParameter (c.band, c.kind)->getCurrentValue(), c.expected);
        EXPECT_FLOAT_EQ (b.getParameter (c.band, c.kind)->getCurrentValue(), c.expected);
        // The row is read back as well, so the stored value and the shown one are known to agree
        // after clamping.
        EXPECT_DOUBLE_EQ ((double) get ({ &a }, c.row), (double) c.expected);
    }

    // An unchanged value writes nothing, not even the default into a tree that lacks it.
    closeUndoStep();
    // The state has no such property yet and the value equals its default. Writing it anyway would
    // dirty the Edit and add an undo step for nothing.
    set (both, "Phase Invert", false);
    EXPECT_FALSE (a.state.hasProperty ("phaseInvert"));
    EXPECT_EQ (edit->getUndoManager().getNumActionsInCurrentTransaction(), 0);

    set (both, "Phase Invert", true);
    EXPECT_TRUE (a.phaseInvert.get() && b.phaseInvert.get());
    closeUndoStep();
    // Taken after the transaction was closed. Both writes that follow repeat stored values, the 20
    // dB being left from the first case above, so the count must not move.
    const auto before = edit->getUndoManager().getNumActionsInCurrentTransaction();
    set (both, "Phase Invert", true);
    set (both, "Low Gain", 20.0);
    EXPECT_EQ (edit->getUndoManager().getNumActionsInCurrentTransaction(), before);

    // Sent to one equaliser alone; the other still has its 20 dB and serves as the control.
    set ({ &a }, "Reset", {});
    EXPECT_FLOAT_EQ (a.getParameter (0, Kind::decibel)->getCurrentValue(), 0.0f);
    EXPECT_FLOAT_EQ (b.getParameter (0, Kind::decibel)->getCurrentValue(), 20.0f) << "only the selection resets";
}

//==============================================================================
TEST_F (EffectPanelTest, EqEditorMapsXToFrequencyAndBack)
{
    // The graph has 2 pixels of inset on either side, so 420 pixels leave 416 for the scale, from
    // x = 2 to x = 418. An x left of the scale is held to 20 Hz.
    struct Case { float x; int graphWidth; float hz, tolerance; };
    const Case cases[] =
    {
        { 2.0f, 420, 20.0f, 0.0f },
        { -10.0f, 420, 20.0f, 0.0f },
        { 418.0f, 420, 19953.0f, 1.0f },
        { 250.0f, 400, 6806.0f, 3.0f },
        { 100.0f, 3, 20.0f, 0.0f },        // too narrow: no division by zero
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + " in " + juce::String (c.graphWidth));
        EXPECT_NEAR (EqEditorComponent::xToFrequency (c.x, c.graphWidth), c.hz, c.tolerance);
    }

    for (float x : { 10.0f, 100.0f, 250.0f, 400.0f })
    {
        // The way back by hand: 2 pixels of inset plus the proportion of the 416 in use. One pixel
        // of tolerance allows for rounding in the mapping.
        const auto back = 2.0f + 416.0f * EqEditorComponent::frequencyToProportion (EqEditorComponent::xToFrequency (x, 420));
        EXPECT_NEAR (back, x, 1.0f) << x;
    }
}

TEST_F (EffectPanelTest, EqPointCentreDragSetsFrequencyAndGainInOneUndoStep)
{
    auto& e = open (track ("A", "<FILTER type=\"4bandEq\"/>"));
    auto& eq = plugin<EqualiserFilter> (0, 0);
    // At a height of 200 the 40 dB from +20 to -20 take 5 pixels each, with 0 dB at y = 100. The
    // targets below are chosen by that.
    EqEditorComponent editor (SelectableList { &eq });
    editor.setBounds (0, 0, 600, 200);    // graph 420 wide, 5 pixels per dB
    auto& point = editor.getPoint (1);

    /** Drags the point's centre by the offset in one step, as the mouse would. */
    auto dragCentreBy = [&] (juce::Point<float> offset)
    {
        // Positions are in the handle's own coordinates, whose centre is (22, 22); a press there
        // takes the centre and not the ring. The offset is applied in one move because the handle
        // itself travels with the drag.
        MouseDriver mouse (point, &services);
        const juce::Point<float> centre (22.0f, 22.0f);
        mouse.move (centre);
        mouse.down (centre);
        mouse.drag (centre + offset);
        mouse.up (centre + offset);
    };

    closeUndoStep();
    // Leaves the drag as the single thing undoAll can find.
    e.getUndoManager().clearUndoHistory();
    const auto startCentre = point.getBounds().getCentre().toFloat();
    // Aims at (250, 50) in the editor. 50 pixels above the 0 dB line at 5 pixels per dB make 10
    // dB.
    dragCentreBy (juce::Point<float> (250.0f, 50.0f) - startCentre);
    closeUndoStep();
    EXPECT_NEAR (eq.getParameter (1, Kind::hertz)->getCurrentValue(), EqEditorComponent::xToFrequency (250.0f, 420), 1.0f);
    EXPECT_NEAR (eq.getParameter (1, Kind::decibel)->getCurrentValue(), 10.0f, 0.01f);
    // The handle is placed from the stored frequency, so this closes the circle from mouse to
    // parameter and back to the screen.
    EXPECT_NEAR ((float) point.getBounds().getCentreX(), 250.0f, 1.5f) << "drawn back under the mouse";
    EXPECT_EQ (undoAll(), 1);
    EXPECT_FLOAT_EQ (eq.getParameter (1, Kind::decibel)->getCurrentValue(), 0.0f);

    struct Case { const char* what; float toY; float gain; };
    // Up to 30 pixels outside the editor the gain is held at its limit; further out it drops to 0
    // dB. Hence -25 gives 20 dB and -31 gives 0, and the same holds below the bottom at 229 and
    // 231.
    const Case cases[] =
    {
        { "to the top edge", 0.0f, 20.0f },
        { "25 past the top: clamped", -25.0f, 20.0f },
        { "31 past the top: flat", -31.0f, 0.0f },
        { "31 past the bottom: flat", 231.0f, 0.0f },
        { "29 past the bottom: clamped", 229.0f, -20.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Starting from 3 dB makes a result of 0 a real change and not the default left untouched.
        eq.getParameter (1, Kind::decibel)->applyNewValue (3.0f, false);
        // The handle has to stand at the new gain before the offset is worked out from its centre.
        editor.refresh();
        dragCentreBy ({ 0.0f, c.toY - point.getBounds().getCentre().toFloat().y });
        EXPECT_NEAR (eq.getParameter (1, Kind::decibel)->getCurrentValue(), c.gain, 0.01f);
    }

    EXPECT_TRUE (editor.getStatusText().isEmpty()) << "the mouse never entered";
    MouseDriver hover (point, &services);
    // The status text follows the pointer: it appears when the mouse enters a handle and goes when
    // it leaves.
    hover.enter ({ 22, 22 });
    EXPECT_TRUE (editor.getStatusText().startsWith ("Mid Band\nFrequency = ")) << editor.getStatusText();
    hover.exit ({ 60, 60 });
    EXPECT_TRUE (editor.getStatusText().isEmpty());
}

TEST_F (EffectPanelTest, EqPointRingTurnsTheQWithoutWrappingPastTwelve)
{
    struct Case { const char* what; float currentQ; juce::Point<float> offset; std::optional<float> q; };
    // The ring runs clockwise from twelve o'clock, Q = 0.1 + 3.9 times the part of a turn; y grows
    // downwards, so (0, -20) is straight up. (20, 0) is a quarter turn, 0.1 + 0.975 = 1.075. Near
    // twelve the present Q decides: coming from 3.8, a step past the top stays at 4 instead of
    // jumping to about 0.13.
    const Case cases[] =
    {
        { "straight up is 0.1", 1.0f, { 0, -20 }, 0.1f },
        { "three o'clock is a quarter turn", 1.0f, { 20, 0 }, 0.1f + 3.9f * 0.25f },
        { "six o'clock is half", 1.0f, { 0, 20 }, 0.1f + 3.9f * 0.5f },
        { "just left of twelve is nearly 4", 2.5f, { -1, -20 }, 4.0f - 3.9f * 0.008f },
        { "3.8 turned past twelve stays 4", 3.8f, { 1, -20 }, 4.0f },
        { "0.4 turned back past twelve stays 0.1", 0.4f, { -1, -20 }, 0.1f },
        { "within sqrt 50 of the centre: nothing", 1.0f, { 5, 5 }, std::nullopt },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto q = EqPoint::getQForRingOffset (c.currentQ, c.offset);
        // Settles that both sides have a value or neither has, before either is dereferenced.
        ASSERT_EQ (q.has_value(), c.q.has_value());

        if (q)
            EXPECT_NEAR (*q, *c.q, 0.02f);
    }

    // Through the mouse: a press on the ring (not the centre) turns the Q.
    open (track ("A", "<FILTER type=\"4bandEq\"/>"));
    auto& eq = plugin<EqualiserFilter> (0, 0);
    EqEditorComponent editor (SelectableList { &eq });
    editor.setBounds (0, 0, 600, 200);
    auto& point = editor.getPoint (0);
    MouseDriver mouse (point, &services);
    // The press is 18 pixels above the centre, on the ring. The drag ends 20 pixels to the right
    // of the centre, a quarter turn.
    mouse.move ({ 22, 4 });
    mouse.down ({ 22, 4 });
    mouse.drag ({ 42, 22 });
    mouse.up ({ 42, 22 });
    EXPECT_NEAR (eq.getParameter (0, Kind::q)->getCurrentValue(), 0.1f + 3.9f * 0.25f, 0.02f);
    // A press taken for the centre would have moved the band's gain and frequency instead of its
    // Q.
    EXPECT_FLOAT_EQ (eq.getParameter (0, Kind::decibel)->getCurrentValue(), 0.0f) << "the ring leaves the gain";
}

TEST_F (EffectPanelTest, EqPointDropAsksWhichParameter)
{
    open (track ("A", "<FILTER type=\"4bandEq\"/>"));
    auto& eq = plugin<EqualiserFilter> (0, 0);
    EqEditorComponent editor (SelectableList { &eq });
    editor.setBounds (0, 0, 600, 200);
    auto& point = editor.getPoint (2);

    // The parameter expected for each menu answer: 1 frequency, 2 gain, 3 Q. A dismissed menu
    // answers 0 and yields null, so a caller has to expect no parameter.
    const std::pair<int, AutomatableParameter*> answers[] =
    {
        { 1, eq.getParameter (2, Kind::hertz) }, { 2, eq.getParameter (2, Kind::decibel) },
        { 3, eq.getParameter (2, Kind::q) }, { 0, nullptr },
    };

    for (auto& [answer, expected] : answers)
    {
        SCOPED_TRACE (answer);
        const auto menusBefore = countMenusShown();
        // The answer is queued first, because the menu is shown and answered inside the call on
        // the next line.
        services.addAnswer (answer);
        EXPECT_EQ (point.getDropParameter().get(), expected);
        EXPECT_EQ (countMenusShown(), menusBefore + 1);
    }
}

TEST_F (EffectPanelTest, EqEditorPaintsTheResponseAndItsHandlesReachTheEdges)
{
    // One equaliser with a 12 dB lift at 1 kHz, one flat for comparison, and one with the outer
    // bands at opposite gain limits.
    open (track ("A", "<FILTER type=\"4bandEq\" midFreq1=\"1000\" midGain1=\"12\" midQ1=\"1\"/><FILTER type=\"4bandEq\"/>"
                      "<FILTER type=\"4bandEq\" loGain=\"20\" hiGain=\"-20\"/>"));
    auto& lifted = plugin<EqualiserFilter> (0, 0);
    auto& flat = plugin<EqualiserFilter> (0, 1);
    auto& extremes = plugin<EqualiserFilter> (0, 2);

    // Calls the editor's own paint, so its child components, the handles, are not in the picture
    // and cannot pass for the curve.
    auto probeOf = [] (EqualiserFilter& eq)
    {
        EqEditorComponent editor (SelectableList { &eq });
        editor.setBounds (0, 0, 600, 200);
        return PixelProbe (600, 200).paint ([&] (juce::Graphics& g) { editor.paint (g); });   // the curve, not the handles
    };

    const auto x1k = juce::roundToInt (2.0f + 416.0f * EqEditorComponent::frequencyToProportion (1000.0f));
    // y = 70. The lift of 12 dB peaks near y = 40, so this point lies between the curve and the 0
    // dB line, inside the filled area.
    const int above = 100 - 5 * 6;    // 6 dB above the 0 dB line
    const auto withLift = probeOf (lifted), withoutLift = probeOf (flat);
    EXPECT_NE (withLift.getPixel (x1k + 1, above), withoutLift.getPixel (x1k + 1, above)) << "the lift fills above the 0 dB line";
    // The control: far from the lifted band both pictures must be alike at the same height.
    EXPECT_EQ (withLift.getPixel (6, above), withoutLift.getPixel (6, above)) << "20 Hz stays on the line";

    EqEditorComponent editor (SelectableList { &extremes });
    editor.setBounds (0, 0, 600, 200);
    // +20 dB is 100 pixels above the middle line, so the handle's centre lies right on the edge
    // and half of the handle outside the editor.
    EXPECT_EQ (editor.getPoint (0).getBounds().getCentreY(), 0) << "+20 dB at the top edge";
    EXPECT_EQ (editor.getPoint (3).getBounds().getCentreY(), 200) << "-20 dB at the bottom edge";
    // Paints the component with its children this time, since the handle is what is looked for.
    const auto whole = PixelProbe::ofComponent (editor);
    const auto lowX = editor.getPoint (0).getBounds().getCentreX();
    EXPECT_TRUE (whole.hasColourAt (lowX, 1, juce::Colours::white, 10)) << "the handle's centre square shows at the top";
}

TEST_F (EffectPanelTest, EqEditorSurvivesDamagedValuesAndTinySizes)
{
    // Values that a damaged file could hold: a gain that is not a number, an infinite frequency
    // and a negative Q.
    open (track ("A", "<FILTER type=\"4bandEq\" midGain1=\"nan\" loFreq=\"inf\" hiQ=\"-5\"/>"));
    auto& eq = plugin<EqualiserFilter> (0, 0);
    EqEditorComponent editor (SelectableList { &eq });
    editor.setBounds (0, 0, 300, 100);

    // Samples the response across the 210 pixels that the graph takes of a 300 pixel editor, in
    // the same share as 420 of 600.
    for (float x = 0.0f; x < 210.0f; x += 7.0f)
        EXPECT_TRUE (std::isfinite (editor.getResponseY (x))) << x;

    // A handle whose place came from an unusable number could end up far away, where no mouse
    // reaches it.
    for (int band = 0; band < 4; ++band)
        EXPECT_TRUE (editor.getBounds().expanded (30).contains (editor.getPoint (band).getBounds().getCentre())) << band;

    for (auto size : { juce::Point<int> (6, 100), juce::Point<int> (300, 4), juce::Point<int> (0, 0) })
    {
        editor.setSize (size.x, size.y);
        // The picture needs at least one pixel even where the editor has none. At these sizes the
        // editor is expected to draw nothing at all.
        EXPECT_EQ (PixelProbe (juce::jmax (1, size.x), juce::jmax (1, size.y))
                       .paint ([&] (juce::Graphics& g) { editor.paint (g); }).countChangedPixels(), 0);
    }

    CompressorFilterSelectableClass::CompressorComp tinyCurve (SelectableList { &eq });    // not a compressor: nothing to draw or drag
    tinyCurve.setBounds (0, 0, 100, 100);
    MouseDriver mouse (tinyCurve, &services);
    // The drag has nothing to act on; reaching the end of the test without a crash is the result.
    mouse.dragFromTo ({ 50, 50 }, { 50, 10 });
    SUCCEED();
}

//==============================================================================
TEST_F (EffectPanelTest, SimpleEffectRowsStoreTheirValuesHeldToTheSliders)
{
    // The second reverb is there for the preset row, which depends on how many reverbs are
    // selected.
    open (track ("A", "<FILTER type=\"chorus\"/><FILTER type=\"phaser\"/><FILTER type=\"delay\"/><FILTER type=\"reverb\"/>"
                      "<FILTER type=\"reverb\"/>"));
    auto& chorus = plugin<ChorusFilter> (0, 0);
    auto& phaser = plugin<PhaserFilter> (0, 1);
    auto& delay = plugin<DelayFilter> (0, 2);
    auto& reverb = plugin<ReverbFilter> (0, 3);

    // The value is fetched by a function, so it is read after the row was set and from where that
    // effect keeps it: a plain property or a parameter.
    struct Case { const char* what; AudioFilter* filter; const char* row; juce::var input; std::function<float()> read; float expected; };
    // Cases for one row follow each other on purpose. A refused NaN or infinity expects the value
    // of the case before it, 0.1 for the chorus and 3 for the phaser.
    const Case cases[] =
    {
        { "chorus depth above the slider", &chorus, "Depth", 50.0, [&] { return chorus.depthMs.get(); }, 20.0f },
        { "chorus depth below it", &chorus, "Depth", 0.0, [&] { return chorus.depthMs.get(); }, 0.1f },
        { "chorus depth NaN refused", &chorus, "Depth", std::nan (""), [&] { return chorus.depthMs.get(); }, 0.1f },
        { "chorus width", &chorus, "Width", 2.0, [&] { return chorus.width.get(); }, 1.0f },
        { "chorus amount as slider text", &chorus, "Amount", "0.25\"release\"", [&] { return chorus.mixProportion.get(); }, 0.25f },
        { "phaser speed", &phaser, "Speed", 20.0, [&] { return phaser.rate.get(); }, 10.0f },
        { "phaser feedback", &phaser, "Feedback", 1.0, [&] { return phaser.feedback.get(); }, 0.99f },
        { "phaser depth", &phaser, "Depth", "3", [&] { return phaser.depth.get(); }, 3.0f },
        { "phaser depth infinite refused", &phaser, "Depth", std::numeric_limits<double>::infinity(), [&] { return phaser.depth.get(); }, 3.0f },
        { "delay length 0.4 is 1 ms", &delay, "Length", 0.4, [&] { return (float) delay.lengthMs.get(); }, 1.0f },
        { "delay length rounds", &delay, "Length", "250.6", [&] { return (float) delay.lengthMs.get(); }, 251.0f },
        { "delay length above 1000", &delay, "Length", 5000.0, [&] { return (float) delay.lengthMs.get(); }, 1000.0f },
        { "delay amount", &delay, "Amount", 2.0, [&] { return delay.mixParam->getCurrentValue(); }, 1.0f },
        { "reverb room 1.5", &reverb, "Room Size", 1.5, [&] { return reverb.roomSizeParam->getCurrentValue(); }, 1.0f },
        { "reverb damping -0.5", &reverb, "Damping", -0.5, [&] { return reverb.dampParam->getCurrentValue(); }, 0.0f },
        { "reverb mode", &reverb, "Mode", 0.7, [&] { return reverb.modeParam->getCurrentValue(); }, 0.7f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set ({ c.filter }, c.row, c.input);
        EXPECT_NEAR (c.read(), c.expected, 1.0e-5f);
    }

    // Sets a round value for the text below. A slider row reads as its number followed by the
    // display text in quotes, the same form the rows accept as input.
    set ({ &phaser }, "Feedback", 0.5);
    EXPECT_EQ (get ({ &phaser }, "Feedback").toString(), "0.5\"50 %\"");
    EXPECT_EQ (get ({ &phaser }, "Depth").toString(), "3\"3.0 octaves\"");
    EXPECT_EQ (get ({ &chorus }, "Amount").toString(), "0.25\"25% Wet\"");
    // 1000 is what the last length case left after 5000 was clamped.
    EXPECT_EQ (get ({ &delay }, "Length").toString(), "1000\"1000 ms\"");

    // Each panel's own rows for its type, then its preset row (a reverb's only when it is the one
    // selected); a mixed selection the shared rows only.
    EXPECT_TRUE (ownKeysOf (rowsFor ({ &chorus })).endsWith ("Depth,Speed,Width,Amount,Preset"));
    EXPECT_TRUE (ownKeysOf (rowsFor ({ &phaser })).endsWith (",Preset"));
    EXPECT_TRUE (ownKeysOf (rowsFor ({ &delay })).endsWith ("Length,Feedback,Tempo<p>,Amount,Preset"));
    EXPECT_TRUE (ownKeysOf (rowsFor ({ &reverb })).endsWith ("Room Size,Damping,Wet Mix,Dry Mix,Width,Mode,Preset"));
    auto& secondReverb = plugin<ReverbFilter> (0, 4);
    // With two reverbs the list ends at "Mode": their own rows stay and the preset row goes.
    EXPECT_TRUE (ownKeysOf (rowsFor ({ &reverb, &secondReverb })).endsWith ("Mode"));
    EXPECT_EQ (ownKeysOf (rowsFor ({ &chorus, &reverb })), "Delete,Enabled,Remap on Tempo Change,Save As Preset");
}

TEST_F (EffectPanelTest, TempoMenusSetLengthsFromTheTempoUnderTheCursor)
{
    // 120 bpm up to beat 8 (4 seconds), then 60.
    open ("<TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\" curve=\"1\"/><TEMPO startBeat=\"8\" bpm=\"60\" curve=\"1\"/></TEMPOSEQUENCE>"
          + track ("A", "<FILTER type=\"delay\"/><FILTER type=\"phaser\"/>"));
    auto& delay = plugin<DelayFilter> (0, 0);
    auto& phaser = plugin<PhaserFilter> (0, 1);

    struct Case { double cursor; int answer; int lengthMs; };
    // The answer is a note length with 960 to the beat. At 0 seconds a beat lasts 500 ms, so 240
    // gives 125 ms; at 10 seconds the tempo is 60, so 480 gives 500 ms. The dismissed menu keeps
    // the 1000 ms set before.
    const Case delays[] =
    {
        { 0.0, 240, 125 }, { 0.0, 1920, 1000 }, { 10.0, 960, 1000 }, { 10.0, 480, 500 },
        { 10.0, 1920, 1000 },   // 2000 ms, clamped
        { 0.0, 0, 1000 },       // dismissed: unchanged
    };

    for (auto& c : delays)
    {
        SCOPED_TRACE (juce::String (c.cursor) + " s, " + juce::String (c.answer));
        // The cursor is set before the row is triggered, as the tempo at that position gives the
        // length of a beat.
        edit->getViewState().cursorPosition = c.cursor;
        services.addAnswer (c.answer);
        set ({ &delay }, "Tempo<p>", {});
        EXPECT_EQ (delay.lengthMs.get(), c.lengthMs);
    }

    // The phaser's answers are in 32nds of a beat and become a rate. At 120 bpm 32 is half a
    // second, or 2 Hz; 4 is an eighth of that, or 16 Hz; 512 is 8 seconds, or 0.125 Hz.
    for (auto [answer, hz] : { std::pair { 32, 2.0f }, std::pair { 4, 16.0f }, std::pair { 512, 0.125f } })
    {
        SCOPED_TRACE (answer);
        edit->getViewState().cursorPosition = 0.0;
        services.addAnswer (answer);
        set ({ &phaser }, "Tempo<p>", {});
        EXPECT_NEAR (phaser.rate.get(), hz, 1.0e-4f);
    }

    // Without an Edit context the menu does not open.
    const auto menusBefore = countMenusShown();
    // The last argument, the Edit and its view state, is left empty, so there is no cursor to take
    // a tempo from.
    classFor (delay).setProperty ({ { &delay }, "Tempo<p>", {}, {} });
    EXPECT_EQ (countMenusShown(), menusBefore);
}

TEST_F (EffectPanelTest, LowPassModeButtonsActAsARadioPair)
{
    // The mode in the file is none of the known ones, and the pair must still show one button
    // pressed: low-pass.
    open (track ("A", "<FILTER type=\"lowpass\" mode=\"something\"/>"));
    auto& f = plugin<LowPassFilter> (0, 0);

    EXPECT_TRUE ((bool) get ({ &f }, "Low-pass"));
    EXPECT_FALSE ((bool) get ({ &f }, "High-pass"));

    set ({ &f }, "High-pass", false);     // whatever the button sends, it chooses its own mode
    // False was sent to the button, yet its mode is chosen. A radio button that could be switched
    // off would leave the filter without a mode.
    EXPECT_EQ (f.mode.get(), "highpass");
    EXPECT_TRUE ((bool) get ({ &f }, "High-pass"));
    set ({ &f }, "Low-pass", false);
    EXPECT_EQ (f.mode.get(), "lowpass");

    set ({ &f }, "Frequency", "440");
    EXPECT_NEAR (f.frequencyParam->getCurrentValue(), 440.0f, 0.5f);
}

TEST_F (EffectPanelTest, AuxBusRowsParseRenameAndReachEveryUser)
{
    // Two sends and a return share bus 1, while one send is on bus 2. Those numbers count from 0;
    // the rows show them one higher.
    open (track ("A", "<FILTER type=\"auxsend\" busNum=\"1\"/><FILTER type=\"auxsend\" busNum=\"1\"/>"
                      "<FILTER type=\"auxsend\" busNum=\"2\"/><FILTER type=\"auxreturn\" busNum=\"1\"/>"));
    auto& send = plugin<AuxSendFilter> (0, 0);
    auto& otherOnBus = plugin<AuxSendFilter> (0, 1);
    auto& otherBus = plugin<AuxSendFilter> (0, 2);
    auto& aReturn = plugin<AuxReturnFilter> (0, 3);

    struct Parse { const char* text; int index; };
    // The number after "#" counts from 1 and the result from 0, so "Bus #12" gives 11. No number,
    // or a number below 1, gives -1. The word before the sign does not matter, which keeps
    // translated texts readable.
    const Parse parses[] =
    {
        { "Bus #12 (Strings)", 11 }, { "Bus #3", 2 }, { "Bus #123", 122 }, { "Bus #", -1 }, { "Strings", -1 },
        { "Bus #0", -1 }, { "#7 translated", 6 },
    };

    for (auto& p : parses)
        EXPECT_EQ (PluginRowSetters::parseAuxBusIndex (p.text), p.index) << p.text;

    // A name of 30 characters keeps 20, and the return on that bus shows it.
    set ({ &send }, "Bus Name", "abcdefghijklmnopqrstuvwxyz1234");
    // The name belongs to the bus and not to the send it was typed in: the return and the other
    // send on that bus show it too.
    EXPECT_EQ (get ({ &aReturn }, "Bus").toString(), "Bus #2 (abcdefghijklmnopqrst)");
    EXPECT_EQ (get ({ &otherOnBus }, "Bus Name").toString(), "abcdefghijklmnopqrst");

    set ({ &otherBus }, "Bus", "Bus #12 (Strings)");
    EXPECT_EQ (otherBus.busNumber.get(), 11);
    set ({ &otherBus }, "Bus", "no number");
    EXPECT_EQ (otherBus.busNumber.get(), 11) << "unchanged";
    // Puts this send on index 2, away from the bus that is switched off next, so it can serve as
    // the control.
    set ({ &otherBus }, "Bus", "Bus #3");

    // Disabling the others on bus 2 (index 1) leaves the selected send on, and bus 3 alone.
    send.setEnabled (false);
    // The selected send was off beforehand, so finding it enabled afterwards shows that the
    // command also turns it on.
    set ({ &send }, "Disable all other send plugins on this bus", {});
    EXPECT_TRUE (send.isEnabled());
    EXPECT_FALSE (otherOnBus.isEnabled());
    EXPECT_TRUE (otherBus.isEnabled());
    EXPECT_TRUE (aReturn.isEnabled()) << "returns are not sends";
    set ({ &send }, "Enable all other send plugins on this bus", {});
    EXPECT_TRUE (otherOnBus.isEnabled());

    // The send level in dB by the fader law; -100 and below is silence.
    struct Level { juce::var dB; float position; };
    // The values fit position = exp((dB - 6) / 20): 6 dB is 1 and 0 dB is exp(-0.3), about 0.74.
    // That curve does not reach zero, so -100 dB and below are set to 0 outright. Above 6 dB the
    // position stays at 1.
    const Level levels[] = { { 6.0, 1.0f }, { 0.0, std::exp (-0.3f) }, { -100.0, 0.0f }, { -150.0, 0.0f }, { 20.0, 1.0f } };

    for (auto& l : levels)
    {
        set ({ &send }, "Send", l.dB);
        EXPECT_NEAR (send.sendLevel->getCurrentValue(), l.position, 1.0e-5f) << l.dB.toString();
    }

    // The way back: the top of the fader must read 6 dB and its bottom -100, not minus infinity.
    send.sendLevel->applyNewValue (1.0f, false);
    EXPECT_TRUE (get ({ &send }, "Send").toString().startsWith ("6")) << get ({ &send }, "Send").toString();
    send.sendLevel->applyNewValue (0.0f, false);
    EXPECT_TRUE (get ({ &send }, "Send").toString().startsWith ("-100")) << get ({ &send }, "Send").toString();
}

TEST_F (EffectPanelTest, MidiPatchBayRowsRouteBlockAndResetChannels)
{
    // A damaged map: three numbers, one of them out of range.
    open (track ("A", "<FILTER type=\"midipatchbay\" mappings=\"0 2 99 3\"/><FILTER type=\"midipatchbay\"/>"));
    auto& bay = plugin<MidiPatchBayFilter> (0, 0);
    auto& identity = plugin<MidiPatchBayFilter> (0, 1);

    // Sixteen channel rows in four columns of four, each column 8 wide. Channel 5 starts the
    // second column at 8,0 and channel 16 ends the last at 24,3.
    const auto rows = keysOf (rowsFor ({ &bay }));
    EXPECT_TRUE (rows.contains ("1@0,0,8,1 2@0,1,8,1 3@0,2,8,1 4@0,3,8,1 5@8,0,8,1")) << rows;
    EXPECT_TRUE (rows.contains ("16@24,3,8,1 Reset All@0,7,4,1 Block All@4,7,4,1")) << rows;
    EXPECT_FALSE (rows.contains ("MIDI")) << "no mappings tab";

    // Entry by entry for channels 1 to 5: 0 blocks, 2 is kept, 99 is no channel and blocks, 3 is
    // kept, and the fifth channel has no entry and blocks.
    const char* const expected[] = { "Block Channel", "2", "Block Channel", "3", "Block Channel" };   // 99 and missing numbers block

    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ (get ({ &bay }, juce::String (n)).toString(), TRANS (expected[n - 1])) << n;

    const SelectableList both { &bay, &identity };
    set (both, "3", "Block channel");
    EXPECT_EQ (get ({ &identity }, "3").toString(), TRANS ("Block Channel"));
    set (both, "5", "9");
    // The mapping table is indexed by the channel number itself, from 1, and holds the target
    // channel, with 0 for a blocked one.
    EXPECT_EQ ((int) identity.getChannelMappings()[5], 9);

    // The numbers just outside what a channel can be are refused, so the 9 from before stays; they
    // are not clamped to 16 or 0.
    for (auto bad : { "17", "-1" })
    {
        set (both, "5", bad);
        EXPECT_EQ ((int) identity.getChannelMappings()[5], 9) << bad;
    }

    set (both, "17", "2");     // no channel 17: nothing changes
    // Blocks both patch bays, so that the reset of one has something to undo and the other shows
    // what a reset must not touch.
    set (both, "Block All", {});
    EXPECT_EQ ((int) bay.getChannelMappings()[7], 0);
    set ({ &bay }, "Reset All", {});

    for (int n = 1; n <= 16; ++n)
        EXPECT_EQ ((int) bay.getChannelMappings()[(size_t) n], n) << n;

    EXPECT_EQ ((int) identity.getChannelMappings()[7], 0) << "only the selection resets";
}

TEST_F (EffectPanelTest, LevelMeterAndFreezePointPanelsShowTheirOwnRows)
{
    // Two meters and a freeze point, to compare each panel alone with a selection of several.
    open (track ("A", "<FILTER type=\"level\"/><FILTER type=\"level\"/><FILTER type=\"freezePoint\"/>"));
    auto& meter = plugin<LevelMeterFilter> (0, 0);
    auto& other = plugin<LevelMeterFilter> (0, 1);
    auto& freeze = plugin<FreezePointFilter> (0, 2);

    EXPECT_EQ (keysOf (rowsFor ({ &meter })), "Meter mode@0,0,12,1 Show MIDI activity@0,1,12,1 Delete@24,0,8,1 Input Level@0,6,32,2");
    // The mode row is offered for a single meter and left out for two.
    EXPECT_FALSE (keysOf (rowsFor ({ &meter, &other })).contains ("Meter mode"));

    set ({ &meter }, "Meter mode", TRANS ("RMS"));
    EXPECT_EQ (meter.getMeasurer().getMode(), LevelMeasurer::rmsMode);
    // A text that names no mode leaves the meter as it was, in RMS.
    set ({ &meter }, "Meter mode", "no such mode");
    EXPECT_EQ (get ({ &meter }, "Meter mode").toString(), TRANS ("RMS"));
    set ({ &meter, &other }, "Show MIDI activity", true);
    EXPECT_TRUE (other.showMidi.get());

    EXPECT_EQ (keysOf (rowsFor ({ &freeze })), "Freeze Track@0,0,8,1 Delete@24,7,8,1");
    // A freeze point with a meter have nothing but "Delete" in common.
    EXPECT_EQ (keysOf (rowsFor ({ &freeze, &meter })), "Delete@24,7,8,1");
    // The row is a button, and its value is the text it shows.
    EXPECT_EQ (get ({ &freeze }, "Freeze Track").toString(), TRANS ("Freeze Track"));
}

TEST_F (EffectPanelTest, PitchMenusOfferOctavesAndSemitonesAndApplyTheChoice)
{
    juce::StringArray items;
    const auto pitchMenu = PitchMenu::createPitchMenu();
    juce::PopupMenu::MenuItemIterator it (pitchMenu);

    // Flattens the menu to "text=ID" words with "|" for a separator, so that order, grouping and
    // IDs are compared at once.
    while (it.next())
        items.add (it.getItem().isSeparator ? juce::String ("|") : it.getItem().text + "=" + juce::String (it.getItem().itemID));

    const auto menu = items.joinIntoString (" ");
    // An ID is 65536 plus 256 for each semitone: one octave up is 65536 + 12 * 256 = 68608, two
    // down are 65536 - 24 * 256 = 59392. The large base keeps downward shifts positive and away
    // from 0, the answer of a dismissed menu.
    EXPECT_TRUE (menu.startsWith ("+2 octaves=71680 +1 octave=68608 | +11 semitones=68352")) << menu;
    EXPECT_TRUE (menu.contains ("+1 semitone=65792 | Original pitch=65536 | -1 semitone=65280")) << menu;
    EXPECT_TRUE (menu.endsWith ("-11 semitones=62720 | -1 octave=62464 -2 octaves=59392")) << menu;

    open (track ("A", "<FILTER type=\"midiModifier\"/><FILTER type=\"pitchShifter\"/>"));
    auto& modifier = plugin<MidiModifierFilter> (0, 0);
    auto& shifter = plugin<PitchShiftFilter> (0, 1);

    struct Case { AudioFilter* filter; int answer; float semitones; };
    // The last case dismisses the menu and therefore expects the 24 semitones of the case before.
    const Case cases[] =
    {
        { &modifier, 68608, 12.0f }, { &modifier, 65536, 0.0f }, { &modifier, 62720, -11.0f },
        { &shifter, 59392, -24.0f }, { &shifter, 71680, 24.0f }, { &shifter, 0, 24.0f },    // dismissed
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        services.addAnswer (c.answer);
        set ({ c.filter }, "Set pitch<p>", {});
        // The two effects keep their pitch in parameters of their own, so the one to read depends
        // on which effect the case names.
        auto* parameter = c.filter == &modifier ? modifier.semitonesParam.get() : shifter.semitonesParam.get();
        EXPECT_FLOAT_EQ (parameter->getCurrentValue(), c.semitones);
    }

    set ({ &modifier }, "Pitch", "7");
    EXPECT_FLOAT_EQ (modifier.semitonesParam->getCurrentValue(), 7.0f);
}

TEST_F (EffectPanelTest, APitchShifterInTheProModeOffersItsStretchOptions)
{
    // The second shifter keeps formants and splits mid and side already.
    open (track ("A", "<FILTER type=\"pitchShifter\"/><FILTER type=\"pitchShifter\" elastiqueOptions=\"1/1/0/1/64\"/>"));
    auto& first = plugin<PitchShiftFilter> (0, 0);
    auto& second = plugin<PitchShiftFilter> (0, 1);
    const SelectableList both { &first, &second };

    // The options row depends on this mode, which a shifter without a mode in its XML starts in.
    ASSERT_EQ (first.mode.get(), (int) StretchMode::elastiquePro);
    EXPECT_TRUE (keysOf (rowsFor ({ &first })).contains ("Type@0,1,14,1 Settings<p>@14,1,4,1")) << keysOf (rowsFor ({ &first }));

    // The menu shows the first shifter's options; what the choice makes of them goes to both,
    // so that a mixed selection ends up alike rather than each flipped its own way.
    struct Case { int answer; bool formants, midSide; };
    // The results add up. Answer 4 flips the first shifter's formants to on, and the second takes
    // over its mid/side setting, off. Answer 2 then flips mid/side to on for both, and the
    // dismissed menu leaves that standing.
    const Case cases[] = { { 4, true, false }, { 2, true, true }, { 0, true, true } };   // 0: dismissed

    // Makes sure the two start out different; with equal options, copying and flipping could not
    // be told apart.
    ASSERT_TRUE (second.elastiqueOptions.get().midSide);
    ASSERT_TRUE (second.elastiqueOptions.get().preserveFormants);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        services.addAnswer (c.answer);
        set (both, "Settings<p>", {});

        for (auto* shifter : { &first, &second })
        {
            EXPECT_EQ (shifter->elastiqueOptions.get().preserveFormants, c.formants);
            EXPECT_EQ (shifter->elastiqueOptions.get().midSide, c.midSide);
        }
    }

    // Nothing for an empty list: no menu is shown.
    const auto menusBefore = countMenusShown();
    // Called directly, because get and set need a first object to find the panel class.
    PitchShiftFilterSelectableClass::showPitchShifterElastiqueOptionsMenu ({});
    EXPECT_EQ (countMenusShown(), menusBefore);

    // Another mode has no such options: the row goes.
    set ({ &first }, "Type", getStretchModeName ((int) StretchMode::elastiqueEfficient));
    EXPECT_FALSE (keysOf (rowsFor ({ &first })).contains ("Settings<p>"));
}

//==============================================================================
TEST_F (EffectPanelTest, RackRowsStoreNoneAsMinusOneAndFollowTheirLinks)
{
    auto& e = open (track ("A", {}));
    // Both rack plug-ins below are instances of this one type, each with its own routing and
    // levels.
    auto type = e.getRackList().addNewRack();
    auto& list = collectAudioTracks (e)[0]->getPluginList();
    auto* linked = dynamic_cast<RackFilter*> (list.insertFilter (RackFilter::createStateFor (type.get()), -1).get());
    auto* unlinked = dynamic_cast<RackFilter*> (list.insertFilter (RackFilter::createStateFor (type.get()), -1).get());
    ASSERT_TRUE (linked != nullptr && unlinked != nullptr);
    // One rack stays linked as created and the other is unlinked on both sides, which gives the
    // level cases their pairs.
    unlinked->linkInputs = unlinked->linkOutputs = false;
    const juce::Array<RackFilter*> racks { linked, unlinked };

    using namespace PluginRowSetters;

    setRackRouting (racks, &RackFilter::rightTo, 0);
    EXPECT_EQ (linked->rightTo.get(), -1) << "<none>";
    setRackRouting (racks, &RackFilter::leftFrom, 2);
    EXPECT_EQ (unlinked->leftFrom.get(), 2);

    struct Case { const char* name; bool output; bool right; juce::var dB; RackFilter* rack; float left, rightLevel; };
    // Each write goes to both racks and each case looks at one of them. In a linked rack either
    // row moves both sides; in an unlinked one the other side stays at 0. The NaN case expects the
    // -6 that the first two cases wrote.
    const Case cases[] =
    {
        { "linked inputs, right row",    false, true,  -6.0,   linked,   -6.0f, -6.0f },
        { "unlinked inputs, right row",  false, true,  -6.0,   unlinked,  0.0f, -6.0f },
        { "linked outputs, left row",    true,  false, 3.0,    linked,    3.0f,  3.0f },
        { "unlinked outputs, left row",  true,  false, 3.0,    unlinked,  3.0f,  0.0f },
        { "a NaN is refused",            false, false, std::numeric_limits<double>::quiet_NaN(), linked, -6.0f, -6.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.output)
            setRackOutputLevel (racks, c.right, c.dB);
        else
            setRackInputLevel (racks, c.right, c.dB);

        // References to the pair of gains that the case's side of the rack uses, so inputs and
        // outputs share the checks below.
        auto& leftParam = c.output ? c.rack->leftOutputGain : c.rack->leftInputGain;
        auto& rightParam = c.output ? c.rack->rightOutputGain : c.rack->rightInputGain;
        EXPECT_FLOAT_EQ (leftParam->getCurrentValue(), c.left);
        EXPECT_FLOAT_EQ (rightParam->getCurrentValue(), c.rightLevel);
    }

    // An unchanged routing makes no undo step.
    edit->getUndoManager().beginNewTransaction();
    setRackRouting (racks, &RackFilter::rightTo, 0);
    EXPECT_EQ (edit->getUndoManager().getNumActionsInCurrentTransaction(), 0);
}

TEST_F (EffectPanelTest, TheRackPanelWiresOneRackThroughItsRowsWithUndo)
{
    auto& e = open (track ("A", {}));
    auto type = e.getRackList().addNewRack();
    // The name is set on the type before the history is cleared, so it is what the final undo must
    // come back to.
    type->name = "Drums";
    auto& list = collectAudioTracks (e)[0]->getPluginList();
    auto* rack = dynamic_cast<RackFilter*> (list.insertFilter (RackFilter::createStateFor (type.get()), -1).get());
    auto* other = dynamic_cast<RackFilter*> (list.insertFilter (RackFilter::createStateFor (type.get()), -1).get());
    ASSERT_TRUE (rack != nullptr && other != nullptr);
    // Inserting the racks is not to be undone at the end: undoing everything must stop with both
    // plug-ins still in place, since their pointers are used after it.
    edit->getUndoManager().clearUndoHistory();

    // Several racks share only the name; one gets its wiring.
    EXPECT_EQ (keysOf (rowsFor ({ rack, other })),
               "Delete@26,7,6,1 Enabled@20,7,6,1 Remap on Tempo Change@14,7,6,1 Name@0,0,12,1");

    // The table is kept in a variable for the whole test, as the rows found in it are used by
    // reference.
    auto rows = rowsFor ({ rack });
    const auto keys = keysOf (rows);
    EXPECT_TRUE (keys.contains ("Wet@0,6,10,1 Dry@0,7,10,1 Left Input Goes to:@0,2,12,1 Left Input Level@12,2,15,1 "
                                "Link Inputs@27,2,5,1 Right Input Goes to:@0,3,12,1")) << keys;
    EXPECT_TRUE (keys.contains ("Right Output Comes From:@0,5,12,1 Right Output Level@12,5,15,1")) << keys;

    // Finds a row by name and makes it usable outside a window: it needs a size for the clicks to
    // hit its controls, and a refresh to show the present value. A missing row throws.
    auto row = [&] (const juce::String& key) -> PropertyComp&
    {
        for (int i = 0; i < rows.getNumComponents(); ++i)
            if (auto r = rows.getComponent (i); r->getPropertyId().getText() == key)
            {
                r->setBounds (0, 0, 300, 24);
                r->refresh();
                return *r;
            }

        throw std::runtime_error ("no row " + key.toStdString());
    };

    // Clicks are given in the control's own coordinates, so its local bounds are what counts.
    auto centre = [] (juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); };

    // The pin menu: its first item is "<none>", stored as not connected; the next ones are pins.
    auto& routing = dynamic_cast<ChoicePropertyComp&> (row ("Right Input Goes to:"));
    EXPECT_EQ (get ({ rack }, "Right Input Goes to:").toString(), rack->getInputPinChoices (true)[2]);
    services.addAnswer (1);
    MouseDriver (routing.getOptionButton(), &services).click (centre (routing.getOptionButton()));
    EXPECT_EQ (rack->rightTo.get(), -1);
    EXPECT_EQ (other->rightTo.get(), 2) << "not selected";
    services.addAnswer (2);
    MouseDriver (routing.getOptionButton(), &services).click (centre (routing.getOptionButton()));
    EXPECT_EQ (rack->rightTo.get(), 1);

    // Linked trims move together; once unlinked through the toggle, only the side moved.
    auto& rightIn = dynamic_cast<NumberPropertyComp&> (row ("Right Input Level")).getNumberBox();
    // The synchronous notification makes the row write the value before the call returns, so the
    // parameters can be read on the next line.
    rightIn.setValue (-6.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rack->leftInputGain->getCurrentValue(), -6.0f);
    EXPECT_FLOAT_EQ (rack->rightInputGain->getCurrentValue(), -6.0f);

    auto& link = dynamic_cast<ButtonPropertyComp&> (row ("Link Inputs"));
    // The link is switched off by a click on its own row, and the next change must then leave the
    // left side at -6 dB.
    MouseDriver (link.getButton(), &services).click (centre (link.getButton()));
    EXPECT_FALSE (rack->linkInputs);
    rightIn.setValue (-12.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rack->leftInputGain->getCurrentValue(), -6.0f);
    EXPECT_FLOAT_EQ (rack->rightInputGain->getCurrentValue(), -12.0f);
    EXPECT_DOUBLE_EQ (get ({ rack }, "Right Input Level").toString().getDoubleValue(), -12.0);

    dynamic_cast<NumberPropertyComp&> (row ("Wet")).getNumberBox().setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rack->wetGain->getCurrentValue(), 0.5f);

    // The name is the rack type's, shared by every instance; an empty one reads "Unnamed".
    auto& name = dynamic_cast<StringPropertyComp&> (row ("Name")).getTextBox();
    // The old name is selected so that the typing replaces it instead of adding to it.
    name.selectAll();
    typeText (name, "Bus rack");
    EXPECT_EQ (name.getText(), "Bus rack");
    // The return key hands the typed text over. The rack that is not selected picks the name up
    // through the shared type, which may take some messages.
    pressKey (name, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (pumpUntil ([&] { return other->getName() == "Bus rack"; })) << type->name.get();
    set ({ rack }, "Name", "");
    EXPECT_EQ (type->name.get(), TRANS ("Unnamed"));

    // Undo takes the stored values back.
    closeUndoStep();
    // At least one step is required and not an exact number, as messages between the actions may
    // have split them up. What matters is the values afterwards.
    EXPECT_GE (undoAll(), 1);
    EXPECT_EQ (rack->rightTo.get(), 2);
    EXPECT_EQ (type->name.get(), "Drums");
    EXPECT_FLOAT_EQ (rack->rightInputGain->getCurrentValue(), 0.0f);
    EXPECT_FLOAT_EQ (rack->wetGain->getCurrentValue(), 1.0f);
}

namespace
{
/** A running ReWire over the fake library, with the devices given, for the scope. */
struct ScopedFakeReWire
{
    // The devices are added before the system is created, so it finds them when it starts. The
    // fake library, being a member, exists before this body runs.
    explicit ScopedFakeReWire (const juce::StringArray& devices = {})
    {
        for (auto& d : devices)
            fake.addDevice (d.toStdString(), { "L", "R" });

        // Called for its effect: the first call creates the system. The returned pointer is not
        // needed.
        ReWireSystem::getInstance();
    }

    // Lives as long as the scope, so a test sees the fake library just while this object exists.
    fervaline_test::FakeReWire fake;
};
}

TEST_F (EffectPanelTest, TheReWirePanelShowsItsDeviceAndReadsItsMidiRowsByNumber)
{
    // No devices are given, so ReWire runs but the "Rack" named in the second plug-in's XML cannot
    // be opened.
    ScopedFakeReWire reWire;
    ASSERT_NE (ReWireSystem::getInstanceWithoutCreating(), nullptr);
    open (track ("A", "<FILTER type=\"ReWire\"/><FILTER type=\"ReWire\" device=\"Rack\" bus=\"2\"/>"));
    auto& idle = plugin<ReWireFilter> (0, 0);
    auto& failed = plugin<ReWireFilter> (0, 1);

    // One plug-in gets its device rows; the one whose device did not open says so.
    EXPECT_TRUE (keysOf (rowsFor ({ &idle })).endsWith ("Device@0,0,10,1 Choose Device<p>@10,0,6,1")) << keysOf (rowsFor ({ &idle }));
    EXPECT_TRUE (keysOf (rowsFor ({ &failed })).endsWith ("Choose Device<p>@10,0,6,1 "
                                                          + TRANS ("An error occurred when opening this device") + "@0,2,24,1"));
    // Two plug-ins may have different devices, so the device row is not offered for both at once.
    EXPECT_FALSE (keysOf (rowsFor ({ &idle, &failed })).contains ("Device@"));
    EXPECT_EQ (get ({ &idle }, "Device").toString(), "(" + TRANS ("No device open") + ")");
    EXPECT_EQ (get ({ &failed }, "Device").toString(), "Rack");

    // The MIDI rows show the listed name of the number, the last one first, else the number.
    failed.busNames = { "1. Main", "3. Drums", "3. Spare" };
    EXPECT_EQ (get ({ &idle }, "MIDI Bus").toString(), "<" + TRANS ("None") + ">");
    // The stored bus 2 is shown as number 3, and two listed names begin with it: the last one
    // wins.
    EXPECT_EQ (get ({ &failed }, "MIDI Bus").toString(), "3. Spare");
    failed.bus = 1;
    // No listed name starts with 2, so the bare number with its point is shown.
    EXPECT_EQ (get ({ &failed }, "MIDI Bus").toString(), "2.");

    set ({ &failed }, "MIDI Bus", "1. Main");
    EXPECT_EQ (failed.bus.get(), 0);
    // "<None>" holds no number, and the bus stays at the lowest value, 0.
    set ({ &failed }, "MIDI Bus", "<" + TRANS ("None") + ">");
    EXPECT_EQ (failed.bus.get(), 0);
    // The number at the start of the text counts, less one: 16 is stored as 15. Both selected
    // plug-ins get it.
    set ({ &failed, &idle }, "Channel", "16. Last");
    EXPECT_EQ (idle.channel.get(), 15);

    // A running ReWire without devices says so instead of showing an empty menu.
    set ({ &idle }, "Choose Device<p>", {});
    EXPECT_EQ (countMenusShown(), 0);
    bool toldNoDevices = false;

    // Looks through everything shown so far, since the bubble need not be the last item.
    for (auto& item : services.getShownItems())
        toldNoDevices = toldNoDevices || (item.kind == "bubble" && item.text == TRANS ("Can't find any ReWire devices!"));

    EXPECT_TRUE (toldNoDevices);
}

// The chooser offers the system's devices, ticks the one named, and opens the one chosen.
TEST_F (EffectPanelTest, TheReWireDeviceChooserOpensTheChosenDevice)
{
    ScopedFakeReWire reWire ({ "Rack", "Drums" });
    open (track ("A", "<FILTER type=\"ReWire\" device=\"Rack\"/>"));
    // The local variable hides the fixture's function of the same name from its own initialiser
    // on, so the function is reached through this.
    auto& plugin = this->plugin<ReWireFilter> (0, 0);

    const auto menusBefore = countMenusShown();
    // Answer 2 is the second device in the list, "Drums"; the plug-in starts out with the first.
    services.addAnswer (2);
    set ({ &plugin }, "Choose Device<p>", {});
    EXPECT_EQ (countMenusShown(), menusBefore + 1);

    // The name alone would not prove it: the plug-in must have the device open.
    ASSERT_TRUE (plugin.hasDevice());
    EXPECT_EQ (plugin.deviceName.get(), "Drums");
    EXPECT_EQ (get ({ &plugin }, "Device").toString(), "Drums");

    // Dismissed: nothing changes.
    services.addAnswer (0);
    set ({ &plugin }, "Choose Device<p>", {});
    EXPECT_EQ (plugin.deviceName.get(), "Drums");
}

// Without a running ReWire the status row gives the reason and nothing else is offered; the
// setting switched off says that it is.
TEST_F (EffectPanelTest, WithoutReWireThePanelSaysWhyAndOffersNothing)
{
    // The plug-in starts the system, which finds no library named.
    ReWireSystem::resetForTests();
    // With no library in the settings the system that the plug-in starts has nothing to load,
    // which is the state under test.
    GlobalFunctions::removeSettingValue (SettingKeys::reWireLibrary);
    open (track ("A", "<FILTER type=\"ReWire\" device=\"Rack\"/>"));
    auto& plugin = this->plugin<ReWireFilter> (0, 0);

    ASSERT_NE (ReWireSystem::getInstanceWithoutCreating(), nullptr);
    // The table ends with the device row, so neither a chooser nor a MIDI row comes after it.
    EXPECT_TRUE (keysOf (rowsFor ({ &plugin })).endsWith ("Device@0,0,10,1")) << keysOf (rowsFor ({ &plugin }));
    EXPECT_EQ (get ({ &plugin }, "Device").toString(), TRANS ("ReWire unavailable") + ": " + TRANS ("ReWire DLL not found"));

    {
        // The fake library is in force inside these braces. The same plug-in shows its device name
        // there, so the message outside comes from the missing library.
        ScopedFakeReWire reWire;
        EXPECT_EQ (get ({ &plugin }, "Device").toString(), "Rack") << "control: a running ReWire";
        EXPECT_TRUE (keysOf (rowsFor ({ &plugin })).contains ("Choose Device<p>@10,0,6,1"));
    }

    GlobalFunctions::setSettingValue (SettingKeys::reWireEnabled, false);
    EXPECT_EQ (get ({ &plugin }, "Device").toString(), TRANS ("ReWire unavailable") + ": " + TRANS ("ReWire is disabled"));
    // The setting is global and would otherwise stay off for the tests that run later.
    GlobalFunctions::setSettingValue (SettingKeys::reWireEnabled, true);
}

TEST_F (EffectPanelTest, SelectedRackAndReWireBlocksShowTheirPanelsInTheDetailsPane)
{
    // The rack type has to exist before a rack can be inserted, so the XML brings the ReWire
    // plug-in alone and the rack is added afterwards.
    auto& e = open (track ("A", "<FILTER type=\"ReWire\"/>"));
    auto type = e.getRackList().addNewRack();
    auto* rack = collectAudioTracks (e)[0]->getPluginList().insertFilter (RackFilter::createStateFor (type.get()), -1).get();
    auto& rewire = plugin<ReWireFilter> (0, 0);

    // Given the same selection manager that the test selects with; that is the link between a
    // selection and the panel shown.
    DetailComponentHolder holder (*manager);
    holder.setBounds (0, 0, 1100, 260);

    // The names of the rows in the panel shown at the moment. The panel is asked for anew on each
    // call because a new selection brings another one, and there may be none.
    auto shownKeys = [&]
    {
        juce::StringArray keys;

        if (auto* panel = holder.getPanel())
            for (int i = 0; i < panel->getPropertySet().getNumComponents(); ++i)
                keys.add (panel->getPropertySet().getComponent (i)->getPropertyId().getText());

        return keys;
    };

    EXPECT_FALSE (shownKeys().contains ("Left Input Goes to:")) << "control: nothing selected";
    manager->selectOnly (rack);
    // The panel follows the selection through the message loop, so the rows are waited for and not
    // read straight away.
    EXPECT_TRUE (pumpUntil ([&] { return shownKeys().contains ("Left Input Goes to:"); })) << shownKeys().joinIntoString (",");
    manager->selectOnly (&rewire);
    EXPECT_TRUE (pumpUntil ([&] { return shownKeys().contains ("Device"); })) << shownKeys().joinIntoString (",");
}

TEST_F (EffectPanelTest, ReWireRowsReachAPluginThatFindsNoLibrary)
{
    open (track ("A", "<FILTER type=\"4bandEq\"/>"));
    auto& eq = plugin<EqualiserFilter> (0, 0);

    // The plug-in is built from a bare state and put on no track, so the routines are tested with
    // objects handed to them directly.
    juce::ValueTree state (IDs::FILTER);
    state.setProperty (IDs::type, ReWireFilter::getPluginName(), nullptr);
    // The left channel is named from the start, so that setting the same name further down is no
    // change.
    state.setProperty (IDs::channelL, "Mix L", nullptr);
    juce::ReferenceCountedObjectPtr<ReWireFilter> rewire (new ReWireFilter ({ *edit, state }));

    // The selection routines find it once, and only as the first object.
    EXPECT_EQ (getSelectedReWireFilters ({ &eq, rewire.get(), rewire.get() }), juce::Array<ReWireFilter*> { rewire.get() });
    // With the equaliser in front there is no first ReWire plug-in, although one is selected.
    EXPECT_EQ (getFirstSelectedReWireFilter ({ &eq, rewire.get() }), nullptr);
    EXPECT_EQ (getFirstSelectedReWireFilter ({ rewire.get(), &eq }), rewire.get());
    EXPECT_FALSE (isAnySelectedFreezePointFilter ({ &eq, rewire.get() }));

    const juce::Array<ReWireFilter*> filters { rewire.get() };
    EXPECT_EQ (rewire->openDevice ("Synth Rack"), TRANS ("ReWire DLL not found"));
    // Choice 1 is the one device in the list, which fails to open without a library; choice 5 lies
    // past the end. Neither may leave a device name behind.
    PluginRowSetters::chooseReWireDevice (filters, { "Synth Rack" }, 1);
    PluginRowSetters::chooseReWireDevice (filters, { "Synth Rack" }, 5);
    EXPECT_EQ (rewire->deviceName.get(), juce::String()) << "nothing opens";
    EXPECT_FALSE (rewire->buildChannelNameLists());

    // The rows count from 1, the plug-in from 0; nothing goes below 0.
    struct Case { int row, stored; };

    // Row 3 is stored as 2. Rows 0 and -5 would give negative numbers and are held to 0.
    for (auto c : { Case { 3, 2 }, Case { 1, 0 }, Case { 0, 0 }, Case { -5, 0 } })
    {
        PluginRowSetters::setReWireMidiBus (filters, c.row);
        PluginRowSetters::setReWireMidiChannel (filters, c.row);
        EXPECT_EQ (rewire->bus.get(), c.stored) << c.row;
        EXPECT_EQ (rewire->channel.get(), c.stored) << c.row;
    }

    // The flag picks the side: true is the right channel, false the left.
    PluginRowSetters::setReWireChannel (filters, true, "Mix R");
    EXPECT_EQ (state[IDs::channelR].toString(), "Mix R");

    edit->getUndoManager().beginNewTransaction();
    PluginRowSetters::setReWireChannel (filters, false, "Mix L");
    // Row 1 stands for the 0 that the last case above stored, so this is no change either.
    PluginRowSetters::setReWireMidiBus (filters, 1);
    EXPECT_EQ (edit->getUndoManager().getNumActionsInCurrentTransaction(), 0) << "unchanged values write nothing";
}

// An ID is made of two numbers and both have to match in their places: neither the swapped pair,
// nor one equal half, nor an empty ID will do.
TEST (PluginRowSetters, AProjectItemIsFoundByBothWordsOfItsID)
{
    ProjectItem::Ptr item = new ProjectItem ("Take", "wave", {}, {}, 0, 1.0, ProjectItemID (7, 5));

    struct Case { ProjectItemID id; bool matches; };
    const Case cases[] = { { ProjectItemID (7, 5), true }, { ProjectItemID (5, 7), false }, { ProjectItemID (7, 6), false }, { {}, false } };

    for (auto& c : cases)
        EXPECT_EQ (PluginRowSetters::hasProjectItemID (*item, c.id), c.matches) << c.id.toString();
}

} // namespace fervaline_test
