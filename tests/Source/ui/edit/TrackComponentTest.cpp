#include "EditWindowTestFixture.h"
#include "../support/MouseDriver.h"
#include "../support/ComponentTestHelpers.h"
#include "ui/DarkLookAndFeel.h"
#include "ui/LightLookAndFeel.h"
#include "ui/edit/FrozenTrackCover.h"
#include "ui/edit/RowBackdrop.h"
#include "ui/midi/MidiPopoutKeyboard.h"
#include "ui/edit/PlusButton.h"
#include "ui/edit/TrackImage.h"
#include "ui/edit/TrackSelectLearnable.h"
#include "ui/edit/sidebar/TrackWarningComponent.h"

#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/automation/fervaline_MidiLearn.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_TrackOutput.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h>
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

    const juce::String midiClip ("<CLIP type=\"midi\" name=\"m\" start=\"1\" length=\"2\" mediaId=\"1234/mc\"/>");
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

    // The Edit-wide freeze: a track's own freeze of this clipless track finds nothing to render.
    a->setFrozen (true, Track::groupFreeze);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return cover.isVisible(); }, 5000));

    a->setFrozen (false, Track::groupFreeze);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! cover.isVisible(); }, 5000));
}

//==============================================================================
// An audio track with a warning (MIDI clips that nothing plays) shows the sign on its lane,
// placed by the row's height; a track without one shows none, and the sign goes once the
// warning does.
TEST_F (EditWindowTest, AWarningSignSitsOnTheLaneOfATrackWithAWarning)
{
    open ("<EDIT>" + track ("m", midiClip, "height=\"52\"") + track ("w", {}, "height=\"52\"") + "</EDIT>");
    auto* m = dynamic_cast<AudioTrack*> (trackNamed (*edit, "m"));
    auto* w = dynamic_cast<AudioTrack*> (trackNamed (*edit, "w"));
    ASSERT_TRUE (m->getWarningText().startsWith ("This track contains MIDI-generating clips"));
    ASSERT_TRUE (w->getWarningText().isEmpty());

    auto& sign = stack().findTrackComponentFor (m)->getWarningIcon();
    EXPECT_TRUE (sign.isVisible());
    EXPECT_EQ (sign.getWarningText(), m->getWarningText());
    EXPECT_FALSE (stack().findTrackComponentFor (w)->getWarningIcon().isVisible());

    // A square of min (H - 2, 16) at the lane's left + 3, its top H - side - 6 kept within 1..16.
    const auto L = stack().getHeaderWidth();
    struct Case { double trackHeight; juce::Rectangle<int> bounds; };

    for (auto c : { Case { 52.0, { L + 3, 16, 16, 16 } }, Case { 30.0, { L + 3, 6, 16, 16 } },
                    Case { 22.0, { L + 3, 1, 16, 16 } },  Case { 15.0, { L + 3, 1, 11, 11 } } })
    {
        SCOPED_TRACE (c.trackHeight);
        m->setHeight (c.trackHeight);
        update();
        EXPECT_EQ (stack().findTrackComponentFor (m)->getWarningIcon().getBounds(), c.bounds);
    }

    // The warning goes with the clip: the next rebuild of the stack hides the sign.
    m->getClips().getFirst()->removeFromParentTrack();
    update();
    EXPECT_TRUE (m->getWarningText().isEmpty());
    EXPECT_FALSE (sign.isVisible());
}

// The sign is painted only while there is a warning: the same row paints the same pixels there
// once the warning is gone.
TEST_F (EditWindowTest, TheWarningSignIsPaintedOnlyWithAWarning)
{
    open ("<EDIT>" + track ("m", midiClip, "height=\"52\"") + "</EDIT>");
    auto* m = dynamic_cast<AudioTrack*> (trackNamed (*edit, "m"));
    auto* row = stack().findTrackComponentFor (m);
    const auto area = row->getWarningIcon().getBounds();
    ASSERT_FALSE (area.isEmpty());

    const auto withWarning = fervaline_test::paintToImage (*row);
    const auto withWarningAgain = fervaline_test::paintToImage (*row);
    EXPECT_EQ (fervaline_test::countDifferingPixels (withWarning, withWarningAgain, area), 0);   // the images are steady

    row->getWarningIcon().setWarningText ({});
    const auto without = fervaline_test::paintToImage (*row);
    EXPECT_GT (fervaline_test::countDifferingPixels (withWarning, without, area), area.getWidth() * area.getHeight() / 4);
}

// A press on the sign is a press on the row: a click selects the track alone, and a Ctrl-click
// toggles it once (the release that follows must not toggle it back).
TEST_F (EditWindowTest, ClicksOnTheWarningSignSelectTheTrackAsClicksOnTheRowDo)
{
    open ("<EDIT>" + track ("m", midiClip, "height=\"52\"") + track ("w") + "</EDIT>");
    auto* m = trackNamed (*edit, "m");
    auto& sign = stack().findTrackComponentFor (m)->getWarningIcon();
    ASSERT_TRUE (sign.isVisible());
    const auto centre = sign.getLocalBounds().getCentre().toFloat();
    selection->selectOnly (trackNamed (*edit, "w"));

    fervaline_test::MouseDriver (sign, &services).click (centre);
    EXPECT_EQ (selection->getSelectedObjectsOf<Track>(), juce::Array<Track*> ({ m }));

    selection->deselectAll();

    struct Step { bool selected; };

    for (auto s : { Step { true }, Step { false }, Step { true } })
    {
        SCOPED_TRACE (s.selected);
        fervaline_test::MouseDriver (sign, &services).click (centre, juce::ModifierKeys::ctrlModifier);
        EXPECT_EQ (selection->isSelected (m), s.selected);
    }
}

// Audio and folder tracks have an expand box, shown only while the track has sub-tracks. The
// box takes a 16-pixel column left of the name (a folder keeps its column while it is empty),
// and the rename editor leaves that column out.
TEST_F (EditWindowTest, TheExpandBoxShowsWhileTheTrackHasSubTracks)
{
    const juce::String automation ("<AUTOMATIONTRACK name=\"b auto\" mediaId=\"1234/ba\"/>");
    const juce::String h ("height=\"52\"");
    open ("<EDIT>" + track ("a", {}, h) + track ("b", automation, h) + folder ("e", {}) + folder ("f", track ("g")) + "</EDIT>");
    auto rowOf = [this] (const char* name) { return stack().findTrackComponentFor (trackNamed (*edit, name)); };
    const auto L = stack().getHeaderWidth();

    struct Case { const char* name; bool boxShown; int nameIndent; };

    const Case cases[] = {
        { "a", false, 0 },
        { "b", true,  16 },
        { "e", false, 16 },
        { "f", true,  16 },
    };

    const auto plainNameX = rowOf ("a")->getNameArea().getX();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* row = rowOf (c.name);
        ASSERT_NE (row, nullptr);
        ASSERT_NE (row->getPlusButton(), nullptr);
        EXPECT_EQ (row->getPlusButton()->isVisible(), c.boxShown);
        EXPECT_EQ (row->getNameArea().getX() - plainNameX, c.nameIndent);

        if (c.boxShown)
            EXPECT_EQ (row->getPlusButton()->getBounds(), juce::Rectangle<int> (0, 0, 16, juce::jmin (16, row->getHeight())));

        row->showRenameEditor();
        auto* editor = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), L - c.nameIndent - 3);
        fervaline_test::pressKey (*editor, juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    }

    // Other kinds have none.
    EXPECT_EQ (stack().findTrackComponentFor (edit->getTempoTrack()) != nullptr
                 ? stack().findTrackComponentFor (edit->getTempoTrack())->getPlusButton() : nullptr, nullptr);

    // An automation curve added to "a" gives it sub-tracks: the next rebuild shows its box and
    // moves its name right.
    trackNamed (*edit, "a")->state.appendChild (juce::ValueTree::fromXml ("<AUTOMATIONTRACK name=\"a auto\" mediaId=\"1234/aa\"/>"), nullptr);
    update();
    EXPECT_TRUE (rowOf ("a")->getPlusButton()->isVisible());
    EXPECT_EQ (rowOf ("a")->getNameArea().getX() - plainNameX, 16);

    // The box toggles the track's expanded flag.
    fervaline_test::MouseDriver (*rowOf ("b")->getPlusButton()).click ({ 8.0f, 8.0f });
    EXPECT_FALSE (trackNamed (*edit, "b")->isExpanded());
}

// A row is MIDI-learnable as "Select" (1400) of its track; while learning, the label covers the
// header and leaves the lane alone.
TEST_F (EditWindowTest, ARowLearnsAsSelectOfItsTrackAndShowsItOverTheHeader)
{
    open (threeTracks());
    auto* a2 = trackNamed (*edit, "a2");
    auto* row = stack().findTrackComponentFor (a2);
    auto& learnable = row->getMidiLearnable();
    ASSERT_EQ (learnable.getEntries().size(), 1);
    EXPECT_EQ (learnable.getEntries()[0].actionID, 1400);
    EXPECT_EQ (learnable.getEntries()[0].name, "Select");
    EXPECT_EQ (learnable.getTrack(), a2);
    EXPECT_EQ (learnable.getAssignableName(), MidiLearnOverlay::getTrackPrefix (*a2) + "Select");

    const auto header = row->getLocalBounds().withWidth (stack().getHeaderWidth());
    const auto laneArea = row->getLane().getBounds();
    const auto notLearning = fervaline_test::paintToImage (*row);

    MidiLearn::getInstance()->setActive (true);
    const auto learning = fervaline_test::paintToImage (*row);
    MidiLearn::getInstance()->setActive (false);

    EXPECT_GT (fervaline_test::countDifferingPixels (notLearning, learning, header), header.getWidth() * header.getHeight() / 2);
    EXPECT_EQ (fervaline_test::countDifferingPixels (notLearning, learning, laneArea), 0);
    EXPECT_EQ (fervaline_test::countDifferingPixels (notLearning, fervaline_test::paintToImage (*row), header), 0);
}

// A tall audio row names its output's destination below the plug-in area, centred; a row with
// no more than 16 pixels of room there names nothing.
TEST_F (EditWindowTest, ATallAudioRowNamesItsDestinationBelowThePluginArea)
{
    open ("<EDIT>" + track ("a", {}, "height=\"152\"") + track ("b", {}, "height=\"52\"") + "</EDIT>");
    auto* a = dynamic_cast<AudioTrack*> (trackNamed (*edit, "a"));
    auto* row = stack().findTrackComponentFor (a);
    ASSERT_TRUE (row->isShowingPlugins());
    const auto area = row->getOutputNameArea();
    ASSERT_GT (area.getHeight(), 16);
    ASSERT_GT (area.getWidth(), 20);

    a->getOutput().setOutputByName ("Nowhere");
    const auto nowhere = fervaline_test::paintToImage (*row);
    a->getOutput().setOutputByName ("Track 2");
    ASSERT_TRUE (a->getOutput().getDescriptiveOutputName().startsWith ("Feeds into track 2"));
    const auto feeds = fervaline_test::paintToImage (*row);
    EXPECT_GT (fervaline_test::countDifferingPixels (nowhere, feeds, area), 20);
    EXPECT_EQ (fervaline_test::countDifferingPixels (feeds, fervaline_test::paintToImage (*row), area), 0);

    // The ink of the one line lies centred across the room, at its top.
    const auto background = feeds.getPixelAt (area.getRight() - 1, area.getBottom() - 1);
    juce::Rectangle<int> ink;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (feeds.getPixelAt (x, y) != background)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

    ASSERT_FALSE (ink.isEmpty());
    EXPECT_NEAR (ink.getCentreX(), area.getCentreX(), 3);
    EXPECT_LT (ink.getBottom(), area.getY() + 16);

    // A 50-pixel row has a single pixel below its plug-in area.
    EXPECT_LE (stack().findTrackComponentFor (trackNamed (*edit, "b"))->getOutputNameArea().getHeight(), 16);
}

// The sign follows the track's destination: a MIDI track sent to a device that plays no MIDI
// warns, sent to a MIDI port it does not.
TEST_F (EditWindowTest, TheWarningSignFollowsANewDestination)
{
    auto* devices = DeviceManager::getInstance();
    LoopbackMidiPortBackend midiPorts ({}, { "Synth Port" });
    devices->clearAllDevices();
    devices->addMidiOutputDevice (std::make_unique<MidiOutputDevice> ("Synth Port", 0, &midiPorts))->setEnabled (true);

    SelectableUpdateTimer::getInstance();   // the program's start makes the change notices' timer
    open ("<EDIT>" + track ("m", midiClip, "height=\"52\"") + "</EDIT>");
    auto* m = dynamic_cast<AudioTrack*> (trackNamed (*edit, "m"));
    auto& sign = stack().findTrackComponentFor (m)->getWarningIcon();

    struct Step { const char* destination; bool warns; };

    for (auto s : { Step { "Synth Port", false }, Step { "Nowhere", true }, Step { "Synth Port", false } })
    {
        SCOPED_TRACE (s.destination);
        m->getOutput().setOutputByName (s.destination);
        ASSERT_EQ (m->getWarningText().isNotEmpty(), s.warns);
        EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return sign.isVisible() == s.warns; }, 5000));
    }

    window = nullptr;
    edit.reset();
    devices->clearAllDevices();
}

//==============================================================================
// A track's picture: a built-in drawing or a picture's bytes, in the header's left square on a
// short row and under the name on a tall one; no picture, or a reference to none, hides it.
TEST_F (EditWindowTest, ATrackShowsItsPictureInTheHeaderOnlyWhileItHasOne)
{
    juce::Image red (juce::Image::ARGB, 20, 10, true);
    red.clear (red.getBounds(), juce::Colours::red);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (red, png));
    const auto pngText = png.getMemoryBlock().toBase64Encoding();

    open ("<EDIT>" + track ("short", {}, "height=\"22\" imageIdOrData=\"id:TrackImage_Drums_1_svg\"")
          + track ("tall", {}, "height=\"80\" imageIdOrData=\"" + pngText + "\"")
          + track ("none", {}, "height=\"80\"")
          + track ("unknown", {}, "height=\"80\" imageIdOrData=\"id:TrackImage_Nothing_svg\"")
          + track ("garbage", {}, "height=\"80\" imageIdOrData=\"12.abc\"") + "</EDIT>");

    auto rowOf = [this] (const char* name) { return stack().findTrackComponentFor (trackNamed (*edit, name)); };
    auto* shortRow = rowOf ("short");
    const int H = shortRow->getHeight();
    ASSERT_LT (H, 30);
    ASSERT_NE (shortRow->getTrackImage(), nullptr);
    ASSERT_TRUE (shortRow->getTrackImage()->isVisible());
    EXPECT_EQ (shortRow->getTrackImage()->getImage().getWidth(), 128);
    ASSERT_GT (stack().getHeaderWidth() - 24 * shortRow->getNumInputComponents(), H);
    EXPECT_EQ (shortRow->getTrackImage()->getBounds(), juce::Rectangle<int> (0, 0, H, H));
    EXPECT_GE (shortRow->getNameArea().getX(), H + 2);

    auto* tallRow = rowOf ("tall");
    ASSERT_TRUE (tallRow->getTrackImage()->isVisible());
    EXPECT_EQ (tallRow->getTrackImage()->getImage().getWidth(), 20);
    const auto tallBounds = tallRow->getTrackImage()->getBounds();
    EXPECT_FALSE (tallBounds.isEmpty());
    EXPECT_GE (tallBounds.getY(), tallRow->getNameArea().getBottom());
    EXPECT_TRUE (tallBounds.getHeight() > 30 || tallBounds.getWidth() == 30) << tallBounds.toString();

    for (auto* name : { "none", "unknown", "garbage" })
    {
        SCOPED_TRACE (name);
        ASSERT_NE (rowOf (name)->getTrackImage(), nullptr);
        EXPECT_FALSE (rowOf (name)->getTrackImage()->isVisible());
    }

    // A new reference reaches the row through the track's change notice, and the picture is
    // painted where it lies.
    const auto before = fervaline_test::paintToImage (*shortRow);
    trackNamed (*edit, "short")->setImageIdOrData ({});
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return ! shortRow->getTrackImage()->isVisible(); }));
    const auto after = fervaline_test::paintToImage (*shortRow);
    EXPECT_GT (fervaline_test::countDifferingPixels (before, after, { 0, 0, H, H }), H);
    EXPECT_LT (shortRow->getNameArea().getX(), H);

    trackNamed (*edit, "none")->setImageIdOrData (pngText);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return rowOf ("none")->getTrackImage()->isVisible(); }));
}

//==============================================================================
// A row paints its background from kept parts with run fills; that shows what the layers
// showed, pixel for pixel: both looks, low detail, a folder's indent, short and tall rows, a
// scaled drawing, and again after the track's colour changed.
TEST_F (EditWindowTest, ARowsBackdropShowsExactlyWhatItsLayersShowed)
{
    open ("<EDIT>" + track ("a", clip (1.0, 2.0, "c1"), "height=\"60\"") + folder ("f", track ("b", {}, "height=\"60\"")) + "</EDIT>");
    DarkLookAndFeel dark;
    LightLookAndFeel light;
    const auto lowDetailBefore = FervalineLookAndFeel::renderLowDetail;

    struct Case { const char* look; bool lowDetail; const char* track; int height; juce::uint32 colour; float scale; };
    const Case cases[] = {
        { "dark",  false, "a", 13, 0xff4c88ff, 1.0f }, { "dark",  false, "a", 60, 0xffd9418d, 1.0f },
        { "dark",  false, "b", 60, 0xff93d962, 1.0f }, { "dark",  true,  "b", 60, 0xff4c88ff, 1.0f },
        { "light", false, "a", 13, 0xffff4c4c, 1.0f }, { "light", false, "b", 60, 0xff9d62d9, 1.0f },
        { "light", true,  "a", 40, 0xff41d980, 1.0f }, { "dark",  false, "a", 60, 0xff4cc3ff, 2.0f },
        { "light", false, "b", 40, 0xffc5d962, 2.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.look) + (c.lowDetail ? " low detail" : "") + ", " + c.track + ", "
                      + juce::String (c.height) + " px, scale " + juce::String (c.scale));
        FervalineLookAndFeel& lf = juce::String (c.look) == "dark" ? static_cast<FervalineLookAndFeel&> (dark) : light;
        FervalineLookAndFeel::renderLowDetail = c.lowDetail;
        stack().setLookAndFeel (&lf);
        auto* t = trackNamed (*edit, c.track);
        t->setHeight (c.height);
        update();
        auto* row = stack().findTrackComponentFor (t);
        ASSERT_NE (row, nullptr);
        const auto rowArea = (stack().getLocalArea (row, row->getLocalBounds()).toFloat() * c.scale).getSmallestIntegerContainer();

        auto compare = [&]
        {
            row->getBackdrop().setPartsAllowed (false);
            const auto layered = fervaline_test::paintToImage (stack(), c.scale);
            row->getBackdrop().setPartsAllowed (true);
            fervaline_test::paintToImage (stack(), c.scale);
            const auto parts = fervaline_test::paintToImage (stack(), c.scale);
            EXPECT_EQ (fervaline_test::countDifferingPixels (layered, parts, rowArea), 0);
            return parts;
        };

        t->setColour (juce::Colour (c.colour));
        const auto first = compare();

        // The kept parts follow a new colour; and the comparison sees one.
        t->setColour (juce::Colour (c.colour).withRotatedHue (0.5f));
        const auto second = compare();
        EXPECT_GT (fervaline_test::countDifferingPixels (first, second, rowArea), rowArea.getWidth() * rowArea.getHeight() / 2);
    }

    stack().setLookAndFeel (nullptr);
    FervalineLookAndFeel::renderLowDetail = lowDetailBefore;
}
