#include "EditWindowTestFixture.h"
#include "../support/MouseDriver.h"
#include "../support/ComponentTestHelpers.h"
#include "ui/edit/FrozenTrackCover.h"
#include "ui/edit/MidiPopoutKeyboard.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>

using namespace fervaline_engine;
using fervaline_test::EditWindowTest;

namespace
{
    Track* trackNamed (const Edit& e, const juce::String& name)
    {
        for (auto* t : collectAllTracks (e))
            if (t->getName() == name)
                return t;

        return nullptr;
    }
}

//==============================================================================
TEST (TrackComponentLayout, InputBlocksFillRowsFromTheRight)
{
    using R = juce::Rectangle<int>;
    struct Case { const char* name; R area; int n; std::vector<R> expected; };

    const Case cases[] = {
        { "three in 50 px: two rows of 25", { 0, 0, 80, 50 }, 3, { R (40, 0, 40, 25), R (0, 0, 40, 25), R (40, 25, 40, 25) } },
        { "rows never above 30 px",         { 0, 0, 60, 200 }, 2, { R (0, 0, 60, 30), R (0, 30, 60, 30) } },
        { "a short area has one row",       { 10, 5, 90, 15 }, 3, { R (70, 5, 30, 15), R (40, 5, 30, 15), R (10, 5, 30, 15) } },
        { "none",                           { 0, 0, 80, 50 }, 0, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto blocks = TrackComponent::layoutInputComponents (c.area, c.n);
        EXPECT_EQ (std::vector<R> (blocks.begin(), blocks.end()), c.expected);
    }
}

TEST_F (EditWindowTest, TheNoteViewMapsYToNotesAndStaysFiniteOnLowRows)
{
    open (threeTracks());
    auto* a = dynamic_cast<AudioTrack*> (trackNamed (*edit, "a1"));
    auto* row = stack().findTrackComponentFor (a);
    ASSERT_NE (row, nullptr);
    a->setMidiVerticalPos (1.0, 0.0);
    row->setSize (row->getWidth(), 150);   // 128 pixels of notes from y 18

    EXPECT_EQ (row->getNoteNumberForY (18), 127);
    EXPECT_EQ (row->getYForNoteNumber (128), 18);
    EXPECT_EQ (row->getNoteHeight(), 1);
    EXPECT_EQ (row->getNoteNumberForY (18 + 127), 0);
    EXPECT_EQ (row->getYForNoteNumber (0), 18 + 128);

    // Half the range shown from the middle: notes are two pixels high.
    a->setMidiVerticalPos (0.5, 0.25);
    EXPECT_EQ (row->getNoteHeight(), 2);
    EXPECT_EQ (row->getNoteNumberForY (18), 127 - 32);
    EXPECT_EQ (row->getVerticalOffset(), 64);

    // 22 pixels and lower leave no note area: the mapping stays finite instead of dividing by zero.
    for (int h : { 22, 10, 0 })
    {
        SCOPED_TRACE (h);
        row->setSize (row->getWidth(), h);
        EXPECT_GE (row->getNoteNumberForY (18), -1000000);
        EXPECT_LE (row->getNoteNumberForY (18), 1000000);
        row->setVerticalOffset (5);
        EXPECT_TRUE (std::isfinite (a->getMidiVisibleOffset()));
    }

    // Other kinds answer 0.
    auto* tempoRow = stack().findTrackComponentFor (edit->getTempoTrack());

    if (tempoRow != nullptr)
        EXPECT_EQ (tempoRow->getNoteNumberForY (18), 0);
}

TEST_F (EditWindowTest, ShiftClicksSelectTheRangeFromTheLastPlainClickAcrossSubTracks)
{
    open ("<EDIT>" + track ("a") + folder ("f", track ("b") + track ("c")) + track ("d") + "</EDIT>");
    auto rowOf = [this] (const char* name) { return stack().findTrackComponentFor (trackNamed (*edit, name)); };
    auto selectedNames = [this]
    {
        juce::StringArray names;

        for (auto* t : selection->getSelectedObjectsOf<Track>())
            names.add (t->getName());

        names.sort (false);
        return names;
    };

    fervaline_test::MouseDriver (*rowOf ("a"), &services).click ({ 10.0f, 10.0f });
    EXPECT_EQ (selectedNames(), juce::StringArray ({ "a" }));

    fervaline_test::MouseDriver (*rowOf ("c"), &services).click ({ 10.0f, 10.0f }, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (selectedNames(), juce::StringArray ({ "a", "b", "c", "f" }));

    // The anchor stays where the plain click was: Shift-clicking back above it works too.
    fervaline_test::MouseDriver (*rowOf ("d"), &services).click ({ 10.0f, 10.0f });
    fervaline_test::MouseDriver (*rowOf ("b"), &services).click ({ 10.0f, 10.0f }, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (selectedNames(), juce::StringArray ({ "b", "c", "d" }));

    // Ctrl toggles one track without touching the others.
    fervaline_test::MouseDriver (*rowOf ("c"), &services).click ({ 10.0f, 10.0f }, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (selectedNames(), juce::StringArray ({ "b", "d" }));
}

TEST_F (EditWindowTest, TrackDragsLeaveOutPinnedAutomationAndNestedTracks)
{
    open ("<EDIT>" + track ("a") + folder ("f", track ("b")) + track ("d") + "</EDIT>");
    auto* row = stack().findTrackComponentFor (trackNamed (*edit, "a"));

    struct Case { const char* name; juce::StringArray selected; juce::StringArray dragged; };

    const Case cases[] = {
        { "one track",                       { "a" },      { "a" } },
        { "a folder and its child",          { "f", "b" }, { "f" } },
        { "tracks side by side",             { "a", "d" }, { "a", "d" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        selection->deselectAll();

        for (auto& n : c.selected)
            selection->addToSelection (trackNamed (*edit, n));

        juce::StringArray names;

        for (auto* t : row->getTracksToDrag())
            names.add (t->getName());

        EXPECT_EQ (names, c.dragged);
    }

    // With the tempo track in the selection nothing is dragged.
    selection->selectOnly (trackNamed (*edit, "a"));
    selection->addToSelection (edit->getTempoTrack());
    EXPECT_TRUE (row->getTracksToDrag().isEmpty());
}

TEST_F (EditWindowTest, ThePopOutKeyboardSitsLeftOfTheLaneAndOnlyOneIsOpen)
{
    open (threeTracks());
    auto* r1 = stack().findTrackComponentFor (trackNamed (*edit, "a1"));
    auto* r2 = stack().findTrackComponentFor (trackNamed (*edit, "a2"));

    r1->showMidiPopups();
    auto* k1 = r1->getMidiPopup();
    ASSERT_NE (k1, nullptr);
    EXPECT_EQ (k1->getWidth(), MidiPopoutKeyboard::width);
    EXPECT_EQ (k1->getHeight(), r1->getHeight());
    EXPECT_EQ (k1->getRight(), window->getLocalPoint (&r1->getLane(), juce::Point<int>()).x);
    EXPECT_EQ (k1->getY(), window->getLocalPoint (r1, juce::Point<int>()).y);

    r2->showMidiPopups();
    EXPECT_EQ (r1->getMidiPopup(), nullptr);
    EXPECT_NE (r2->getMidiPopup(), nullptr);

    r2->closeMidiPopup();
    EXPECT_EQ (r2->getMidiPopup(), nullptr);
}

TEST_F (EditWindowTest, TheRenameEditorRenamesTheTrack)
{
    open (threeTracks());
    auto* a = trackNamed (*edit, "a1");
    auto* row = stack().findTrackComponentFor (a);
    row->showRenameEditor();

    auto* modal = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (modal, nullptr);
    auto* editor = dynamic_cast<juce::TextEditor*> (modal);
    ASSERT_NE (editor, nullptr);
    EXPECT_LE (editor->getRight(), stack().getHeaderWidth());

    editor->setText ("Bass");
    fervaline_test::pressKey (*editor, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_EQ (a->getName(), "Bass");
}

TEST_F (EditWindowTest, RowsBelowThirteenPixelsShowNoPluginArea)
{
    open (threeTracks());
    auto* a = trackNamed (*edit, "a1");

    struct Case { double height; bool plugins; };

    for (auto c : { Case { 13.0, false }, Case { 15.0, true }, Case { 50.0, true } })
    {
        SCOPED_TRACE (c.height);
        a->setHeight (c.height);
        update();
        auto* row = stack().findTrackComponentFor (a);
        EXPECT_EQ (row->getHeight(), (int) c.height - 2);
        EXPECT_EQ (row->isShowingPlugins(), c.plugins);
    }
}

// A row follows its track: freezing it shows the cover over its lane once the track's change
// notice comes in (nothing else lays the row out again), thawing it hides the cover.
TEST_F (EditWindowTest, ARowFollowsItsTrackFreezingAndThawing)
{
    SelectableUpdateTimer::getInstance();   // the program's start makes the change notices' timer
    open (threeTracks());
    auto* a = dynamic_cast<AudioTrack*> (trackNamed (*edit, "a1"));
    ASSERT_NE (a, nullptr);
    auto& cover = stack().findTrackComponentFor (a)->getFrozenTrackCover();
    ASSERT_FALSE (cover.isVisible());

    a->setFrozen (true, Track::individualFreeze);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return cover.isVisible(); }, 5000));

    a->setFrozen (false, Track::individualFreeze);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! cover.isVisible(); }, 5000));
}
