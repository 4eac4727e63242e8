/*
 * Checks the preview row of a media item, together with the media list rows and the thumbnail
 * player, against real audio and MIDI files written into a project's directory. The fixture opens
 * a project with a four-second tone, and tests lay a row over an item at a fixed width, so that a
 * time has a known x. They then drive it by direct calls, simulated mouse events or posted button
 * clicks, and read the result from the item's marks, the row's state or drawn pixels. Some state
 * is shared beyond one row: the list of live rows, the preview singletons, the settings and two
 * replaceable callbacks, so tests put back what they change. Checks that need a running transport
 * come last in their tests and are skipped where it does not play.
 */
#include "ui/online/OnlineMasteringService.h"
#include "../mainwindow/ProjectsTabTest.h"
#include "../PixelProbe.h"
#include "../support/MouseDriver.h"
#include "ui/ColourVariables.h"
#include "ui/PreviewManager.h"
#include "ui/PreviewVolComp.h"
#include "ui/PreviewVolume.h"
#include "ui/PreviewVolumeFilter.h"
#include "ui/propertypanels/ProjectItemSelectableClass.h"
#include "ui/workspace/ExportDialogue.h"
#include "ui/workspace/AudioFileThumbnailPlayer.h"
#include "ui/workspace/MediaListComponent.h"
#include "ui/workspace/MediaListItems.h"
#include "ui/workspace/MediaListRows.h"
#include "ui/workspace/MediaPreviewComponent.h"

#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    /** A project "Sounds" holding sox tones as items, and rows made over them at a width whose
        picture spans 400 pixels (x 2 .. 402). */
    class MediaPreviewComponentTest  : public fervaline_test::ProjectsTabTest
    {
    protected:
        // The base sets up first, because the project manager used below comes from its
        // environment. A failed ASSERT in here keeps the test body from running, so the tests use
        // project and tone without checking them for null.
        void SetUp() override
        {
            ProjectsTabTest::SetUp();

            // A skip raised in the base only returns from the base's SetUp; without this test the
            // rest would run on a fixture that is not ready.
            if (IsSkipped())
                return;

            services.fallbackFilterCreator = PreviewVolumeFilter::createFor;
            ProjectItemSelectableClass::registerWith (selectableClasses);
            auto* projects = ProjectManager::getInstance();
            project = projects->addProjectToFolder (makeUnlistedProject ("Sounds"), true, -1, projects->getActiveProjectsFolder());
            ASSERT_NE (project, nullptr);
            tone = addTone ("tone.wav", 1, 4);
            ASSERT_NE (tone, nullptr);
        }

        // Also runs after a skipped or failed SetUp, when tone and project may still be null.
        void TearDown() override
        {
            // The fixture's members are destroyed only after TearDown, so these references would
            // otherwise outlive the base's clean-up. They go first, then the preview singletons,
            // then the base.
            tone = nullptr;
            project = nullptr;
            PreviewManager::deleteInstance();
            PreviewVolume::deleteInstance();
            ProjectsTabTest::TearDown();
        }

        // Has sox write a 16 bit, 44100 Hz sine of 440 Hz into the project's directory and makes
        // an item over it. With no project given it uses the fixture's. Returns null if sox fails,
        // so a caller must check the result before using it.
        ProjectItem::Ptr addTone (const juce::String& name, int channels, double seconds, Project* p = nullptr)
        {
            auto* owner = p != nullptr ? p : project.get();
            auto file = owner->getDirectory().getChildFile (name);

            if (! fervaline_test::runSox ({ "-n", "-r", "44100", "-c", juce::String (channels), "-b", "16", file.getFullPathName(),
                                            "synth", juce::String (seconds), "sine", "440" }))
                return nullptr;

            // The item's name is the file name up to its last dot: "tone.wav" becomes "tone".
            return owner->createNewItem (file, "wave", name.upToLastOccurrenceOf (".", false, false), {}, 2, false);
        }

        // The row is selected for this one item and laid out at once, since the mapping between x
        // and time depends on its bounds. The caller owns it, and its lifetime matters: a row is
        // in the list of live previews until it is destroyed.
        std::unique_ptr<MediaPreviewComponent> makeRow (ProjectItem::Ptr item)
        {
            auto row = std::make_unique<MediaPreviewComponent> (item, SelectableList { item.get() });
            row->setBounds (0, 0, rowWidth, 100);
            return row;
        }

        static constexpr int rowWidth = 430;
        // These hold for a row of rowWidth over a four-second item: 400 pixels / 4 s = 100 pixels
        // a second. An item of another length needs its own scale.
        static constexpr float pictureLeft = 2.0f, pixelsPerSecond = 100.0f;

        // Worked out apart from the row's own timeToX, so that expected positions do not come from
        // the code being tested. For example 2.5 s gives 2 + 250 = 252.
        static float xOf (double t)      { return pictureLeft + (float) t * pixelsPerSecond; }

        Project::Ptr project;
        ProjectItem::Ptr tone;
        SelectableClass::Registrations selectableClasses;     // as the application's start-up makes them
    };
}

//==============================================================================
TEST_F (MediaPreviewComponentTest, TheDetailsLineNamesLengthRateBitsChannelsAndSize)
{
    // The size rule at its edge.
    struct SizeCase { juce::int64 bytes; const char* text; };

    // 1047552 is 1023 * 1024 and is still shown in KB; one KB more is 1024 * 1024 and becomes 1.0
    // MB. 22334668 / 1048576 is about 21.3.
    for (auto c : { SizeCase { 1047552, "1023.0 KB" }, SizeCase { 1048576, "1.0 MB" }, SizeCase { 22334668, "21.3 MB" }, SizeCase { 0, "0.0 KB" } })
        EXPECT_EQ (MediaPreviewComponent::formatFileSize (c.bytes), c.text);

    EXPECT_EQ (MediaPreviewComponent::describeAudio (125.0, 44100.0, 16, 2, 22334668), "2 mins 5 secs, 44100 Hz, 16 bit stereo, 21.3 MB");
    // A length of zero is written as a bare 0, with no unit; the file without samples gets the
    // same text further down.
    EXPECT_EQ (MediaPreviewComponent::describeAudio (0.0, 48000.0, 24, 1, 2048), "0, 48000 Hz, 24 bit mono, 2.0 KB");

    // Real items: mono, stereo, missing; a header with no samples shows its details but no picture.
    auto stereo = addTone ("stereo.wav", 2, 1);
    // An item can be made for a file that does not exist; the absence shows only in the row's
    // details.
    auto missing = project->createNewItem (project->getDirectory().getChildFile ("gone.wav"), "wave", "gone", {}, 2, false);
    auto emptyFile = project->getDirectory().getChildFile ("empty.wav");
    {
        // The writer lives in its own block so that it is destroyed, and the header is complete on
        // disk, before an item is made over the file.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (emptyFile), 44100.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
    }
    auto empty = project->createNewItem (emptyFile, "wave", "empty", {}, 2, false);

    // A header that claims a sample rate of 0 (bytes 24 .. 27 of a plain WAV file).
    auto zeroRateFile = project->getDirectory().getChildFile ("zero rate.wav");
    {
        // Starts from the tone's valid bytes and changes only the rate field, so the rate is the
        // one thing wrong with the file.
        juce::MemoryBlock bytes;
        ASSERT_TRUE (tone->getSourceFile().loadFileAsData (bytes));
        // Guards the fixed offset used below: the data must reach past a 44-byte header and have
        // WAVE at byte 8 before bytes 24 to 27 are overwritten.
        ASSERT_GT (bytes.getSize(), 44u);
        ASSERT_EQ (juce::String (static_cast<const char*> (bytes.getData()) + 8, 4), "WAVE");
        std::memset (static_cast<char*> (bytes.getData()) + 24, 0, 4);
        ASSERT_TRUE (zeroRateFile.replaceWithData (bytes.getData(), bytes.getSize()));
    }
    auto zeroRate = project->createNewItem (zeroRateFile, "wave", "zero rate", {}, 2, false);
    ASSERT_NE (zeroRate, nullptr);
    ASSERT_NE (stereo, nullptr);
    ASSERT_NE (missing, nullptr);
    ASSERT_NE (empty, nullptr);

    // One flag stands for four checks: the picture, the play button, the volume control and the
    // marker maker are expected together or not at all.
    struct Case { ProjectItem::Ptr item; juce::String details; bool picture; };
    // Sizes are read from the files, as the header that sox writes need not have a fixed length.
    // The file with a zero rate exists, yet gets the same text as the absent one.
    const Case cases[] =
    {
        { tone,    "4 secs, 44100 Hz, 16 bit mono, " + MediaPreviewComponent::formatFileSize (tone->getSourceFile().getSize()), true },
        { stereo,  "1 sec, 44100 Hz, 16 bit stereo, " + MediaPreviewComponent::formatFileSize (stereo->getSourceFile().getSize()), true },
        { missing, "(File missing)", false },
        { zeroRate, "(File missing)", false },
        { empty,   "0, 44100 Hz, 16 bit mono, " + MediaPreviewComponent::formatFileSize (emptyFile.getSize()), false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.item->getName());
        auto row = makeRow (c.item);
        EXPECT_EQ (row->getDetails(), c.details);
        EXPECT_EQ (row->getOverlay() != nullptr, c.picture);
        EXPECT_EQ (row->getPlayButton()->isVisible(), c.picture);
        EXPECT_EQ (row->getVolumeControl()->isVisible(), c.picture);
        EXPECT_EQ (row->getMarkerMaker()->isVisible(), c.picture);
    }

    EXPECT_NEAR (tone->getLength(), 4.0, 0.001) << "the item takes the file's length";
}

TEST_F (MediaPreviewComponentTest, MarksAreAddedMovedAndDeletedAtTheirTimesAndTheSeventeenthIsRefused)
{
    auto row = makeRow (tone);
    // Fatal on failure, because each xOf position in the tests rests on this area.
    ASSERT_EQ (row->getPictureArea(), juce::Rectangle<int> (2, 2, 400, 96));

    // x and time, both ways, clamped to the picture.
    struct MapCase { float x; double t; };

    // Inside the picture, x 102 is (102 - 2) / 100 = 1.0 s. The last two cases lie outside 2 ..
    // 402 and come back as the nearest end, 0 s and 4 s.
    for (auto c : { MapCase { 2.0f, 0.0 }, MapCase { 102.0f, 1.0 }, MapCase { 402.0f, 4.0 }, MapCase { -50.0f, 0.0 }, MapCase { 900.0f, 4.0 } })
        EXPECT_NEAR (row->xToTime (c.x), c.t, 1.0e-9) << c.x;

    EXPECT_FLOAT_EQ (row->timeToX (2.5), xOf (2.5));

    row->addMarkerAt (xOf (1.0));
    row->addMarkerAt (xOf (3.0));
    EXPECT_EQ (tone->getMarks(), juce::Array<double> ({ 1.0, 3.0 }));
    ASSERT_EQ (row->getNumMarkers(), 2);
    // A marker is 14 pixels wide and centred on its time: for 3 s, x 302 - 7 = 295.
    EXPECT_EQ (row->getMarker (1)->getBounds(), juce::Rectangle<int> (juce::roundToInt (xOf (3.0)) - 7, 1, 14, 18));

    row->moveMarker (0, xOf (2.0));
    row->moveMarker (5, xOf (0.5));     // no such mark
    EXPECT_EQ (tone->getMarks(), juce::Array<double> ({ 2.0, 3.0 }));

    // Removes the mark at 2 s, so one is left and index 3 in the next call is out of range; such
    // an index is ignored, as it is for a move.
    row->deleteMarker (0);
    row->deleteMarker (3);
    EXPECT_EQ (tone->getMarks(), juce::Array<double> ({ 3.0 }));
    EXPECT_EQ (row->getNumMarkers(), 1);

    // Up to 16 marks; the 17th is not added. The marks are kept in the project.
    for (int i = 1; i < 16; ++i)
        row->addMarkerAt (xOf (i * 0.25));

    // The loop adds 15 marks from 0.25 to 3.75 s to the one left at 3.0 s. Its twelfth is also at
    // 3.0 s, so the count reaches 16 only because a second mark at the same time is kept.
    EXPECT_EQ (tone->getMarks().size(), 16);
    row->addMarkerAt (xOf (0.1));
    EXPECT_EQ (tone->getMarks().size(), 16);
    EXPECT_FALSE (tone->getMarks().contains (0.1));
    EXPECT_EQ (row->getNumMarkers(), 16);
}

TEST_F (MediaPreviewComponentTest, DraggingTheMakerAddsAMarkDraggingAMarkOffDeletesItAndSmallMovesChangeNothing)
{
    auto row = makeRow (tone);
    auto& maker = *row->getMarkerMaker();
    // With a width of 430, 430 * 0.975 rounds to 419, less half the maker's width of 14 gives x
    // 412.
    const auto home = maker.getPosition();
    EXPECT_EQ (home, juce::Point<int> (juce::roundToInt (rowWidth * 0.975) - 7, 6));

    // Presses the maker at its middle, (7, 9), and moves by the given distance. The press point
    // cancels out, so dx and dy are also how far the maker itself travels.
    auto dragMaker = [&] (float dx, float dy)
    {
        fervaline_test::MouseDriver mouse (maker, &services);
        mouse.down ({ 7.0f, 9.0f });
        mouse.drag ({ 7.0f + dx, 9.0f + dy });
        mouse.up ({ 7.0f + dx, 9.0f + dy });
    };

    // A press with a 3-pixel wobble: nothing; back up off the row: nothing.
    dragMaker (-3.0f, 2.0f);
    // Across, this ends at 2 s, but 40 pixels up from y 6 is above the row's top edge. The height
    // alone is what refuses the mark.
    dragMaker ((float) (xOf (2.0) - 7 - home.x), -40.0f);
    EXPECT_TRUE (tone->getMarks().isEmpty());
    EXPECT_EQ (maker.getPosition(), home) << "the maker goes back to its place";

    // Onto the picture at 2 s: a mark there.
    dragMaker (xOf (2.0) - 7.0f - (float) home.x, 0.0f);
    ASSERT_EQ (tone->getMarks().size(), 1);
    // The maker moves by 202 - 7 - 412 = -217, which puts its centre at x 202. The tolerance
    // allows for one pixel, 0.01 s, since components sit at whole pixels.
    EXPECT_NEAR (tone->getMarks()[0], 2.0, 0.011);
    EXPECT_EQ (maker.getPosition(), home);
    ASSERT_EQ (row->getNumMarkers(), 1);

    // The mark dragged right by 50 pixels moves by half a second; dragged 80 below its top
    // and released, it goes.
    auto* mark = row->getMarker (0);
    {
        // The press at x 7 and the release at x 57 give the 50 pixels. The driver is scoped so
        // that this gesture is over before the next one starts.
        fervaline_test::MouseDriver mouse (*mark, &services);
        mouse.down ({ 7.0f, 9.0f });
        mouse.drag ({ 57.0f, 9.0f });
        mouse.up ({ 57.0f, 9.0f });
    }
    EXPECT_NEAR (tone->getMarks()[0], 2.5, 0.011);

    // Asked for afresh after the move, so the test does not rely on the row keeping the same
    // marker component.
    mark = row->getMarker (0);
    {
        fervaline_test::MouseDriver mouse (*mark, &services);
        mouse.down ({ 7.0f, 9.0f });
        mouse.drag ({ 7.0f, 80.0f });
        // The state is set while the button is still down; only the release after it deletes the
        // mark.
        EXPECT_TRUE (mark->isDraggedOff());
        mouse.up ({ 7.0f, 80.0f });
    }
    EXPECT_TRUE (tone->getMarks().isEmpty());
    EXPECT_EQ (row->getNumMarkers(), 0);
}

// Saves a mark, closes the project, makes its file read-only and opens it again, so that the
// read-only state is found on loading, as it would be for a user.
TEST_F (MediaPreviewComponentTest, AReadOnlyProjectRefusesMarkerChangesAndWritesNothing)
{
    auto* projects = ProjectManager::getInstance();
    auto file = project->getFile();
    tone->setMarks ({ 1.0 });
    ASSERT_TRUE (project->save());
    // The ID is kept because the item itself is let go; it finds the reloaded item further down.
    const auto toneID = tone->getID();
    // Both references are dropped before the project is removed, so that the test does not hold on
    // to the old objects while the file is opened anew.
    tone = nullptr;
    project = nullptr;
    projects->removeProject (file);
    ASSERT_TRUE (file.setReadOnly (true));
    // The first block is taken after the save and before the project is opened again, so a write
    // made by the opening itself would show up too.
    juce::MemoryBlock bytes, after;
    ASSERT_TRUE (file.loadFileAsData (bytes));

    project = projects->addProjectToFolder (file, true, -1, projects->getActiveProjectsFolder());
    ASSERT_NE (project, nullptr);

    // Some users, such as root, can write a file whatever its permissions. The project is then not
    // read-only and the test has nothing to check; the file is made writable again before leaving.
    if (! project->isReadOnly())
    {
        file.setReadOnly (false);
        GTEST_SKIP() << "the file system lets this user write a read-only file";
    }

    auto item = projects->getProjectItem (toneID);
    ASSERT_NE (item, nullptr);
    auto row = makeRow (item);
    EXPECT_FALSE (row->getMarkerMaker()->isVisible()) << "no maker in a read-only project";
    ASSERT_EQ (row->getNumMarkers(), 1);

    // The times and the index are all valid here, so the marks can stay as they are only because
    // the project is read-only.
    row->addMarkerAt (xOf (2.0));
    row->moveMarker (0, xOf (3.0));
    row->deleteMarker (0);

    // A drag is refused with a bubble at the marker.
    {
        // The existing mark is still shown and takes the mouse, unlike the maker, which is hidden.
        // The drag goes 53 pixels, well beyond a small wobble.
        fervaline_test::MouseDriver mouse (*row->getMarker (0), &services);
        mouse.down ({ 7.0f, 9.0f });
        mouse.drag ({ 60.0f, 9.0f });
        mouse.up ({ 60.0f, 9.0f });
    }

    EXPECT_EQ (item->getMarks(), juce::Array<double> ({ 1.0 }));
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_EQ (after, bytes) << "nothing written";
    // The bubble need not be up when the mouse is released, so messages are pumped until its text
    // is among the items shown.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&]
    {
        for (auto& shown : services.getShownItems())
            if (shown.text == "Can't change the markers in a read-only project")
                return true;

        return false;
    }));

    // The permission outlives the test, so it is put back for whatever clears the directory later.
    file.setReadOnly (false);
}

TEST_F (MediaPreviewComponentTest, AMarkIsDrawnAtItsTimesXAndTheMakerOverThePicture)
{
    tone->setMarks ({ 1.5 });
    auto row = makeRow (tone);
    ASSERT_EQ (row->getNumMarkers(), 1);

    auto probe = fervaline_test::PixelProbe::ofComponent (*row);
    // 1.5 s is x 152, so the marker covers about 145 to 159. The probe 12 pixels to the left falls
    // just outside it, and a mark drawn at the wrong time would fail one of the two checks.
    const int x = juce::roundToInt (xOf (1.5));
    EXPECT_TRUE (probe.hasColourAt (x, 4, markerGreen, 30)) << "inside the triangle, at its time";
    EXPECT_FALSE (probe.hasColourAt (x - 12, 4, markerGreen, 30));
    EXPECT_FALSE (probe.hasColourAt (juce::roundToInt (xOf (2.5)), 4, markerGreen, 30)) << "control: no mark at 2.5 s";

    // Moved to 2.5 s, it is drawn there.
    row->moveMarker (0, xOf (2.5));
    // The row is drawn again after the move. The old x is probed as well, to show that the mark
    // moved and was not drawn twice.
    auto moved = fervaline_test::PixelProbe::ofComponent (*row);
    EXPECT_TRUE (moved.hasColourAt (juce::roundToInt (xOf (2.5)), 4, markerGreen, 30));
    EXPECT_FALSE (moved.hasColourAt (x, 4, markerGreen, 30));
}

// The player belongs to the row's picture, so the reference taken here is good only while the row
// keeps its overlay.
TEST_F (MediaPreviewComponentTest, TheButtonPlaysStopsAtTheEndAndRewindsAndShowsItsLook)
{
    auto row = makeRow (tone);
    auto& button = *row->getPlayButton();
    ASSERT_NE (row->getOverlay(), nullptr);
    auto& player = row->getOverlay()->getPlayer();

    // The icon: the play triangle, then the stop square while playing.
    auto iconCorner = [&]
    {
        // A fixed square size keeps the icon at the same pixels, so that corners probed at
        // different moments can be compared.
        button.setBounds (0, 0, 40, 40);
        auto probe = fervaline_test::PixelProbe::ofComponent (button);
        auto area = StandardButton::getIconArea (button.getLocalBounds(), 0.6f, 0.0f);
        // The icon's top right: inside the square, outside the triangle.
        return probe.getPixel ((int) area.getRight() - 2, (int) area.getY() + 2);
    };

    const auto playCorner = iconCorner();
    button.triggerClick();
    // A triggered click is posted, not run at once, so the preview Edit appears only after
    // messages have been pumped.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return player.getPreviewEdit() != nullptr; }));
    EXPECT_EQ (player.getCurrentFile(), tone->getSourceFile());

    // Below 99.9 % of the length nothing happens; past it the preview stops and rewinds.
    player.setPosition (3.99);
    // The timer's callback is called by hand, so the test need not wait for a tick. On the 4 s
    // tone the limit is 3.996 s: 3.99 is 99.75 % and is left alone, while 3.9999 is past it.
    button.timerCallback();
    EXPECT_NEAR (player.getPosition(), 3.99, 0.01);
    player.setPosition (3.9999);
    button.timerCallback();
    EXPECT_FALSE (player.isPlaying());
    EXPECT_NEAR (player.getPosition(), 0.0, 1.0e-6);
    EXPECT_FALSE (button.isShowingStop());
    EXPECT_EQ (iconCorner(), playCorner);

    // Playing shows the stop look (the preview's transport runs only with an audio device).
    player.play();
    button.timerCallback();

    // The checks above hold without a device; those below need the transport to be really running.
    if (! player.isPlaying())
        GTEST_SKIP() << "the preview's transport does not play without an audio device";

    EXPECT_TRUE (button.isShowingStop());
    EXPECT_NE (iconCorner(), playCorner) << "the stop square fills the corner the triangle leaves";
}

TEST_F (MediaPreviewComponentTest, AMidiItemsPictureSpansItsLastEventPlusTwoSecondsAndUnreadableOnesSayWhy)
{
    // The last event (a note-off) at 10 s: 120 bpm, 480 ticks a beat, 20 beats.
    auto midiFile = project->getDirectory().getChildFile ("tune.mid");
    // 9600 ticks / 480 is 20 beats, and a tempo of 500000 microseconds a beat makes that 10 s.
    auto script = "import mido\n"
                  "f = mido.MidiFile(ticks_per_beat=480)\n"
                  "t = mido.MidiTrack(); f.tracks.append(t)\n"
                  "t.append(mido.MetaMessage('set_tempo', tempo=500000, time=0))\n"
                  "t.append(mido.Message('note_on', note=64, velocity=100, time=0))\n"
                  "t.append(mido.Message('note_off', note=64, velocity=0, time=9600))\n"
                  "f.save('" + midiFile.getFullPathName() + "')\n";

    juce::ChildProcess python;

    // The comma waits up to 20 seconds for Python and drops the result, and the file's existence
    // then decides. A Python without mido starts but writes nothing, and so ends up in the same
    // branch as one that cannot start.
    if (! python.start (juce::StringArray { "/usr/bin/python3", "-c", script }) || (python.waitForProcessToFinish (20000), ! midiFile.existsAsFile()))
        FERVALINE_SKIP_UNLESS_PROMISED ("python3-mido writes the MIDI file");

    auto tune = project->createNewItem (midiFile, "midi", "tune", {}, 2, false);
    ASSERT_NE (tune, nullptr);
    auto row = makeRow (tune);
    // 10 s to the last event plus 2 s; the item is given the same length as the row.
    EXPECT_NEAR (row->getLength(), 12.0, 0.001);
    EXPECT_NEAR (tune->getLength(), 12.0, 0.001);
    // The script adds three events; the fourth, the end of track, is put in by mido when it saves.
    EXPECT_EQ (row->getMidiSequence().getNumEvents(), 4) << "tempo, note-on, note-off, end of track";
    EXPECT_NE (row->getOverlay(), nullptr);

    // Not a MIDI file, and gone.
    auto junk = project->getDirectory().getChildFile ("junk.mid");
    junk.replaceWithText ("not a midi file");
    // This file exists but cannot be parsed, while the next item's file does not exist; the
    // details tell the two apart.
    auto junkItem = project->createNewItem (junk, "midi", "junk", {}, 2, false);
    auto goneItem = project->createNewItem (project->getDirectory().getChildFile ("gone.mid"), "midi", "gone", {}, 2, false);

    EXPECT_EQ (makeRow (junkItem)->getDetails(), "(Can't read this file)");
    EXPECT_EQ (makeRow (goneItem)->getDetails(), "(File missing)");
    EXPECT_EQ (makeRow (junkItem)->getOverlay(), nullptr);
}

// The drawing function is static and needs only an image and a sequence, so this test does without
// the project fixture.
TEST (MediaPreviewMidiPicture, NotesAreDrawnAtTheirPitchRowsAndOtherEventsAsLinesFromTheirValue)
{
    // 128 rows of 1 pixel over 0 .. 4 s in 400 pixels.
    juce::MidiMessageSequence seq;
    seq.addEvent (juce::MidiMessage::noteOn (1, 127, (juce::uint8) 100), 1.0);
    seq.addEvent (juce::MidiMessage::noteOff (1, 127), 2.0);
    seq.addEvent (juce::MidiMessage::noteOn (1, 0, (juce::uint8) 100), 3.0);
    // In MIDI a note-on with velocity 0 counts as a note-off, so this ends the note begun at 3 s.
    seq.addEvent (juce::MidiMessage::noteOn (1, 0, (juce::uint8) 0), 3.5);     // its note-off
    // Added last although it is the earliest; the sequence inserts events in order of time.
    seq.addEvent (juce::MidiMessage::controllerEvent (1, 7, 64), 0.5);
    // Links each note-on to its note-off. The drawing needs the end of a note to know how far to
    // the right it reaches.
    seq.updateMatchedPairs();

    // The image starts out cleared, so an alpha of 0 below means that nothing was drawn there.
    juce::Image image (juce::Image::ARGB, 400, 128, true);
    {
        // The graphics context is closed before the pixels are read, so that the drawing is
        // complete.
        juce::Graphics g (image);
        MediaPreviewComponent::drawMidiSequence (g, seq, { 0.0f, 0.0f, 400.0f, 128.0f }, 0.0, 4.0,
                                                 juce::Colours::red, juce::Colours::blue);
    }

    auto isBlue = [&] (int x, int y) { return image.getPixelAt (x, y) == juce::Colours::blue; };
    // One second is 100 pixels and note n lies on row 127 - n. So x 150 is 1.5 s, within the first
    // note, and x 210 is 2.1 s, just after its end. For note 0, x 320 is inside and x 360 is past
    // its end at 3.5 s.
    EXPECT_TRUE (isBlue (150, 0)) << "note 127 on the top row, 1 .. 2 s";
    EXPECT_FALSE (isBlue (150, 1));
    EXPECT_FALSE (isBlue (210, 0)) << "ends at its note-off";
    EXPECT_TRUE (isBlue (320, 127)) << "note 0 on the bottom row, until the velocity-0 note-on";
    EXPECT_FALSE (isBlue (360, 127));

    // The controller at 0.5 s: a line from value 64 (row 63) down.
    EXPECT_EQ (image.getPixelAt (50, 100), juce::Colours::red);
    // Value 64 gives row 127 - 64 = 63, where the line starts; row 60 above it stays clear.
    EXPECT_EQ (image.getPixelAt (50, 63), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (50, 60).getAlpha(), 0);
}

TEST_F (MediaPreviewComponentTest, LiveRowsAreListedTheMediaListPlaysTheFirstAndASelectionIsTakenOnce)
{
    auto first = makeRow (tone);
    auto second = makeRow (tone);
    auto& rows = MediaPreviewComponent::getActivePreviews();
    // The list is shared by all live rows, so exactly two also means that no row is left over from
    // elsewhere. They stand in the order in which they were made.
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows.front(), first.get());

    // No selection: nothing taken, the picture stays.
    double start = -1.0, end = -1.0;
    // A range whose start equals its end counts as no selection.
    first->getOverlay()->setHighlightRange (1.0, 1.0);
    EXPECT_FALSE (takePreviewSelection (start, end, ProjectItemID (1, 2)));
    EXPECT_NE (first->getOverlay(), nullptr);

    // Set back to front on purpose: the range comes out in order, as 1.5 and 3.0.
    first->getOverlay()->setHighlightRange (3.0, 1.5);
    EXPECT_TRUE (takePreviewSelection (start, end, tone->getID()));
    EXPECT_EQ (start, 1.5);
    EXPECT_EQ (end, 3.0);
    EXPECT_EQ (first->getOverlay(), nullptr) << "the row gave up its picture";
    // The button's player was part of the overlay, so the button must have let go of it once the
    // overlay is gone.
    EXPECT_EQ (first->getPlayButton()->getPlayer(), nullptr);
    // The first row has no picture left and the second has no range, so asking again finds
    // nothing.
    EXPECT_FALSE (takePreviewSelection (start, end, tone->getID()));

    // A double-click on the audio row plays in the first live row.
    first = nullptr;
    // Destroying the first row takes it off the list. The second still has its picture, so it can
    // be the one that plays.
    ASSERT_EQ (rows.front(), second.get());
    auto& media = *content->getProjectTab()->getMediaList();
    MediaListComponent::MediaItem audioRow (media, true, tone->getID());
    const auto now = juce::Time::getCurrentTime();
    // The event is built by hand with a click count of 2. No messages are pumped afterwards, so
    // the preview has to be there when the call returns.
    audioRow.itemDoubleClicked ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &media, &media, now, {}, now, 2, false });
    EXPECT_NE (second->getOverlay()->getPlayer().getPreviewEdit(), nullptr);
    second = nullptr;
    EXPECT_TRUE (rows.empty());
}

TEST_F (MediaPreviewComponentTest, SelectingAnAudioItemOnTheProjectsTabShowsItsPreviewRow)
{
    ProjectItemSelectableClass itemClass;
    // Returns the first preview row in a set, or null if there is none. It hands out a plain
    // pointer, so the set must be kept while the row is in use.
    auto findPreview = [] (const PropertyCompSet& set) -> MediaPreviewComponent*
    {
        for (int i = 0; i < set.getNumComponents(); ++i)
            if (auto* row = dynamic_cast<MediaPreviewComponent*> (set.getComponent (i).get()))
                return row;

        return nullptr;
    };

    auto set = itemClass.createPropertySet ({ tone.get() });
    auto* row = findPreview (set);
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getItem(), tone);
    EXPECT_EQ (row->gridX, 8);
    EXPECT_EQ (row->gridY, 3);
    EXPECT_EQ (row->gridWidth, 24);
    EXPECT_EQ (row->gridHeight, 5);
    EXPECT_EQ (row->getTooltip(), "preview of the media file");

    // No preview row for an Edit.
    auto editSet = itemClass.createPropertySet ({ project->getProjectItemAt (0).get() });
    EXPECT_EQ (findPreview (editSet), nullptr);
}

//==============================================================================
TEST_F (MediaPreviewComponentTest, TheShareMenuOffersThePreviewOnlyWhileItsFileExists)
{
    auto edit = project->getProjectItemAt (0);
    auto preview = edit->getPreviewFile();
    auto& media = *content->getProjectTab()->getMediaList();

    juce::Array<juce::File> revealed;
    // The callback is static and its replacement refers to a local array, so the old one is kept
    // and put back before that array goes out of scope.
    auto oldReveal = MediaListComponent::MediaItem::EditRowComponent::revealFile;
    MediaListComponent::MediaItem::EditRowComponent::revealFile = [&] (const juce::File& f) { revealed.add (f); return true; };

    // previewAtStart decides what the row is built with, its player and height; previewAtMenu
    // decides what the menu offers. They differ in the last case, which shows that the row keeps
    // its player while the menu looks at the disk again.
    struct Case { const char* name; bool previewAtStart, previewAtMenu; const char* items; bool player; };
    const Case cases[] =
    {
        { "no preview",              false, false, "Share an archive of this Edit", false },
        { "a preview",               true,  true,  "Share an archive of this Edit|Share a preview of this Edit", true },
        { "preview gone since made", true,  false, "Share an archive of this Edit", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Clears what the case before left behind, so that each case starts without a preview.
        preview.deleteFile();

        if (c.previewAtStart)
            ASSERT_TRUE (fervaline_test::runSox ({ "-n", "-r", "44100", "-c", "1", preview.getFullPathName(), "synth", "1", "sine", "440" }));

        MediaListComponent::MediaItem item (media, true, edit->getID());
        auto component = item.createItemComponent();
        auto* editRow = dynamic_cast<MediaListComponent::MediaItem::EditRowComponent*> (component.get());
        ASSERT_NE (editRow, nullptr);
        editRow->setBounds (0, 0, 300, item.getItemHeight());
        EXPECT_EQ (editRow->getThumbnailPlayer() != nullptr, c.player);
        // The item is 60 high with a thumbnail player and 36 without.
        EXPECT_EQ (item.getItemHeight(), c.player ? 60 : 36);

        if (! c.previewAtMenu)
            preview.deleteFile();

        juce::StringArray texts;
        const auto menu = editRow->createShareMenu();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().text);

        EXPECT_EQ (texts.joinIntoString ("|"), c.items);

        // The Share button's menu, answered with the preview item.
        revealed.clear();
        // The same answer is queued for each case, ahead of the click, because the menu takes it
        // when it opens. Where there is no preview entry, it must reveal nothing.
        services.addAnswer (2);
        editRow->getShareButton().triggerClick();
        ASSERT_TRUE (fervaline_test::deliverPendingMessages());
        EXPECT_EQ (revealed.size(), c.previewAtMenu ? 1 : 0);

        if (c.previewAtMenu)
            EXPECT_EQ (revealed[0], preview);
    }

    MediaListComponent::MediaItem::EditRowComponent::revealFile = oldReveal;
    preview.deleteFile();

    // Item 1 opens the Edit's export dialogue (modal: a message posted behind the click reads
    // and closes it); nothing is revealed.
    MediaListComponent::MediaItem item (media, true, edit->getID());
    auto component = item.createItemComponent();
    auto& editRow = dynamic_cast<MediaListComponent::MediaItem::EditRowComponent&> (*component);
    juce::String exportedAs;
    revealed.clear();
    services.addAnswer (1);
    editRow.getShareButton().triggerClick();
    // Posted after the click, so it runs inside the dialogue's modal loop. Closing the dialogue
    // there ends that loop; otherwise the delivery of messages below would not return.
    juce::MessageManager::callAsync ([&exportedAs]
    {
        if (auto* d = dynamic_cast<ExportDialogue*> (juce::Component::getCurrentlyModalComponent()))
        {
            exportedAs = d->getDestinationFile().getFileName();
            d->exitModalState (0);
        }
    });
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    // The name stays empty if no export dialogue was open when the message ran, so this also shows
    // that one was.
    EXPECT_EQ (exportedAs, edit->getName() + " Archive 1.fvlnarch");
    EXPECT_TRUE (revealed.isEmpty());
}

TEST_F (MediaPreviewComponentTest, CopyingAnItemTakesTheRangeSelectedInItsPreviewRowOnce)
{
    auto row = makeRow (tone);
    ProjectItemSelectableClass itemClass;

    // Copies the tone to a fresh clipboard list and returns the entry's XML by value, as the list
    // ends with the lambda. An empty list gives a NONE element, so a failure shows as wrong
    // attributes and not as a bad access.
    auto copy = [&]
    {
        SelectableClass::AddClipboardEntryParams params;
        params.items = { tone.get() };
        itemClass.addClipboardEntriesFor (params);
        EXPECT_EQ (params.list.size(), 1);
        return params.list.isEmpty() ? juce::XmlElement ("NONE") : juce::XmlElement (*params.list[0]->getFirstChildElement());
    };

    row->getOverlay()->setHighlightRange (3.0, 1.25);
    auto withRange = copy();
    // The reversed range 3.0 to 1.25 is put in order: offset 1.25, length 3.0 - 1.25 = 1.75.
    EXPECT_DOUBLE_EQ (withRange.getDoubleAttribute ("offset", -1.0), 1.25);
    EXPECT_DOUBLE_EQ (withRange.getDoubleAttribute ("length"), 1.75);

    // The row gave the range up: the next copy is the whole item.
    auto whole = copy();
    EXPECT_FALSE (whole.hasAttribute ("offset"));
    EXPECT_DOUBLE_EQ (whole.getDoubleAttribute ("length"), 4.0);
}

TEST_F (MediaPreviewComponentTest, MasterShowsOnlyOnExportedRowsWhileMasteringIsOfferedAndEditRowsLetClicksThrough)
{
    auto& media = *content->getProjectTab()->getMediaList();
    auto recorded = tone;
    auto exportedFile = project->getDirectory().getChildFile ("mix.wav");
    ASSERT_TRUE (tone->getSourceFile().copyFileTo (exportedFile));
    // Same audio as the tone, but made with 3 where the tone has 2; this argument is what sets
    // exported items apart from recorded ones here.
    auto exported = project->createNewItem (exportedFile, "wave", "mix", {}, 3, false);
    ASSERT_NE (exported, nullptr);

    juce::Array<ProjectItem*> mastered;
    auto oldOpener = MediaListComponent::MediaItem::ExportedRowComponent::masteringWindowOpener;
    MediaListComponent::MediaItem::ExportedRowComponent::masteringWindowOpener = [&] (ProjectItem& i) { mastered.add (&i); };

    // Whether mastering is offered shows in the class of the component that is made, so the test
    // builds a row and looks at its type. The component is gone when the lambda returns.
    auto isExportedRow = [&] (ProjectItem& item, bool detailed)
    {
        MediaListComponent::MediaItem row (media, detailed, item.getID());
        auto c = row.createItemComponent();
        return dynamic_cast<MediaListComponent::MediaItem::ExportedRowComponent*> (c.get()) != nullptr;
    };

    // Offered only with the service's hosts set, as well as the user's setting.
    GlobalFunctions::setUserSetting (SettingKeys::cloudBounceEnabled, true);
    // The user's setting alone is not enough. Further down, the setting is switched off while the
    // hosts are still set, which shows that the hosts alone are not enough either.
    EXPECT_FALSE (isExportedRow (*exported, true)) << "no mastering host set";
    GlobalFunctions::setSettingValue (OnlineMastering::apiHost, "https://api.mastering.example.com");
    GlobalFunctions::setSettingValue (OnlineMastering::widgetHost, "https://widget.mastering.example.com");
    EXPECT_TRUE (isExportedRow (*exported, true));
    EXPECT_FALSE (isExportedRow (*recorded, true)) << "a recorded row never";
    EXPECT_FALSE (isExportedRow (*exported, false)) << "nor in the single list";

    {
        MediaListComponent::MediaItem row (media, true, exported->getID());
        auto c = row.createItemComponent();
        auto& exportedRow = dynamic_cast<MediaListComponent::MediaItem::ExportedRowComponent&> (*c);
        exportedRow.setBounds (0, 0, 300, 18);
        EXPECT_EQ (exportedRow.getMasterButton().getButtonText(), "Master");
        EXPECT_EQ (exportedRow.getMasterButton().getRight(), 299);
        // Both flags start out as the opposite of what is expected, so the checks fail if the call
        // leaves them alone.
        bool self = true, children = false;
        exportedRow.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self) << "clicks on the row reach the tree";
        EXPECT_TRUE (children);
        // Queued ahead of the click; with this answer the window opener is called, and it must be
        // given this row's own item.
        services.addAnswer (2);
        exportedRow.getMasterButton().triggerClick();
        ASSERT_TRUE (fervaline_test::deliverPendingMessages());
        ASSERT_EQ (mastered.size(), 1);
        EXPECT_EQ (mastered[0], exported.get());
    }

    GlobalFunctions::setUserSetting (SettingKeys::cloudBounceEnabled, false);
    EXPECT_FALSE (isExportedRow (*exported, true));
    GlobalFunctions::setSettingValue (OnlineMastering::apiHost, "");
    GlobalFunctions::setSettingValue (OnlineMastering::widgetHost, "");
    // The settings and the opener outlive the test, and the replacement refers to the local array,
    // so all of them are reset before the function ends.
    MediaListComponent::MediaItem::ExportedRowComponent::masteringWindowOpener = oldOpener;

    // The Edit row: the tree gets clicks on it, its children take their own.
    MediaListComponent::MediaItem editItem (media, true, project->getProjectItemAt (0)->getID());
    auto editRow = editItem.createItemComponent();
    bool self = true, children = false;
    editRow->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
}

TEST_F (MediaPreviewComponentTest, TheThumbnailPlayerShowsItsButtonOnHoverPlaysAndRewindsAtTheEnd)
{
    AudioFileThumbnailPlayer thumb;
    thumb.setBounds (0, 0, 200, 24);
    thumb.getThumbnail().setFile (AudioFile (tone->getSourceFile()));
    // The button is a 24 pixel square in the middle of 200: (200 - 24) / 2 = 88, then one pixel is
    // taken off each side.
    EXPECT_EQ (thumb.getPlayButton().getBounds(), juce::Rectangle<int> (88, 0, 24, 24).reduced (1));
    EXPECT_FALSE (thumb.getPlayButton().isVisible());

    fervaline_test::MouseDriver mouse (thumb, &services);
    mouse.enter ({ 50.0f, 12.0f });
    EXPECT_TRUE (thumb.getPlayButton().isVisible());
    EXPECT_TRUE (thumb.getBackground().isVisible());
    mouse.exit ({ 250.0f, 12.0f });
    EXPECT_FALSE (thumb.getPlayButton().isVisible());

    // The shapes: the triangle leaves the button's top right corner empty, the square fills it.
    auto cornerIsFilled = [&]
    {
        // The button is hidden when the mouse is away, so it is shown before its pixels are read.
        // An alpha above half tells the solid square from the triangle's faint shadow.
        thumb.getPlayButton().setVisible (true);
        auto probe = fervaline_test::PixelProbe::ofComponent (thumb.getPlayButton());
        return probe.getPixel (16, 6).getAlpha() > 128;     // the triangle's shadow reaches there, faintly
    };

    EXPECT_FALSE (thumb.isShowingStopShape());
    EXPECT_FALSE (cornerIsFilled());

    thumb.getPlayButton().triggerClick();
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    auto& player = thumb.getPlayer();
    ASSERT_NE (player.getPreviewEdit(), nullptr);
    EXPECT_EQ (player.getCurrentFile(), tone->getSourceFile());

    // Before the end the check leaves the preview alone; at the end it goes back to the start.
    player.setPosition (2.0);
    thumb.timerCallback();
    EXPECT_NEAR (player.getPosition(), 2.0, 0.05);
    // 4.5 s is past the end of the 4 s tone, which the check treats as having reached the end.
    player.setPosition (4.5);
    thumb.timerCallback();
    EXPECT_NEAR (player.getPosition(), 0.0, 1.0e-6);
    EXPECT_FALSE (player.isPlaying());
    EXPECT_FALSE (thumb.isShowingStopShape());

    // Playing shows the square (the preview's transport runs only with an audio device).
    thumb.getPlayButton().triggerClick();
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());

    if (! player.isPlaying())
        GTEST_SKIP() << "the preview's transport does not play without an audio device";

    EXPECT_TRUE (thumb.isShowingStopShape());
    EXPECT_TRUE (cornerIsFilled());

    // Stopping by the button does not rewind.
    player.setPosition (1.0);
    thumb.getPlayButton().triggerClick();
    ASSERT_TRUE (fervaline_test::deliverPendingMessages());
    EXPECT_FALSE (player.isPlaying());
    // The tolerance leaves room for the transport to move on between setting the position and the
    // click that stops it.
    EXPECT_NEAR (player.getPosition(), 1.0, 0.05);
}
