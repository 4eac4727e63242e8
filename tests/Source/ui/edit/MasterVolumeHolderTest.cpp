/*
 * Tests the master volume and pan control of the transport panel, the property rows shown when it
 * is selected, its level meter and the floating fader. The fixture builds a panel over the current
 * Edit, with a selection manager owned by a separate component. Mouse gestures and property
 * requests go in through the panel, and results are read from the master plugin's parameters, the
 * Edit or the selection. Tests that need another Edit drop the panel, open the Edit and make the
 * panel again; those that need a playback context then ask the transport for one.
 */
#include "TransportTestFixture.h"
#include "../support/ComponentTestHelpers.h"
#include "../support/FakePointer.h"
#include "../support/ListenedMouseDriver.h"
#include "../support/MouseDriver.h"
#include "ui/ColourVariables.h"
#include "ui/automation/ParameterisableDragDropSource.h"
#include "ui/edit/MasterFiltersComp.h"
#include "ui/edit/MasterLevelMeter.h"
#include "ui/edit/MasterVolumeHolder.h"
#include "ui/edit/MasterVolumeHolderSelectableClass.h"
#include "ui/edit/TransportComponent.h"
#include "ui/plugins/FloatingParameterControl.h"
#include "ui/meters/BigHorizontalLevelMeterHolder.h"
#include "ui/propertypanels/LabeledPropertyComp.h"

#include <fervaline_engine/model/automation/fervaline_MidiLearn.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

namespace
{
    // Notes what a drop target does to its source. The linked parameter is only borrowed and
    // belongs to the plugin; drops keeps counting until the object goes.
    struct RecordingDragSource  : public juce::Component,
                                  public ParameterisableDragDropSource
    {
        void draggedOntoTarget() override   { ++drops; }
        void setParameter (fe::AutomatableParameter& p) override  { linked = &p; }

        int drops = 0;
        fe::AutomatableParameter* linked = nullptr;
    };
}

//==============================================================================
class MasterVolumeHolderTest  : public TransportTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the panel needs its Edit, view and transport; the owner
        // precedes the panel, which is handed a pointer to the owner's selection.
        TransportTest::SetUp();
        owner = std::make_unique<SelectionOwner>();
        owner->setBounds (0, 0, 700, 220);
        remakePanel();
    }

    /** A panel over the fixture's Edit as it is now. */
    void remakePanel()
    {
        // A test that opens another Edit must clear the panel first, because the old one was built
        // on the previous view and transport. The new Edit is made the active one before the panel
        // is constructed.
        services.setActiveEdit (edit.get());
        panel = std::make_unique<TransportComponent> (view(), transport(), &owner->selection);
        panel->setBounds (0, 0, 700, 220);
        owner->addAndMakeVisible (*panel);
        owner->selection.setEditViewState (&view(), edit.get());
    }

    void TearDown() override
    {
        // The reverse of the set-up: the panel goes while the selection it points to still exists,
        // and both go before the base takes down the Edit.
        panel = nullptr;
        owner = nullptr;
        TransportTest::TearDown();
    }

    // These look up the panel and the Edit at every call. A reference kept from one of them must
    // not be used after the panel is remade or another Edit is opened.
    MasterVolumeHolder& holder() const                  { return panel->getMasterVolume(); }
    MasterVolumeHolder::MasterVolume& control() const   { return holder().getControl(); }
    fe::VolumeAndPanFilter& master() const              { return *edit->getMasterVolumeFilter(); }
    // A fader position from 0 to 1, not decibels: 1 is +6 dB and about 0.741 is 0 dB.
    float position() const                              { return master().getVolumeParameter()->getCurrentValue(); }
    float pan() const                                   { return master().getPanParameter()->getCurrentValue(); }

    // Asks the panel class directly, with the holder as the whole selection, so no property panel
    // has to be on screen.
    juce::var get (const char* id)
    {
        GetPropertyRequest r;
        r.selection.add (&holder());
        r.id = id;
        return panelClass.getProperty (r);
    }

    // Writes by the same route as get(), so a row can be set and read back under one id.
    void set (const char* id, const juce::var& value)
    {
        SetPropertyRequest r;
        r.selection.add (&holder());
        r.id = id;
        r.value = value;
        panelClass.setProperty (r);
    }

    /** A driver on the control that also plays the press to its floating control. */
    std::unique_ptr<ListenedMouseDriver> makeMouse (fe::HeadlessApplicationServices* s = nullptr)
    {
        // The floating control is passed as a lookup rather than a pointer, because none is open
        // when the driver is made and the one a press opens is gone after the release.
        return std::make_unique<ListenedMouseDriver> (control(), [this] { return control().getOpenFloatingControl(); }, s);
    }

    FakePointer pointer;
    std::unique_ptr<SelectionOwner> owner;
    std::unique_ptr<TransportComponent> panel;
    MasterVolumeHolderSelectableClass panelClass;
};

TEST_F (MasterVolumeHolderTest, TheFaderResetsToZeroDbAndTheWheelStopsAtTheEndsOfItsRange)
{
    ASSERT_GT (control().getHeight(), 20);
    const auto volumePoint = control().getVolumeArea().getCentre().toFloat();
    const auto panPoint = control().getPanArea().getCentre().toFloat();
    auto driver = makeMouse();
    auto& mouse = *driver;

    // Alt-click: exactly the 0 dB position, from anywhere.
    master().getVolumeParameter()->applyNewValue (0.2f, false);
    mouse.click (volumePoint, juce::ModifierKeys::altModifier);
    // exp (-0.3) is about 0.741. The comparison is exact, so a reset that only came close to 0 dB
    // would fail.
    EXPECT_EQ (position(), std::exp (-0.3f));
    EXPECT_EQ (fe::faderPositionToDecibels (position()), 0.0f);

    master().getPanParameter()->applyNewValue (0.7f, false);
    mouse.click (panPoint, juce::ModifierKeys::altModifier);
    EXPECT_EQ (pan(), 0.0f);

    // The wheel, 0.1 of its delta on the volume and 0.15 on the pan, within their ranges.
    struct Case { const char* name; bool onPan; float start, delta, expected; };
    // For example, 0.5 + 0.1 gives 0.6, while 0.95 + 0.1 would be 1.05 and stops at 1. On the pan,
    // -0.9 - 0.15 would be -1.05 and stops at -1.
    const Case cases[] =
    {
        { "volume up",              false, 0.5f,  1.0f, 0.6f },
        { "volume stops at +6 dB",  false, 0.95f, 1.0f, 1.0f },
        { "volume stops at 0",      false, 0.05f, -1.0f, 0.0f },
        { "pan right",              true,  0.0f,  1.0f, 0.15f },
        { "pan stops at the left",  true,  -0.9f, -1.0f, -1.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* parameter = c.onPan ? master().getPanParameter() : master().getVolumeParameter();
        parameter->applyNewValue (c.start, false);
        mouse.getDriver().wheel (c.onPan ? panPoint : volumePoint, 0.0f, c.delta);
        EXPECT_NEAR (parameter->getCurrentValue(), c.expected, 1.0e-5f);
    }

    EXPECT_EQ (fe::faderPositionToDecibels (1.0f), 6.0f);

    // Position 0 is minus infinity in the control and -100 dB in the panel's value.
    master().getVolumeParameter()->applyNewValue (0.0f, false);
    EXPECT_EQ (control().getValueText(), "-INF dB");
    // The row's value is a number followed by its display text in quotes, so the part before the
    // first quote is the number.
    EXPECT_EQ (get ("Volume").toString().upToFirstOccurrenceOf ("\"", false, false).getFloatValue(), -100.0f);
    master().getVolumeParameter()->applyNewValue (std::exp (-0.3f), false);
    EXPECT_EQ (control().getValueText(), "+0.0 dB");
}

TEST_F (MasterVolumeHolderTest, EachFaderDragIsOneUndoStepAndSelectsTheMasterVolume)
{
    // Leaves only this test's two gestures in the history for the undos at the end.
    edit->getUndoManager().clearUndoHistory();
    const auto start = position();
    const auto from = control().getVolumeArea().getCentre().toFloat();
    auto driver = makeMouse (&services);
    auto& mouse = *driver;

    // The press opens the floating fader; drags are measured from its marker, where the pointer
    // now sits, and its track's height spans the whole fader.
    auto dragUpBy = [&] (float pixels)
    {
        mouse.down (from);
        auto* floating = control().getFloatingVolume();
        EXPECT_NE (floating, nullptr);

        // A lambda that returns a value cannot use ASSERT_NE, so the null case is recorded above
        // and left here by hand.
        if (floating == nullptr)
            return 0.0f;

        // The track is 68 pixels shorter than the control. At a height of 300 it would be 232
        // pixels, and a drag of 40 would raise the position by about 0.172.
        const auto track = (float) (floating->getHeight() - 68);
        // The anchor is in screen coordinates, while the driver works in the control's own.
        const auto anchor = control().getLocalPoint (nullptr, floating->getPointerAnchorPosition());

        for (int i = 1; i <= 4; ++i)
            mouse.drag (anchor.translated (0.0f, -pixels * (float) i / 4.0f));

        // Released where the last drag step ended, so the release brings no further movement.
        mouse.up (anchor.translated (0.0f, -pixels));
        EXPECT_EQ (control().getFloatingVolume(), nullptr);
        return pixels / track;
    };

    const auto firstStep = dragUpBy (40.0f);
    const auto afterFirst = position();
    // Holds only while the sum stays within the fader's upper end of 1, where the position would
    // be clamped.
    EXPECT_NEAR (afterFirst, start + firstStep, 1.0e-4f);
    EXPECT_TRUE (owner->selection.isSelected (&holder()));
    EXPECT_TRUE (holder().isSelected());

    // The Edit's transaction timer closes a step 50 ms after the last change: a second gesture
    // later is a step of its own.
    pumpFor (300);
    dragUpBy (20.0f);
    pumpFor (300);
    ASSERT_NE (position(), afterFirst);

    // The argument true means undo. The first call must take back only the second drag, which
    // shows that the two gestures were not merged; the next one returns to the start.
    edit->undoOrRedo (true);
    EXPECT_EQ (position(), afterFirst);
    edit->undoOrRedo (true);
    EXPECT_EQ (position(), start);
}

TEST_F (MasterVolumeHolderTest, ASelectedHolderHasARedOutlineAndAParameterDragTintsItRed)
{
    auto& h = holder();
    const juce::Point<int> edge (0, h.getHeight() / 2), inside (h.getWidth() / 2, h.getHeight() / 2 + 8);

    // Painted before anything is selected, as the baseline for the later images.
    const auto plain = paintToImage (h);
    EXPECT_NE (plain.getPixelAt (edge.x, edge.y), red);

    owner->selection.selectOnly (&h);
    auto selected = paintToImage (h);
    EXPECT_EQ (selected.getPixelAt (edge.x, edge.y), red);
    // The outline is at least two pixels thick at the left edge.
    EXPECT_EQ (selected.getPixelAt (1, h.getHeight() / 2), red);
    EXPECT_EQ (selected.getPixelAt (inside.x, inside.y), plain.getPixelAt (inside.x, inside.y));

    // A drag of an automatable parameter: the control under red at 0.3.
    owner->selection.deselectAll();
    juce::DragAndDropTarget::SourceDetails drag (juce::var (AutomationDragDropTarget::dragDescription), nullptr, {});
    ASSERT_TRUE (h.isInterestedInDragSource (drag));
    EXPECT_FALSE (h.isInterestedInDragSource ({ juce::var ("pluginDrag"), nullptr, {} }));
    h.itemDragEnter (drag);
    const auto tinted = paintToImage (h);
    // Over an opaque pixel this keeps 0.7 of the old colour and adds 0.3 of the red: a channel of
    // 100 under one of 200 becomes 130. The tolerance of 2 below allows for rounding.
    const auto expected = plain.getPixelAt (inside.x, inside.y).overlaidWith (red.withAlpha (0.3f));
    const auto got = tinted.getPixelAt (inside.x, inside.y);
    EXPECT_NEAR (got.getRed(), expected.getRed(), 2);
    EXPECT_NEAR (got.getGreen(), expected.getGreen(), 2);
    // Needed besides the tolerant checks, which could pass with no tint at all where the plain
    // pixel is already close to the expected one.
    EXPECT_NE (got, plain.getPixelAt (inside.x, inside.y));
    h.itemDragExit (drag);
    EXPECT_EQ (paintToImage (h).getPixelAt (inside.x, inside.y), plain.getPixelAt (inside.x, inside.y));
}

TEST_F (MasterVolumeHolderTest, ADroppedParameterSourceIsOfferedTheVolumeOrThePan)
{
    RecordingDragSource source;
    const juce::DragAndDropTarget::SourceDetails drop (juce::var (AutomationDragDropTarget::dragDescription), &source, {});

    struct Case { int answer; fe::AutomatableParameter* expected; };
    // The answers are the menu's item numbers: 1 links the volume, 2 the pan, and 0, a menu
    // dismissed without a choice, links nothing.
    const Case cases[] = { { 1, master().getVolumeParameter() }, { 2, master().getPanParameter() }, { 0, nullptr } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        // Otherwise the parameter of the previous case would still be there when the menu is
        // dismissed.
        source.linked = nullptr;
        // Queued before the drop, because the menu is answered inside itemDropped and the result
        // is read straight after it.
        services.addAnswer (c.answer);
        holder().itemDropped (drop);
        EXPECT_EQ (source.linked, c.expected);
    }

    // One for each case: the source is told of the drop even when no parameter was chosen.
    EXPECT_EQ (source.drops, 3);
    const auto shown = services.getShownItems();
    ASSERT_FALSE (shown.empty());
    EXPECT_EQ (shown.back().kind, "menu");
    EXPECT_TRUE (shown.back().text.contains (master().getPanParameter()->getParameterName())) << shown.back().text;
}

TEST_F (MasterVolumeHolderTest, ThePanelRowsReadAndWriteTheMasterPlugin)
{
    struct Case { const char* id; juce::var value; std::function<bool()> check; };
    // The order matters, as the cases share one Edit: the reset follows a volume of -6 dB and the
    // centring a pan of 0.5, so both have something to undo. The reads after the loop rely on the
    // last values written.
    const Case cases[] =
    {
        { "Volume", -6.0, [&] { return std::abs (fe::faderPositionToDecibels (position()) + 6.0f) < 1.0e-4f; } },
        { "Reset Volume to 0 dB", true, [&] { return position() == std::exp (-0.3f); } },
        { "Pan", 0.5, [&] { return pan() == 0.5f; } },
        { "Centre Panning", true, [&] { return pan() == 0.0f; } },
        { "Apply to MIDI Velocities", true, [&] { return master().isAppliedToMidi(); } },
        { "Fade In", 2.5, [&] { return edit->masterFadeIn.get() == 2.5; } },
        { "fos", true, [&] { return edit->masterFadeOutType.get() == 4; } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        set (c.id, c.value);
        EXPECT_TRUE (c.check());
    }

    EXPECT_EQ (get ("Pan").toString(), "0\"" + fe::getPanString (0.0f) + "\"");
    // The curve buttons mirror one stored type: with the fade-out type at 4, "fos" reads as on and
    // "fol" as off.
    EXPECT_TRUE ((bool) get ("fos"));
    EXPECT_FALSE ((bool) get ("fol"));
    EXPECT_EQ ((double) get ("Fade In"), 2.5);
    EXPECT_TRUE (get ("Unknown").isVoid());

    // Nothing for a selection that is not the master volume.
    GetPropertyRequest other;
    other.selection.add (edit->getFirstAudioTrack());
    other.id = "Volume";
    EXPECT_TRUE (panelClass.getProperty (other).isVoid());
}

// The panel's two sections: a heading over the levels and one over the fades, the level rows
// labelled as the master's, and the fades as the clip panels' fade rows (lengths, then the eight
// curve buttons below them).
TEST_F (MasterVolumeHolderTest, ThePanelHeadsItsLevelsAndItsFadesAndShowsTheFadeRows)
{
    fe::SelectableList selection;
    selection.add (&holder());
    auto rows = panelClass.createPropertySet (selection);

    struct Case { const char* id; int x, y, width; const char* label; };
    // The levels start in column 0 and the fades in column 24. The eight curve buttons are one
    // column wide, so the first stands in column 24 and the last in column 31. A null label means
    // that the label is not checked.
    const Case cases[] =
    {
        { "Master Levels",      0,  0, 10, nullptr },
        { "Volume",             0,  1, 18, "Master volume:" },
        { "Pan",                0,  2, 18, "Master pan:" },
        { "Master Fade In/Out", 24, 0, 8,  nullptr },
        { "Fade In",            24, 1, 8,  nullptr },
        { "Fade Out",           24, 2, 8,  nullptr },
        { "fiv",                24, 3, 1,  nullptr },
        { "fos",                31, 3, 1,  nullptr },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* row = rows.findComponent (c.id);
        ASSERT_NE (row, nullptr);
        // Joined into one text such as "24,3/1", so a failure shows the column, row and width
        // together.
        EXPECT_EQ (juce::String (row->gridX) + "," + juce::String (row->gridY) + "/" + juce::String (row->gridWidth),
                   juce::String (c.x) + "," + juce::String (c.y) + "/" + juce::String (c.width));

        if (c.label != nullptr)
        {
            auto* labelled = dynamic_cast<LabeledPropertyComp*> (row);
            ASSERT_NE (labelled, nullptr);
            EXPECT_EQ (labelled->getLabelText(), c.label);
        }
    }

    EXPECT_EQ (get ("Master Levels").toString(), "Master Levels");
    EXPECT_EQ (get ("Master Fade In/Out").toString(), "Master Fade In/Out");
}

TEST_F (MasterVolumeHolderTest, TheDefaultPanLawIsStoredAsMinusOneAndSetAllLeavesThoseAlone)
{
    const auto names = fe::getPanLawChoices (true);
    // The first choice is the default, so the stored number is the index less one: names[0] is
    // stored as -1 and names[3] as 2.
    set ("Pan Law", names[0]);
    EXPECT_EQ ((int) master().state[fe::IDs::panLaw], -1);
    EXPECT_EQ (get ("Pan Law").toString(), names[0]);

    set ("Pan Law", names[3]);
    EXPECT_EQ ((int) master().state[fe::IDs::panLaw], 2);
    EXPECT_EQ (get ("Pan Law").toString(), names[3]);

    // A track's plug-in with a law of its own, and the master already at the default: the
    // master's node is not written again.
    panel = nullptr;
    openEditFromXml ("<EDIT><TRACK name=\"a\" mediaId=\"1234/1\"><FILTER type=\"volume\" panLaw=\"3\"/></TRACK></EDIT>");
    remakePanel();
    auto* trackVolume = edit->getFirstAudioTrack()->getVolumeAndPanFilter();
    ASSERT_NE (trackVolume, nullptr);
    ASSERT_EQ ((int) trackVolume->state[fe::IDs::panLaw], 3);
    // Puts the master at the default before the listener is attached, so this write is not
    // counted.
    set ("Pan Law", names[0]);

    // Counts changes of the pan law only; other properties of the same node may change without
    // affecting the test.
    struct Counter  : public juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override   { changes += id == fe::IDs::panLaw; }
        int changes = 0;
    } masterChanges;

    master().state.addListener (&masterChanges);
    set ("Set All to the Default Pan Law", true);
    // The counter lives on the stack, so the node must let go of it before the test ends.
    master().state.removeListener (&masterChanges);

    EXPECT_EQ ((int) trackVolume->state[fe::IDs::panLaw], -1);
    EXPECT_EQ (masterChanges.changes, 0);
}

TEST_F (MasterVolumeHolderTest, ThePanelShowsTheBigMasterMeterOnlyWithAPlaybackContext)
{
    auto countMeters = [&]
    {
        fe::SelectableList selection;
        selection.add (&holder());
        auto set = panelClass.createPropertySet (selection);
        int meters = 0;

        // Each cast that succeeds adds 1. The local set hides the fixture's set() inside this
        // lambda.
        for (int i = 0; i < set.getNumComponents(); ++i)
            meters += dynamic_cast<BigHorizontalLevelMeterHolder*> (set.getComponent (i).get()) != nullptr;

        // Checked on both calls, so this row must be there with and without a playback context.
        EXPECT_NE (set.findComponent ("Find Normalised Level<p>"), nullptr);
        return meters;
    };

    EXPECT_EQ (countMeters(), 0);

    panel = nullptr;
    reopenForPlayback();
    remakePanel();
    // Opening the Edit for playback does not create the context; this call does, and the meter row
    // depends on it.
    transport().updatePlaybackContext (false);
    EXPECT_EQ (countMeters(), 1);
}

TEST_F (MasterVolumeHolderTest, AClickOnTheMeterSelectsTheMasterVolume)
{
    panel = nullptr;
    reopenForPlayback();
    remakePanel();
    transport().updatePlaybackContext (false);
    // Makes the meter at once, so that the test need not wait for the panel to do it.
    panel->createMasterLevelMeter();

    auto* meter = panel->getMasterLevelMeter();
    ASSERT_NE (meter, nullptr);
    EXPECT_FALSE (owner->selection.isSelected (&holder()));
    MouseDriver (*meter).click (meter->getLocalBounds().getCentre().toFloat());
    EXPECT_TRUE (owner->selection.isSelected (&holder()));
}

TEST_F (MasterVolumeHolderTest, MidiLearnOffersTheMasterVolumeAndTheMasterPanWhileLearning)
{
    // The instance is shared by the whole process, so learning is switched off again at the end of
    // the test.
    auto& learn = *fe::MidiLearn::getInstance();
    EXPECT_FALSE (control().isAssignable());

    learn.setActive (true);
    EXPECT_TRUE (control().isAssignable());
    EXPECT_EQ (control().getAssignableName(), "Master Vol/Pan");

    // The action numbers are what link an entry to a control surface's function; the names are
    // only what the user sees.
    const auto& entries = control().getEntries();
    ASSERT_EQ (entries.size(), 2);
    EXPECT_EQ (entries[0].name, "Master Volume");
    EXPECT_EQ (entries[0].actionID, (int) fe::CustomControlSurface::masterVolume);
    EXPECT_EQ (entries[1].name, "Master Pan");
    EXPECT_EQ (entries[1].actionID, (int) fe::CustomControlSurface::masterPan);

    learn.setActive (false);
    EXPECT_FALSE (control().isAssignable());
}

TEST_F (MasterVolumeHolderTest, TheMeterIsReplacedOnceANewPlaybackContextExists)
{
    panel = nullptr;
    reopenForPlayback();
    remakePanel();
    EXPECT_EQ (panel->getMasterLevelMeter(), nullptr);     // no context yet: an empty frame

    transport().updatePlaybackContext (false);
    panel->createMasterLevelMeter();
    // Turns null when the component is deleted. A plain pointer could not show that, as a new
    // meter might be given the same address.
    juce::Component::SafePointer<juce::Component> first (panel->getMasterLevelMeter());
    ASSERT_NE (first, nullptr);

    // The context goes: the meter waits for a new one (there is none yet).
    transport().freePlaybackContext();
    pumpFor (30);   // the meter's 1-ms retries run meanwhile; nothing may change
    // Losing the context alone must not remove the meter: the old one stays until its replacement
    // can be made.
    EXPECT_EQ (first.getComponent(), panel->getMasterLevelMeter());

    transport().updatePlaybackContext (false);
    // Waits for both halves of the exchange, the old meter deleted and a new one in place, because
    // the replacement happens later on the message loop.
    ASSERT_TRUE (pumpUntil ([&] { return first == nullptr && panel->getMasterLevelMeter() != nullptr; }));
    // Inside its frame, 2 pixels in from the frame's edges.
    auto* meter = panel->getMasterLevelMeter();
    auto* frame = meter->getParentComponent();
    ASSERT_NE (frame, nullptr);
    EXPECT_EQ (frame->getParentComponent(), panel.get());
    EXPECT_FALSE (meter->getBounds().isEmpty());
    EXPECT_EQ (meter->getBounds(), frame->getLocalBounds().reduced (2));
}

TEST_F (MasterVolumeHolderTest, AFloatingParameterControlMapsTheParametersRangeOntoItsTrack)
{
    auto& panParameter = *master().getPanParameter();
    // The expected numbers below rest on this range.
    ASSERT_EQ (panParameter.valueRange, juce::Range<float> (-1.0f, 1.0f));
    panParameter.applyNewValue (0.0f, false);

    FloatingParameterControl floating (panParameter);
    EXPECT_EQ (floating.getValue(), 0.5);
    EXPECT_EQ (floating.getText(), panParameter.getParameterName() + ": " + panParameter.getCurrentValueAsString());

    struct Case { double value; float expected; };
    // A control value v stands for the pan -1 + 2v: 0.75 gives 0.5, while 1.4 would give 1.8 and
    // ends at 1.
    const Case cases[] = { { 0.75, 0.5f }, { 0.0, -1.0f }, { 1.4, 1.0f }, { -3.0, -1.0f } };     // the parameter clamps

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        floating.setValue (c.value);
        EXPECT_FLOAT_EQ (pan(), c.expected);
        // Read back from the parameter after clamping, so a value set to 1.4 comes back as 1.0.
        EXPECT_EQ (floating.getValue(), (c.expected + 1.0) / 2.0);
        EXPECT_TRUE (floating.getText().endsWith (panParameter.getCurrentValueAsString()));
    }
}

//==============================================================================
TEST (MasterFiltersCompTest, AClickOrARightButtonReleaseOpensTheChainButADragDoesNot)
{
    int opened = 0;
    MasterFiltersComp block ([&] { ++opened; });
    block.setBounds (0, 0, 50, 40);
    MouseDriver mouse (block);

    mouse.click ({ 20.0f, 20.0f });
    EXPECT_EQ (opened, 1);

    // The left button's release after a real movement must leave the count where the click put it.
    mouse.dragFromTo ({ 20.0f, 20.0f }, { 45.0f, 35.0f });
    EXPECT_EQ (opened, 1);

    // The same path with the right button does open the chain, so the movement only matters for
    // the left one.
    mouse.dragFromTo ({ 20.0f, 20.0f }, { 45.0f, 35.0f }, 4, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (opened, 2);
}

} // namespace fervaline_test
