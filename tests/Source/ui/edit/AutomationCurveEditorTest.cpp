/*
 * Tests the curve editor that lies over a track's lane, and the static functions that build the
 * automation menu and apply its result. openLane() must run first in each fixture test, as it
 * opens the Edit, fills the shared pointers and gives the track a parameter. The editor takes up a
 * changed parameter when update() runs, so tests call that between changing the track and looking
 * at the editor. Menus are mostly read as data, without being shown, and one test goes through the
 * modal path with a queued answer.
 */
#include "EditWindowTestFixture.h"
#include "../support/MouseDriver.h"
#include "../PixelProbe.h"
#include "ui/edit/AutomationCurveEditor.h"

#include <fervaline_engine/model/automation/fervaline_AutomationCurve.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_LFO.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>

using namespace fervaline_engine;
using fervaline_test::MouseDriver;

//==============================================================================
/** Track "a"'s lane with its volume as the automation parameter, the view on 0 .. 10 s. */
class AutomationCurveEditorTest  : public fervaline_test::EditWindowTest
{
protected:
    AutomationCurveEditor& openLane()
    {
        open ("<EDIT>" + track ("a", "<FILTER type=\"volume\"/>", "height=\"101\"") + "</EDIT>");

        for (auto* t : collectAllTracks (*edit))
            if (t->getName() == "a")
                audio = dynamic_cast<AudioTrack*> (t);

        EXPECT_NE (audio, nullptr);
        volume = audio->getVolumeAndPanFilter()->getVolumeParameter();
        audio->setCurrentAutomationParameter (volume);
        // The lane's editor is looked up only after this, when the window has caught up with the
        // parameter just set.
        update();
        lane = &stack().findTrackComponentFor (audio)->getLane();
        auto* editor = dynamic_cast<AutomationCurveEditor*> (lane->getCurveEditor());
        // Drops the steps recorded by the setup, so an undo in a test can reach only what that
        // test did.
        edit->getUndoManager().clearUndoHistory();
        return *editor;
    }

    // Null until openLane() has run. They point into the open Edit and window and own nothing.
    AudioTrack* audio = nullptr;
    AutomatableParameter* volume = nullptr;
    TrackItemHolder* lane = nullptr;
};

TEST_F (AutomationCurveEditorTest, TheLaneShowsTheTracksParameterAndADraggedPointIsOneUndoStep)
{
    auto& e = openLane();
    ASSERT_EQ (e.getParameter(), volume);
    EXPECT_EQ (e.getBounds(), lane->getLocalBounds());
    EXPECT_EQ (e.valueMin, volume->valueRange.getStart());
    EXPECT_EQ (e.getCurveName(), volume->getFullPathName());
    EXPECT_EQ (e.viewStartTime, view().viewLeft.get());
    EXPECT_EQ (e.viewEndTime, view().viewRight.get());
    auto& curve = volume->getCurve();
    // The curve has no points yet, so it is flat and its height at 0 s is also its height at 4 s,
    // where the click goes.
    const auto flatY = juce::roundToInt (e.valueToY (curve.getValueAt (0.0)));

    // A double-click on the flat line adds a point there; a drag of it is one step.
    const juce::Point<float> at ((float) e.timeToX (4.0), (float) flatY);
    MouseDriver mouse (e, &services);
    mouse.move (at);
    // A double-click reaches the editor as a click with count 1 followed by one with count 2.
    mouse.click (at, {}, 1);
    mouse.click (at, {}, 2);
    ASSERT_EQ (curve.getNumPoints(), 1);
    const auto valueBefore = curve.getPointValue (0);
    EXPECT_EQ (curve.getPointCurve (0), 0.0f);
    // Adding the point was a step too. Without this, canUndo() at the end would still be true and
    // couldn't show that the drag made a single step.
    edit->getUndoManager().clearUndoHistory();

    mouse.move (at);
    // Goes 80 px right and 30 px up; y grows downwards, so the value must rise. The eight moves
    // have to end up in one undo step.
    mouse.dragFromTo (at, at.translated (80.0f, -30.0f), 8);
    EXPECT_GT (curve.getPointTime (0), 4.5);
    EXPECT_GT (curve.getPointValue (0), valueBefore);

    ASSERT_TRUE (edit->getUndoManager().undo());
    // The time came from a mouse position, so it is only close to 4.0. The value is compared
    // exactly with the one read before the drag.
    EXPECT_NEAR (curve.getPointTime (0), 4.0, 0.02);
    EXPECT_EQ (curve.getPointValue (0), valueBefore);
    EXPECT_FALSE (edit->getUndoManager().canUndo());
}

TEST_F (AutomationCurveEditorTest, WithoutAParameterNothingPaintsAndClicksPassThrough)
{
    auto& e = openLane();
    const auto y = juce::roundToInt (e.valueToY (volume->getCurve().getValueAt (0.0)));
    // These two checks are the control: with a parameter the same spot takes the mouse and is
    // painted, so the opposite results below come from clearing it.
    EXPECT_TRUE (e.hitTest (300, y));
    EXPECT_FALSE (fervaline_test::PixelProbe::ofComponent (e).isUntouchedAt (300, y));

    audio->setCurrentAutomationParameter (nullptr);
    update();
    EXPECT_EQ (e.getParameter(), nullptr);
    EXPECT_FALSE (e.hasCurve());
    EXPECT_FALSE (e.hitTest (300, y));

    // A fresh probe is taken because the earlier one shows the editor while it still had its
    // curve.
    auto probe = fervaline_test::PixelProbe::ofComponent (e);

    for (int x : { 10, 300, 500 })
        EXPECT_TRUE (probe.isUntouchedAt (x, y));
}

TEST (AutomationCurveEditorNames, WaveNamesRunInTheLFOsOrder)
{
    const auto names = AutomationCurveEditor::getLFOShapeNames();
    ASSERT_EQ (names.size(), 9);
    EXPECT_EQ (names[0], "Sine");
    // The position matters as well as the name, since the menu finds an LFO's name by its wave
    // number: wave 4 is shown as "Square".
    EXPECT_EQ (names[4], "Square");
    EXPECT_EQ (names[8], "8 Steps Down");
}

//==============================================================================
namespace
{
    juce::StringArray topLevelTexts (const juce::PopupMenu& m)
    {
        juce::StringArray texts;

        // The iterator is left non-recursive, so a sub-menu counts as one entry. Separators are
        // kept as "---" so that a comparison also checks where they stand.
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
            texts.add (it.getItem().isSeparator ? "---" : it.getItem().text);

        return texts;
    }

    // Returns null both when no entry has this text and when the entry has no sub-menu. The result
    // belongs to the menu, so the caller must keep the menu alive while using it.
    const juce::PopupMenu* findSubMenu (const juce::PopupMenu& m, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
            if (it.getItem().text == text)
                return it.getItem().subMenu.get();

        return nullptr;
    }
}

TEST_F (AutomationCurveEditorTest, TheAutomationMenuOffersItsSectionsByWhatItIsGiven)
{
    openLane();
    const juce::String hide ("Hide automation curves on this track"), selectOwner ("Select the plugin that contains this parameter"),
                       forTrack ("Automatable parameters for this track"), hint ("Tip: remember that this 'A' button can also be dragged-and-dropped onto plugins and parameters...");

    // "manager" and "owner" decide whether those arguments are passed or null. Without a manager
    // the entry that selects the plug-in is left out; without an owner the section for the track's
    // own parameters is.
    struct Case { const char* name; bool manager, owner, hint; juce::StringArray expected; };
    const Case cases[] = {
        { "everything",       true,  true,  true,  { hide, selectOwner, "---", forTrack, "---", "Master parameters", "---",
                                                     "Active parameter curves in Edit", "Active parameter curves for this track", "---", hint } },
        { "no manager",       false, true,  false, { hide, "---", forTrack, "---", "Master parameters", "---",
                                                     "Active parameter curves in Edit", "Active parameter curves for this track", "---" } },
        { "no owner track",   true,  false, false, { hide, selectOwner, "---", "Master parameters", "---",
                                                     "Active parameter curves in Edit", "Active parameter curves for this track", "---" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto m = AutomationCurveEditor::createAutomationMenu (*audio, c.manager ? selection.get() : nullptr,
                                                              c.owner ? audio : nullptr, c.hint);
        auto texts = topLevelTexts (m);
        // Joined into one string, the check covers the order too, and a failure prints both menus
        // in full.
        EXPECT_EQ (texts.joinIntoString ("|"), c.expected.joinIntoString ("|"));
    }
}

TEST_F (AutomationCurveEditorTest, TheTracksSectionNamesLFOsByWaveAndMarksModulatedParameters)
{
    openLane();
    auto* lfo = audio->addNewLFO (0, nullptr);
    ASSERT_NE (lfo, nullptr);
    // A menu result is a parameter's place in this list plus one, because 0 means dismissed. The
    // parameter at index 0 is therefore result 1.
    const auto all = edit->getAllAutomatableParameters (true);

    struct Case { float wave; const char* expected; };
    // There are nine names, so 4 is in range, 9 is one past the last index, and NaN is no index at
    // all. The last two must give an empty name.
    for (auto c : { Case { 4.0f, "LFO (Square)" }, Case { 9.0f, "LFO ()" }, Case { std::numeric_limits<float>::quiet_NaN(), "LFO ()" } })
    {
        SCOPED_TRACE (c.expected);
        // The null undo manager keeps this change out of the undo history.
        lfo->state.setProperty (IDs::wave, c.wave, nullptr);
        auto m = AutomationCurveEditor::createAutomationMenu (*audio, selection.get(), audio, false);
        auto* section = findSubMenu (m, "Automatable parameters for this track");
        ASSERT_NE (section, nullptr);
        EXPECT_NE (findSubMenu (*section, c.expected), nullptr);
    }

    // A modulated parameter is listed as active for the track with " (LFO)"; choosing it refuses.
    auto* pan = audio->getVolumeAndPanFilter()->getPanParameter();
    pan->setLFOSource (lfo);
    auto m = AutomationCurveEditor::createAutomationMenu (*audio, selection.get(), audio, false);
    auto* active = findSubMenu (m, "Active parameter curves for this track");
    ASSERT_NE (active, nullptr);
    EXPECT_TRUE (topLevelTexts (*active).contains (pan->getFullPathName() + " (LFO)")) << topLevelTexts (*active).joinIntoString ("|");

    AutomationCurveEditor::applyAutomationMenuResult (*audio, selection.get(), all.indexOf (pan) + 1);
    const auto shown = services.getShownItems();
    // Stops the test before back() is called on an empty list.
    ASSERT_FALSE (shown.empty());
    EXPECT_EQ (shown.back().kind, "warning");
    EXPECT_EQ (shown.back().text, "This parameter can not be controlled by an automation curve, it is already being controlled by an LFO");
    EXPECT_EQ (audio->getCurrentAutomationParameter(), volume);

    // The control: an unmodulated parameter is taken and selected.
    auto* lfoRate = lfo->frequencyParam;
    // The LFO's own frequency is an automatable parameter in the same list, and nothing modulates
    // it, so it is accepted.
    AutomationCurveEditor::applyAutomationMenuResult (*audio, selection.get(), all.indexOf (lfoRate) + 1);
    EXPECT_EQ (audio->getCurrentAutomationParameter(), lfoRate);
    EXPECT_TRUE (selection->isSelected (lfoRate));
}

TEST_F (AutomationCurveEditorTest, HideClearsTheParameterAndUnknownResultsChangeNothing)
{
    auto& e = openLane();

    // In turn: a dismissed menu, the hint entry, one past the last parameter, and a negative
    // number.
    for (int result : { 0, (int) AutomationCurveEditor::dragHintID, edit->getAllAutomatableParameters (true).size() + 1, -3 })
    {
        SCOPED_TRACE (result);
        AutomationCurveEditor::applyAutomationMenuResult (*audio, selection.get(), result);
        EXPECT_EQ (audio->getCurrentAutomationParameter(), volume);
    }

    // Select the owner: the volume plug-in alone.
    AutomationCurveEditor::applyAutomationMenuResult (*audio, selection.get(), AutomationCurveEditor::selectOwnerID);
    EXPECT_TRUE (selection->isSelected (audio->getVolumeAndPanFilter()));
    EXPECT_EQ (selection->getNumObjectsSelected(), 1);

    // Through the modal path as the "A" button uses it.
    services.addAnswer (AutomationCurveEditor::hideCurvesID);
    AutomationCurveEditor::showAutomationMenu (*audio, selection.get(), audio, false);
    EXPECT_EQ (audio->getCurrentAutomationParameter(), nullptr);
    update();
    EXPECT_EQ (e.getParameter(), nullptr);
    // Hiding the curve can be undone. openLane() cleared the history after setting the parameter,
    // so this step brings the parameter back and doesn't remove it.
    edit->getUndoManager().undo();
    EXPECT_EQ (audio->getCurrentAutomationParameter(), volume);
}
