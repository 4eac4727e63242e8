/*
 * Drives the small buttons in a track's lane that choose an automation parameter, add an
 * automation track or delete one, against an Edit opened in the fixture's window. SetUp opens the
 * Edit and keeps plain pointers into it. The tests then act through mouse events, a drop or the
 * methods that apply a menu result. They read the outcome back from the Edit's track order, the
 * track's current parameter, the selection, and the menus and warnings that the fixture's services
 * recorded. Answers to a menu are queued in those services before the step that opens it.
 */
#include "EditWindowTestFixture.h"
#include "../support/MouseDriver.h"
#include "ui/ColourVariables.h"
#include "ui/edit/AutomationCurveEditor.h"
#include "ui/edit/DragHintComponent.h"
#include "ui/edit/LFOConnectorComponent.h"
#include "ui/plugins/FilterComponent.h"

#include <fervaline_engine/model/automation/fervaline_AutomationCurve.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/edit/fervaline_LFO.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_AutomationTrack.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;
using fervaline_test::MouseDriver;

//==============================================================================
/** Track "a" (volume plug-in) with automation track "x" under it, and track "b". */
class AutomationButtonsTest  : public fervaline_test::EditWindowTest
{
protected:
    void SetUp() override
    {
        EditWindowTest::SetUp();
        open ("<EDIT>" + track ("a", "<FILTER type=\"volume\"/><AUTOMATIONTRACK name=\"x\" mediaId=\"1234/x\" height=\"60\"/>",
                                "height=\"60\"")
                + track ("b", "<FILTER type=\"volume\"/>", "height=\"60\"") + "</EDIT>");

        // Track "x" is nested under "a", so the search goes through the flattened list of tracks.
        // "x" is found by its type, being the one automation track in the markup.
        for (auto* t : collectAllTracks (*edit))
        {
            if (t->getName() == "a")  a = dynamic_cast<AudioTrack*> (t);
            if (t->getName() == "b")  b = dynamic_cast<AudioTrack*> (t);
            if (auto* at = dynamic_cast<AutomationTrack*> (t))  x = at;
        }

        // A fatal failure in SetUp makes GoogleTest skip the test body, and it also returns before
        // "a" is dereferenced below.
        ASSERT_NE (a, nullptr);
        ASSERT_NE (b, nullptr);
        ASSERT_NE (x, nullptr);
        volume = a->getVolumeAndPanFilter()->getVolumeParameter();
        pan = a->getVolumeAndPanFilter()->getPanParameter();
    }

    // Finds the row anew on each call, so it also serves after update() has brought in new tracks.
    // The checks are EXPECTs because an ASSERT returns without a value and can't be used in a
    // function that returns a reference.
    AutomationCurveEditor& editorOf (Track* t)
    {
        auto* row = stack().findTrackComponentFor (t);
        EXPECT_NE (row, nullptr);
        auto* e = dynamic_cast<AutomationCurveEditor*> (row->getLane().getCurveEditor());
        EXPECT_NE (e, nullptr);
        return *e;
    }

    // The audio and automation tracks in the Edit's order: named ones by their name, new
    // automation tracks by their parameter.
    juce::String trackOrder()
    {
        juce::StringArray names;

        for (auto* t : collectAllTracks (*edit))
        {
            if (dynamic_cast<AudioTrack*> (t) == nullptr && dynamic_cast<AutomationTrack*> (t) == nullptr)
                continue;

            auto* p = t->getCurrentAutomationParameter();
            // The stored property is read instead of getName() because it is empty for a track
            // that was never named. Such a track gives "auto:" plus its parameter's name, or just
            // "auto:" when it shows no parameter.
            const auto stored = t->state[IDs::name].toString();
            names.add (stored.isNotEmpty() ? stored : "auto:" + (p != nullptr ? p->getParameterName() : juce::String()));
        }

        return names.joinIntoString ("|");
    }

    // Counts the recorded items of one kind. An empty text matches every item of that kind;
    // otherwise the item has to contain it.
    int countShown (const juce::String& kind, const juce::String& text = {})
    {
        int n = 0;

        for (auto& item : services.getShownItems())
            n += item.kind == kind && (text.isEmpty() || item.text.contains (text));

        return n;
    }

    // These point into the fixture's Edit and own nothing. SetUp fills them before each test body
    // runs.
    AudioTrack* a = nullptr;
    AudioTrack* b = nullptr;
    AutomationTrack* x = nullptr;
    AutomatableParameter* volume = nullptr;
    AutomatableParameter* pan = nullptr;
};

//==============================================================================
TEST_F (AutomationButtonsTest, TheButtonsSitInTheCornerAndTheyAloneTakeClicksWithoutACurve)
{
    auto& onAudio = editorOf (a);
    auto& onAutomation = editorOf (x);
    const int w = onAutomation.getWidth();
    ASSERT_GT (w, 100);

    ASSERT_NE (onAudio.getAutomationButton(), nullptr);
    ASSERT_NE (onAudio.getAutomationTrackButton(), nullptr);
    EXPECT_EQ (onAudio.getRemoveButton(), nullptr);
    // The label ends where the leftmost button begins. One 12 px button and a 1 px margin take 13
    // px; the remove button and its 2 px gap take 14 more, which gives the 27 checked below.
    EXPECT_EQ (onAudio.getLabelRightEdge(), onAudio.getWidth() - 13);

    // Buttons sit on a 14 px grid, 12 px each plus a 2 px gap: the second one down is at y 2 + 14
    // = 16, the one to the left at x w - 13 - 14 = w - 27.
    EXPECT_EQ (onAutomation.getAutomationButton()->getBounds(), juce::Rectangle<int> (w - 13, 2, 12, 12));
    EXPECT_EQ (onAutomation.getAutomationTrackButton()->getBounds(), juce::Rectangle<int> (w - 13, 16, 12, 12));
    ASSERT_NE (onAutomation.getRemoveButton(), nullptr);
    EXPECT_EQ (onAutomation.getRemoveButton()->getBounds(), juce::Rectangle<int> (w - 27, 2, 12, 12));
    EXPECT_EQ (onAutomation.getLabelRightEdge(), w - 27);

    // No parameter shown: the buttons take the mouse, the rest of the lane lets it through.
    ASSERT_EQ (onAudio.getParameter(), nullptr);
    // Seven pixels from the right is inside the button column, which spans w - 13 to w - 1. There
    // y 8 falls in the upper button (2 to 14), 22 in the lower (16 to 28), and 40 below both.
    EXPECT_TRUE (onAudio.hitTest (onAudio.getWidth() - 7, 8));
    EXPECT_TRUE (onAudio.hitTest (onAudio.getWidth() - 7, 22));
    EXPECT_FALSE (onAudio.hitTest (onAudio.getWidth() - 7, 40));
    EXPECT_FALSE (onAudio.hitTest (20, 8));
}

TEST_F (AutomationButtonsTest, FourPixelsOfDragAreAClickFiveStartADragAndOpenNoMenu)
{
    auto& button = *editorOf (a).getAutomationButton();
    const auto mid = button.getLocalBounds().getCentre().toFloat();

    struct Case { float dx; bool drags; };

    for (auto c : { Case { 4.0f, false }, Case { 5.0f, true } })
    {
        SCOPED_TRACE (c.dx);
        // Items recorded in the previous round would otherwise be counted again in this one.
        services.clearShownItems();
        MouseDriver mouse (button, &services);
        mouse.down (mid);
        mouse.drag (mid.translated (c.dx, 0.0f));
        // Asked while the button is still held, since this is the state that decides what the
        // release does.
        EXPECT_EQ (button.hasStartedDrag(), c.drags);
        // A 4-pixel drag is released back over the button, as a click would be.
        mouse.up (c.drags ? mid.translated (c.dx, 0.0f) : mid);
        // A release after a drag must not open the menu as well, or each drop would be followed by
        // a menu.
        EXPECT_EQ (countShown ("menu"), c.drags ? 0 : 1);
    }

    // "-" never drags: its click deletes the track instead.
    auto& remove = *editorOf (x).getRemoveButton();
    MouseDriver mouse (remove, &services);
    mouse.down ({ 6.0f, 6.0f });
    // Six pixels sideways, which is beyond the five that start a drag on the "A" button above.
    mouse.drag ({ 12.0f, 6.0f });
    EXPECT_FALSE (remove.hasStartedDrag());
}

TEST_F (AutomationButtonsTest, TheHintShowsUntilAButtonIsFirstDroppedOnATarget)
{
    auto& button = *editorOf (a).getAutomationButton();
    // The flag is asked of the class and not of one button, so a single drop counts for all of
    // them. The test needs it to be unset at this point.
    ASSERT_FALSE (AutomationButtonBase::hasEverBeenDraggedOntoTarget());

    // Counts the entries that have both the hint's ID and the hint's own component, so a plain
    // text item with that ID would not do.
    auto hintItems = [this] (bool showHint)
    {
        int n = 0;
        const auto menu = AutomationCurveEditor::createAutomationMenu (*a, selection.get(), a, showHint);

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            n += it.getItem().itemID == AutomationCurveEditor::dragHintID
                  && dynamic_cast<DragHintComponent*> (it.getItem().customComponent.get()) != nullptr;

        return n;
    };

    EXPECT_EQ (hintItems (true), 1);
    EXPECT_EQ (hintItems (false), 0);

    // A drop on the plug-in block of track "a", whose menu the user then dismisses.
    auto* filter = a->getVolumeAndPanFilter();
    auto block = createFilterComponent (*filter, *selection);
    block->setTrack (a);
    // The source component is the button itself. Together with the shared description text it is
    // what a target has to go by when it decides whether to accept the drag.
    juce::DragAndDropTarget::SourceDetails d (AutomationDragDropTarget::dragDescription, &button, {});
    ASSERT_TRUE (block->isInterestedInDragSource (d));
    // The answer must be queued before the drop, because the drop opens the menu. Zero is what a
    // dismissed menu returns.
    services.addAnswer (0);
    block->itemDropped (d);
    // The drop counts even though nothing was chosen: the flag is set while the track still shows
    // no parameter.
    EXPECT_TRUE (AutomationButtonBase::hasEverBeenDraggedOntoTarget());
    EXPECT_EQ (a->getCurrentAutomationParameter(), nullptr);

    // An LFO connector takes the blocks' drags, which carry the same text, but not a button's.
    LFOConnectorComponent connector (*edit, a, 0);
    // Both calls pass the same description and differ in the source component, so the connector
    // must look at the source to turn the button away.
    EXPECT_FALSE (connector.isInterestedInDragSource (d));
    EXPECT_TRUE (connector.isInterestedInDragSource ({ AutomationDragDropTarget::dragDescription, nullptr, {} }));
}

TEST_F (AutomationButtonsTest, ADroppedParameterIsShownOrGetsItsTrackUnlessAnLFOHasIt)
{
    auto& aButton = *editorOf (a).getAutomationButton();
    auto& plus = *editorOf (a).getAutomationTrackButton();

    auto* lfo = a->addNewLFO (0, nullptr);
    pan->setLFOSource (lfo);
    const auto before = trackOrder();

    // The two buttons have different types, so each is cast to the interface they share to fit in
    // one list. Each refuses once, which makes the two warnings expected below.
    for (auto* source : { (ParameterisableDragDropSource*) &aButton, (ParameterisableDragDropSource*) &plus })
        source->setParameter (*pan);

    EXPECT_EQ (countShown ("warning", "it is already being controlled by an LFO"), 2);
    EXPECT_EQ (a->getCurrentAutomationParameter(), nullptr);
    EXPECT_EQ (trackOrder(), before);

    // A parameter of another Edit (dropped from its window) is not taken.
    auto other = openEdit ("<EDIT>" + track ("o", "<FILTER type=\"volume\"/>") + "</EDIT>", projectNumber);
    // This parameter lives in the other Edit, so "other" has to stay in scope while it is used.
    auto* foreign = collectAllTracks (*other).getLast()->getVolumeAndPanFilter()->getVolumeParameter();
    aButton.setParameter (*foreign);
    plus.setParameter (*foreign);
    EXPECT_EQ (a->getCurrentAutomationParameter(), nullptr);
    EXPECT_EQ (trackOrder(), before);

    // The control: a free parameter.
    aButton.setParameter (*volume);
    // Taking a parameter does two things: the track shows it, and it becomes selected.
    EXPECT_EQ (a->getCurrentAutomationParameter(), volume);
    EXPECT_TRUE (selection->isSelected (volume));

    plus.setParameter (*volume);
    // The new track comes directly after "a" and therefore before "x". It has no stored name, so
    // it is listed by its parameter.
    EXPECT_EQ (trackOrder(), "a|auto:" + volume->getParameterName() + "|x|b");
}

TEST_F (AutomationButtonsTest, ThePlusButtonsMenuAddsTracksDirectlyAfterItsTrack)
{
    auto& plus = *editorOf (a).getAutomationTrackButton();
    EXPECT_EQ (plus.getAudioTrackConcerned(), a);
    // The button on an automation track's lane reports the audio track above it, not the
    // automation track itself.
    EXPECT_EQ (editorOf (x).getAutomationTrackButton()->getAudioTrackConcerned(), a);

    // No active parameter: "add all" adds nothing, and the sub-menu is there but disabled.
    auto menu = plus.createAddMenu (a);
    // Building the menu and applying a result are separate calls, so a choice can be tested
    // without showing a menu.
    plus.applyAddMenuResult (AutomationTrackButton::addAllActiveID);
    EXPECT_EQ (trackOrder(), "a|x|b");

    // Three active parameters, in the Edit's order: a volume curve, a modulated pan, an LFO's
    // own frequency with a curve. b's active parameter stays out.
    auto* lfo = a->addNewLFO (0, nullptr);
    volume->getCurve().addPoint (1.0, 0.5f, 0.0f);
    pan->setLFOSource (lfo);
    lfo->frequencyParam->getCurve().addPoint (1.0, 3.0f, 0.0f);
    b->getVolumeAndPanFilter()->getVolumeParameter()->getCurve().addPoint (1.0, 0.5f, 0.0f);

    // Collected from the Edit's own list, so the expected order doesn't depend on the order in
    // which the curves were made above.
    juce::StringArray expected;
    for (auto* p : edit->getAllAutomatableParameters (true))
        if (p == volume || p == pan || p == lfo->frequencyParam)
            expected.add (p->getParameterName());

    ASSERT_EQ (expected.size(), 3);
    // The menu is built again because the earlier one was made while no parameter was active.
    menu = plus.createAddMenu (a);
    // The second argument makes the iterator go into sub-menus too, where the parameters are
    // listed.
    juce::PopupMenu::MenuItemIterator it (menu, true);
    juce::StringArray offered;

    // IDs from 1 to just below addEmptyID stand for parameters. The limits leave out the menu's
    // commands and entries without an ID.
    while (it.next())
        if (it.getItem().itemID > 0 && it.getItem().itemID < AutomationTrackButton::addEmptyID)
            offered.add (it.getItem().text);

    ASSERT_EQ (offered.size(), 3);
    EXPECT_TRUE (offered.joinIntoString ("|").contains (pan->getFullPathName() + " (LFO)"));

    plus.applyAddMenuResult (AutomationTrackButton::addAllActiveID);
    juce::String order ("a");
    for (auto& name : expected)
        order << "|auto:" << name;
    order << "|x|b";
    EXPECT_EQ (trackOrder(), order);

    // A result past the Edit's list, or 0, adds nothing.
    for (int result : { 0, edit->getAllAutomatableParameters (true).size() + 1, -4 })
        plus.applyAddMenuResult (result);

    EXPECT_EQ (trackOrder(), order);
}

TEST_F (AutomationButtonsTest, ShiftOnPlusAddsAnEmptyTrackAtOnceAndMinusDeletesItsTrack)
{
    auto& plus = *editorOf (a).getAutomationTrackButton();
    // The point (6, 6) is the middle of a 12 px button.
    MouseDriver (plus, &services).click ({ 6.0f, 6.0f }, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (countShown ("menu"), 0);
    // The new track has neither a stored name nor a parameter, so it appears as a bare "auto:".
    EXPECT_EQ (trackOrder(), "a|auto:|x|b");
    // Tall enough for its lane's buttons (a new track without a height was drawn 13 px high).
    auto* empty = dynamic_cast<AutomationTrack*> (x->getSiblingTrack (-1, false));
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (empty->getHeight(), 50.0);

    // "+" of an automation track puts the new track after that one, under the same audio track.
    editorOf (x).getAutomationTrackButton()->insertAutomationTrack (volume);
    EXPECT_EQ (trackOrder(), "a|auto:|x|auto:" + volume->getParameterName() + "|b");
    auto* added = dynamic_cast<AutomationTrack*> (x->getSiblingTrack (1, false));
    ASSERT_NE (added, nullptr);
    EXPECT_EQ (added->getParentTrack(), a);

    // The tracks changed since the window was last updated, so the lanes are refreshed before a
    // button is fetched and clicked.
    update();
    auto* remove = editorOf (x).getRemoveButton();
    ASSERT_NE (remove, nullptr);
    MouseDriver (*remove, &services).click ({ 6.0f, 6.0f });
    // Only "x" is gone; the tracks added on either side of it stay.
    EXPECT_EQ (trackOrder(), "a|auto:|auto:" + volume->getParameterName() + "|b");
}

//==============================================================================
TEST_F (AutomationButtonsTest, EachButtonDrawsItsLetterAndADragCarriesASmallPicture)
{
    // The automation track's lane is used because it has the remove button, which an audio track's
    // lane lacks.
    auto& editor = editorOf (x);

    for (auto* button : { (AutomationButtonBase*) editor.getAutomationButton(), (AutomationButtonBase*) editor.getAutomationTrackButton(),
                          (AutomationButtonBase*) editor.getRemoveButton() })
    {
        SCOPED_TRACE (button->getName());
        ASSERT_EQ (button->getWidth(), 12);
        juce::Image image (juce::Image::ARGB, 12, 12, true);
        {
            // The inner block ends the Graphics object before the pixels are read, so that the
            // drawing is complete.
            juce::Graphics g (image);
            button->paintEntireComponent (g, false);
        }

        // The background's colour at the edge, the letter's in the middle.
        EXPECT_EQ (image.getPixelAt (0, 6).getARGB(), automationButtonBackground.getARGB());
        // Counts the pixels of the inner 8 by 8 square that are clearly brighter than the
        // background. Requiring more than two, not an exact number, leaves room for differences in
        // font rendering.
        int lit = 0;

        for (int y = 2; y < 10; ++y)
            for (int px = 2; px < 10; ++px)
                lit += image.getPixelAt (px, y).getPerceivedBrightness() > automationButtonBackground.getPerceivedBrightness() + 0.3f;

        EXPECT_GT (lit, 2);
    }

    const auto dragImage = editor.getAutomationButton()->createDragImage();
    EXPECT_EQ (dragImage.getWidth(), 20);
    EXPECT_EQ (dragImage.getHeight(), 20);
    EXPECT_EQ (dragImage.getPixelAt (0, 0).getARGB(), containerBackground.getARGB());
    // Here any colour other than the background counts, in the inner 16 by 16 square, so faint
    // edges of the letter are included.
    int letterPixels = 0;

    for (int y = 2; y < 18; ++y)
        for (int px = 2; px < 18; ++px)
            letterPixels += dragImage.getPixelAt (px, y).getARGB() != containerBackground.getARGB();

    EXPECT_GT (letterPixels, 10);
}
