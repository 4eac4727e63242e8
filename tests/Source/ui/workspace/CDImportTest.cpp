/*
 * Tests ripping tracks from a disc image into a project, and the dialog, track list and preview
 * player used to choose them. The fixture creates a project and an image, then names the image's
 * cue file in a setting, through which the engine lists it as a drive; the engine, the dialog and
 * the helpers all find the disc that way. Rip tests compare the WAV bytes with the samples the
 * image was made from, while list and dialog tests work in pixels and sample positions. That
 * setting and the project manager are shared by the whole process, so teardown has to undo both.
 */
#include "../support/ComponentTestHelpers.h"
#include "../support/MouseDriver.h"
#include "../support/WindowTest.h"
#include "../PixelProbe.h"
#include "ui/PreviewVolume.h"
#include "ui/workspace/CDImportDialogue.h"

#include <fervaline_engine/audio_files/fervaline_CdReader.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <support/fervaline_CdImage.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    // Holds cue file paths separated by semicolons. Each path appears as a drive whose name is the
    // path itself, which is how the tests look drives up.
    const EngineSetting imageFilesKey { "cdImageFiles", juce::String() };
    // 3 s; and 120 sectors, which the rip reads as 2 x 32768 + 5024 samples.
    constexpr int track1Samples = 132300, track2Samples = 70560;

    /** A project "Song" and a disc image (two audio tracks and a data track) as the only drive. */
    class CDImportTest  : public fervaline_test::WindowTest
    {
    protected:
        // The base class comes first because it provides appDataFolder, where the project and the
        // discs go. The setting is written last, once the cue file it names exists. A failed
        // assertion leaves this method early, and TearDown still runs.
        void SetUp() override
        {
            WindowTest::SetUp();
            auto folder = appDataFolder.getChildFile ("Song");
            folder.createDirectory();
            auto* projects = ProjectManager::getInstance();
            project = projects->createProjectFile (folder.getChildFile ("Song.fervaline"), projects->getActiveProjectsFolder());
            ASSERT_NE (project, nullptr);
            ASSERT_TRUE (fervaline_test::deliverPendingMessages());
            ASSERT_TRUE (image.create (appDataFolder.getChildFile ("discs"), "disc", { track1Samples, track2Samples }));
            GlobalFunctions::setSettingValue (imageFilesKey, image.cue.getFullPathName());
        }

        // Undoes SetUp in reverse: the drive is unlisted, the project reference is released before
        // the manager is reset, and the base class goes last. If the setting stayed, a later test
        // would still find this image listed.
        void TearDown() override
        {
            GlobalFunctions::setSettingValue (imageFilesKey, juce::String());
            project = nullptr;
            ProjectManager::resetForTests();
            WindowTest::TearDown();
        }

        // Gives the position in the current drive list, or -1 when the image is not listed. The
        // list is read again on each call, so the result follows changes to the setting.
        int getDriveIndex() const       { return CdReader::getAvailableCDNames().indexOf (image.cue.getFullPathName()); }

        // Opens a new reader on each call and returns 0 if none can be made. The id appears in the
        // ripped file names and item descriptions, so the tests work out the expected names from
        // it.
        int getDiscId() const
        {
            auto reader = CdReader::createReaderForSource (image.cue.getFullPathName(), true);
            return reader != nullptr ? reader->getDiscId() : 0;
        }

        juce::File getImportedFolder()  { return project->getDefaultMediaFolder (5); }

        // Rips the given ranges from the fixture's image and handles pending messages before it
        // returns, so callers can check files and items at once. Track numbers in the ranges count
        // from 1, and times are seconds from the start of the track.
        ImportResults rip (std::initializer_list<RipTask::TrackRange> list)
        {
            juce::Array<RipTask::TrackRange> ranges;

            for (auto& r : list)
                ranges.add (r);

            ImportResults results;
            RipTask::ripIntoProject (results, *project, ranges, getDriveIndex(), getDiscId());
            fervaline_test::deliverPendingMessages();
            return results;
        }

        /** The bytes of a WAV file's "data" chunk (the toolkit's files carry a "JUNK" chunk too). */
        static juce::MemoryBlock wavData (const juce::File& f)
        {
            juce::MemoryBlock file;
            f.loadFileAsData (file);
            juce::MemoryInputStream in (file, false);
            // The first 12 bytes are the RIFF tag, the file size and the WAVE tag; the chunks
            // start after them.
            in.setPosition (12);

            while (in.getNumBytesRemaining() >= 8)
            {
                char id[4];
                in.read (id, 4);
                // readInt reads little-endian, which is the byte order of RIFF chunk sizes.
                auto size = (juce::uint32) in.readInt();

                if (std::memcmp (id, "data", 4) == 0)
                {
                    juce::MemoryBlock data;
                    in.readIntoMemoryBlock (data, (ssize_t) size);
                    return data;
                }

                // RIFF chunks are padded to an even length and the size leaves the padding out, so
                // a 27-byte chunk takes 28 bytes. Without the extra byte, the next id would be
                // read one byte early.
                in.skipNextBytes (size + (size & 1));
            }

            // A file that is missing or has no data chunk gives an empty block, which then differs
            // from any real track samples it is compared with.
            return {};
        }

        // The track index counts from 0 here, while rip ranges count from 1. A sample is one
        // stereo frame of two 16-bit values, hence the 4 bytes: sample 22050 starts at byte 88200.
        juce::MemoryBlock trackSlice (int track, int startSample, int numSamples) const
        {
            return juce::MemoryBlock (juce::addBytesToPointer (image.tracks.getReference (track).getData(), startSample * 4),
                                      (size_t) numSamples * 4);
        }

        // Joins the channel count, sample rate and bit depth into one string, so CD audio reads "2
        // 44100 16".
        static juce::String soxi (const juce::File& f)
        {
            int exitCode = -1;
            auto out = fervaline_test::runProgram ({ "soxi", "-c", f.getFullPathName() }, exitCode).trim()
                         + " " + fervaline_test::runProgram ({ "soxi", "-r", f.getFullPathName() }, exitCode).trim()
                         + " " + fervaline_test::runProgram ({ "soxi", "-b", f.getFullPathName() }, exitCode).trim();
            return out;
        }

        Project::Ptr project;
        fervaline_test::CdImage image;
    };

    // Lower-case hex without leading zeros, the form the file names and descriptions use. The cast
    // is there because %x takes an unsigned value, and it keeps an id with its top bit set well
    // defined.
    juce::String hex (int id)    { return juce::String::formatted ("%x", (unsigned int) id); }
}

//==============================================================================
TEST_F (CDImportTest, AWholeTrackRipsByteEqualToBchunksWavAndBecomesANamedItem)
{
    // The rip is given this index, so an unlisted image fails here rather than later as a puzzling
    // empty result.
    ASSERT_GE (getDriveIndex(), 0);
    const auto id = getDiscId();

    // The range ends no more than 0.01 s after its start: the whole track.
    auto results = rip ({ { 1, 0.0, 0.005 } });
    ASSERT_EQ (results.size(), 1);

    auto file = getImportedFolder().getChildFile ("CD " + hex (id) + " Track01.wav");
    ASSERT_TRUE (file.existsAsFile()) << getImportedFolder().getFullPathName();
    EXPECT_EQ (soxi (file), "2 44100 16");

    // bchunk splits the same image into WAVs of its own.
    auto split = appDataFolder.getChildFile ("bchunk");
    // bchunk adds the track number and extension to the "out" prefix, which makes out01.wav, but
    // the folder has to exist first.
    split.createDirectory();
    int exitCode = -1;
    fervaline_test::runProgram ({ "bchunk", "-w", image.bin.getFullPathName(), image.cue.getFullPathName(),
                                  split.getChildFile ("out").getFullPathName() }, exitCode);
    ASSERT_EQ (exitCode, 0);
    EXPECT_TRUE (wavData (file) == wavData (split.getChildFile ("out01.wav")));
    // Checks against the source samples as well, so the result does not depend on bchunk alone,
    // and two empty blocks could not pass for a match.
    EXPECT_TRUE (wavData (file) == image.tracks[0]);

    auto& item = *results[0];
    EXPECT_EQ (item.getName(), "CD Track 1");
    EXPECT_EQ (item.getSourceFile(), file);
    // Just the start of the description is compared; whatever follows the line break is left open.
    EXPECT_TRUE (item.getItemDescription().startsWith ("Recorded from CD Track 1, Disk ID = " + hex (id) + "\r\n"))
        << item.getItemDescription();
}

TEST_F (CDImportTest, RangesCopyTheirPartStopAtTheNextTrackAndRepeatsGetNumberedNames)
{
    // Times are in seconds and the expected values in samples at 44100 a second. In the first case
    // 0.5 s is sample 22050, and the 0.75 s up to 1.25 s gives 33075 samples. In the last, 1.25 s
    // is sample 55125, which leaves 15435 of track 2.
    struct Case { int track; double start, end; int firstSample, numSamples; };
    const Case cases[] = {
        { 2, 0.5, 1.25, 22050, 33075 },                                  // inside a track
        { 1, 2.0, 100.0, 88200, track1Samples - 88200 },                 // past the track's end: up to the next track
        { 2, 1.25, 0.5, 55125, track2Samples - 55125 },                  // the dialog orders the ends; a reversed range here is "to the end"
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.track) + " " + juce::String (c.start) + " " + juce::String (c.end));
        auto results = rip ({ { c.track, c.start, c.end } });
        ASSERT_EQ (results.size(), 1);
        // The case's track counts from 1 and trackSlice from 0, hence the subtraction.
        EXPECT_TRUE (wavData (results[0]->getSourceFile()) == trackSlice (c.track - 1, c.firstSample, c.numSamples));
    }

    // Track 2 was ripped twice: "(2)" on the second name (the toolkit's numbering, no space),
    // and both items keep the same name.
    auto prefix = "CD " + hex (getDiscId()) + " Track02";
    EXPECT_TRUE (getImportedFolder().getChildFile (prefix + ".wav").existsAsFile());
    EXPECT_TRUE (getImportedFolder().getChildFile (prefix + "(2).wav").existsAsFile());

    // Items come back in the order of the ranges. This is the third rip of track 2 in this test,
    // so its file is numbered "(3)" below.
    auto twoTracks = rip ({ { 1, 0.0, 1.0 }, { 2, 0.0, 1.0 } });
    ASSERT_EQ (twoTracks.size(), 2);
    EXPECT_EQ (twoTracks[0]->getName(), "CD Track 1");
    EXPECT_EQ (twoTracks[1]->getName(), "CD Track 2");
    EXPECT_TRUE (getImportedFolder().getChildFile (prefix + "(3).wav").existsAsFile());
}

TEST_F (CDImportTest, ADataTrackAMissingDriveAndATruncatedImageFollowTheFailureRules)
{
    // Counts the files anew on each call, so the checks below show what each rip left behind.
    auto wavCount = [this] { return getImportedFolder().getNumberOfChildFiles (juce::File::findFiles, "*.wav"); };

    // The data track and a track the disc lacks: no file is left and no item made.
    EXPECT_TRUE (rip ({ { 3, 0.0, 0.0 }, { 7, 0.0, 0.0 } }).isEmpty());
    EXPECT_EQ (wavCount(), 0);

    {
        ImportResults results;
        // Calls the task directly, because the rip helper would pass the image's real index
        // instead of one that is not in the list.
        RipTask::ripIntoProject (results, *project, { { 1, 0.0, 0.0 } }, 99, getDiscId());
        EXPECT_TRUE (results.isEmpty());
        EXPECT_EQ (wavCount(), 0);
    }

    // Track 2 loses its last sector: its last read (5,024 samples) fails, which the quarter-
    // second tolerance allows.
    ASSERT_TRUE (image.truncateTo ((juce::int64) (image.getTrackSector (2) - 1) * 2352));
    // The missing read is 5024 / 44100, about 0.11 s. The file keeps the two full reads, 65536
    // samples, and drops the whole failed read, including the 4436 samples of it that are still in
    // the image.
    auto tolerated = rip ({ { 2, 0.0, 0.0 } });
    ASSERT_EQ (tolerated.size(), 1);
    EXPECT_TRUE (wavData (tolerated[0]->getSourceFile()) == trackSlice (1, 0, 65536));

    // With 100 sectors gone the failed read is far more than a quarter second: no file.
    ASSERT_TRUE (image.truncateTo ((juce::int64) (image.getTrackSector (2) - 100) * 2352));
    // Twenty sectors of track 2 are left, 11760 samples, so not even the first read of 32768 can
    // be filled.
    EXPECT_TRUE (rip ({ { 2, 0.0, 0.0 } }).isEmpty());
    // The one file is from the tolerated rip above; the failed one left nothing behind.
    EXPECT_EQ (wavCount(), 1);
}

TEST_F (CDImportTest, AReadOnlyProjectKeepsTheFileButGetsNoItem)
{
    // The file is copied out first, since the project reference is dropped before the file is made
    // read-only. A new Project is then opened on it, so that it meets the file in its read-only
    // state.
    auto file = project->getFile();
    auto folder = project->getDirectory();
    ProjectManager::getInstance()->removeProject (file);
    project = nullptr;
    ASSERT_TRUE (file.setReadOnly (true));
    project = new Project (file);

    if (! project->isReadOnly())
        GTEST_SKIP() << "the file system lets this user write a read-only file";

    // No item is returned, yet the audio is still written, as the file count on the next line
    // shows.
    EXPECT_TRUE (rip ({ { 1, 0.0, 1.0 } }).isEmpty());
    EXPECT_EQ (getImportedFolder().getNumberOfChildFiles (juce::File::findFiles, "*.wav"), 1);
    file.setReadOnly (false);
}

//==============================================================================
namespace
{
    /** A track list over the image in a parent 500 pixels wide: label 110, bar 360 pixels. */
    struct TrackListFixture
    {
        explicit TrackListFixture (const juce::File& cue)
            : reader (CdReader::createReaderForSource (cue.getFullPathName(), true))
        {
            // The list stays null when no reader can be made, so each test checks it before use.
            if (reader == nullptr)
                return;

            list = std::make_unique<CDTrackComp> (*reader);
            parent.setSize (500, 300);
            parent.addAndMakeVisible (*list);
            // The rows are built after the list has its parent, since the list takes its width of
            // 500 from there.
            list->rebuildRows();
        }

        // The list goes first because it was built on a reference to the reader and is a child of
        // the parent component.
        ~TrackListFixture()     { list = nullptr; }

        juce::Component parent;
        std::unique_ptr<CdReader> reader;
        std::unique_ptr<CDTrackComp> list;
    };

    // A y ten pixels below the top of a row, which lies inside its box. With a margin of 4 and
    // rows of 22, row 1 gives 36.
    float rowY (int row)     { return (float) (CDTrackComp::topMargin + CDTrackComp::rowHeight * row + 10); }
}

TEST_F (CDImportTest, TheTrackListShowsTheDiscsRowsAndHitTestsItsBars)
{
    TrackListFixture f (image.cue);
    ASSERT_NE (f.list, nullptr);
    auto& list = *f.list;
    ASSERT_EQ (list.getRows().size(), 3);
    EXPECT_EQ (list.getRows()[0].text, "Track 1 (0:03)");
    // Track 2 lasts 1.6 s and shows as 0:01: times are cut to whole seconds, not rounded, as with
    // 245.9 below.
    EXPECT_EQ (list.getRows()[1].text, "Track 2 (0:01)");
    EXPECT_FALSE (list.getRows()[2].isAudio);
    EXPECT_EQ (list.getWidth(), 500);
    EXPECT_EQ (list.getHeight(), 200);
    EXPECT_EQ (list.getLabelWidth(), 110);
    EXPECT_EQ (list.getBarWidth(), 360);
    EXPECT_EQ (CDTrackComp::formatTrackTime (245.9), "4:05");
    EXPECT_EQ (CDTrackComp::formatTrackTime (3723.0), "1:02:03");

    struct Hit { int x, y, row; };
    // The bar runs from x 110 to 470, and a hit counts from 16 pixels to its left. The rows meet
    // without a gap, so y 25 is row 0 and y 26 is row 1. The data row can be hit as well; refusing
    // to select it is left to the mouse handling.
    const Hit hits[] = { { 93, 5, -1 }, { 94, 5, 0 }, { 470, 25, 0 }, { 471, 25, -1 }, { 200, 26, 1 },
                         { 200, 3, -1 }, { 200, 4 + 22 * 3 - 1, 2 }, { 200, 4 + 22 * 3, -1 } };

    for (auto& h : hits)
        EXPECT_EQ (list.getRowAt ({ h.x, h.y }), h.row) << h.x << ", " << h.y;

    // Samples along a bar, clamped at its ends.
    EXPECT_EQ (list.getSampleAt (0, 110), 0);
    // x 290 is 180 pixels into the 360-pixel bar, so half the track.
    EXPECT_EQ (list.getSampleAt (0, 290), track1Samples / 2);
    EXPECT_EQ (list.getSampleAt (0, 600), track1Samples);
    EXPECT_EQ (list.getSampleAt (1, 0), list.getRows()[1].start);
}

TEST_F (CDImportTest, ClicksAndShiftDragsSelectTracksAndRanges)
{
    TrackListFixture f (image.cue);
    ASSERT_NE (f.list, nullptr);
    auto& list = *f.list;
    fervaline_test::MouseDriver mouse (list, &services);
    const auto shift = juce::ModifierKeys::shiftModifier;
    // Gives both ends relative to the track's start, in stored order, so a reversed range shows up
    // as reversed.
    auto selection = [&] (int row) { auto& r = list.getRows().getReference (row);
                                     return juce::String (r.selectionStart - r.start) + ".." + juce::String (r.selectionEnd - r.start); };

    // The label area toggles the whole track; a data row never selects.
    mouse.click ({ 20.0f, rowY (0) });
    EXPECT_EQ (selection (0), "0.." + juce::String (track1Samples));
    EXPECT_NEAR (list.getTotalSelectedSeconds(), 3.0, 1.0e-9);
    mouse.click ({ 20.0f, rowY (0) });
    EXPECT_FALSE (list.getRows()[0].hasSelection());
    mouse.click ({ 20.0f, rowY (2) });
    EXPECT_FALSE (list.getRows()[2].hasSelection());

    // Shift in the bar of an unselected row selects it whole, then drags the nearer edge: the
    // end here, dragged to a quarter.
    mouse.dragFromTo ({ 400.0f, rowY (0) }, { 200.0f, rowY (0) }, 4, shift);
    EXPECT_EQ (selection (0), "0.." + juce::String (track1Samples / 4));
    EXPECT_TRUE (list.hasBeenClicked());

    // The start is nearer now; dragged past the end the range stays reversed and counts ordered.
    mouse.dragFromTo ({ 120.0f, rowY (0) }, { 290.0f, rowY (0) }, 4, shift);
    EXPECT_EQ (selection (0), juce::String (track1Samples / 2) + ".." + juce::String (track1Samples / 4));
    EXPECT_NEAR (list.getTotalSelectedSeconds(), 0.75, 1.0e-9);

    auto ranges = CDImportDialogue::getRangesToRip (list);
    ASSERT_EQ (ranges.size(), 1);
    EXPECT_EQ (ranges[0].trackNumber, 1);
    // The dialog puts the ends in order before the rip: 33075 and 66150 become 0.75 s and 1.5 s.
    // This matters because the rip takes a reversed range as running to the track's end.
    EXPECT_NEAR (ranges[0].start, 0.75, 1.0e-9);
    EXPECT_NEAR (ranges[0].end, 1.5, 1.0e-9);

    // A drag beyond the bar ends at the track's end, not past it.
    mouse.dragFromTo ({ 200.0f, rowY (0) }, { 490.0f, rowY (0) }, 4, shift);
    EXPECT_EQ (list.getRows()[0].getHigherEnd() - list.getRows()[0].start, track1Samples);

    // A plain click in a bar moves the preview there.
    mouse.down ({ 290.0f, rowY (1) });
    EXPECT_EQ (list.getPreviewPosition(), list.getRows()[1].start + track2Samples / 2);
    mouse.up ({ 290.0f, rowY (1) });

    list.selectAll();
    EXPECT_TRUE (list.getRows()[1].hasSelection());
    EXPECT_FALSE (list.getRows()[2].hasSelection());
    EXPECT_EQ (CDImportDialogue::getRangesToRip (list).size(), 2);
    list.selectNone();
    EXPECT_EQ (list.getTotalSelectedSeconds(), 0.0);
}

TEST_F (CDImportTest, APaintedRangeAndThePreviewMarkerLieAtTheirX)
{
    auto look = fervaline_test::applyBuiltInLook (false);
    TrackListFixture f (image.cue);
    ASSERT_NE (f.list, nullptr);
    auto& list = *f.list;
    list.setLookAndFeel (look.get());

    // Row 0 marked from a quarter to a half (x 200 to 290), the preview at three quarters (x 380).
    list.setSelection (0, track1Samples / 2, track1Samples / 4);
    list.setPreviewPosition (track1Samples * 3 / 4);
    auto painted = fervaline_test::paintToImage (list);
    const int y = (int) rowY (0);

    auto bar = painted.getPixelAt (150, y), inside = painted.getPixelAt (245, y);
    EXPECT_NE (inside, bar);
    EXPECT_EQ (painted.getPixelAt (150, y), painted.getPixelAt (330, y));     // outside on both sides
    // Pixels five inside and five outside each edge pin the painted range to x 200 and 290 without
    // depending on the edge pixels themselves.
    EXPECT_EQ (painted.getPixelAt (205, y), inside);
    EXPECT_EQ (painted.getPixelAt (285, y), inside);
    EXPECT_NE (painted.getPixelAt (195, y), inside);
    EXPECT_NE (painted.getPixelAt (295, y), inside);

    // The marker's points stick out above and below the row, at its x only.
    const int above = CDTrackComp::topMargin - 1, below = CDTrackComp::topMargin + CDTrackComp::rowBoxHeight;
    auto background = painted.getPixelAt (300, above);
    EXPECT_NE (painted.getPixelAt (380, above), background);
    EXPECT_NE (painted.getPixelAt (380, below), background);
    EXPECT_EQ (painted.getPixelAt (370, below), background);

    // Without a preview the same place is background.
    list.setPreviewPosition (-1);
    EXPECT_EQ (fervaline_test::paintToImage (list).getPixelAt (380, below), background);
    // The look is owned by this test, so the list lets go of it before it is destroyed.
    list.setLookAndFeel (nullptr);
}

//==============================================================================
TEST_F (CDImportTest, TheDialogFollowsTheDriveAndTheDiscAndWantsASecondToRecord)
{
    if (CdReader::getAvailableCDNames().size() != 1)
        GTEST_SKIP() << "the machine has CD drives of its own, which come first";

    auto results = std::make_shared<ImportResults>();
    auto dialog = std::make_unique<CDImportDialogue> (*project, results);
    ASSERT_NE (dialog->getTrackList(), nullptr);
    EXPECT_EQ (dialog->getTrackList()->getRows().size(), 3);
    EXPECT_EQ (dialog->getStatusText(), "Total time to record: 0 secs");
    // The drive choice is there just when more than one drive is listed, so with this single image
    // it must be missing.
    EXPECT_EQ (dialog->getPropertySet().findComponent ("CD Drive") != nullptr, dialog->getDriveNames().size() > 1);
    EXPECT_NE (dialog->getPropertySet().findComponent ("Start Recording"), nullptr);

    // Less than a second marked: a warning, and the dialog stays.
    dialog->getTrackList()->setSelection (0, 0, 44099);
    services.clearShownItems();
    dialog->setProperty ("Start Recording", true);
    auto shown = services.getShownItems();
    ASSERT_FALSE (shown.empty());
    EXPECT_EQ (shown.back().kind, "warning");
    EXPECT_EQ (shown.back().text, "No audio was selected for recording");
    EXPECT_TRUE (results->isEmpty());

    // Select All counts the audio tracks only, in the status line at once.
    dialog->setProperty ("Select All", true);
    EXPECT_EQ (dialog->getStatusText(), "Total time to record: " + juce::RelativeTime ((track1Samples + track2Samples) / 44100.0).getDescription());

    // The disc goes: the rows go with it, at the next timer call.
    ASSERT_TRUE (image.cue.moveFileTo (image.cue.getSiblingFile ("away.cue")));
    // The timer callback is called directly, so the test need not wait for the real timer. The
    // setting still lists the path, so the drive remains and its disc is gone; that gives a
    // different status text from having no drive, tested at the end.
    dialog->timerCallback();
    EXPECT_EQ (dialog->getTrackList(), nullptr);
    EXPECT_EQ (dialog->getStatusText(), "No audio tracks on this disc");
    EXPECT_EQ (dialog->getPropertySet().findComponent ("Start Recording"), nullptr);
    EXPECT_NE (dialog->getPropertySet().findComponent ("Time to Record"), nullptr);

    // And comes back: a new list.
    ASSERT_TRUE (image.cue.getSiblingFile ("away.cue").moveFileTo (image.cue));
    dialog->timerCallback();
    ASSERT_NE (dialog->getTrackList(), nullptr);
    // The list is a new object, so the earlier Select All has not carried over.
    EXPECT_FALSE (dialog->getTrackList()->getRows()[0].hasSelection());

    // No drive at all says so (only where the machine has no CD device of its own).
    GlobalFunctions::setSettingValue (imageFilesKey, juce::String());
    dialog->timerCallback();
    EXPECT_EQ (dialog->getTrackList(), nullptr);

    if (dialog->getDriveNames().isEmpty())
        EXPECT_EQ (dialog->getStatusText(), "No CD drive was found");
}

TEST_F (CDImportTest, StartRecordingClosesTheDialogAndRipsTheMarkedRanges)
{
    if (CdReader::getAvailableCDNames().size() != 1)
        GTEST_SKIP() << "the machine has CD drives of its own, which come first";

    auto results = std::make_shared<ImportResults>();
    // The dialog deletes itself after closing, so it is made on the heap and watched through a
    // SafePointer, which turns null when that happens. The results are shared so that they outlive
    // it.
    juce::Component::SafePointer<CDImportDialogue> dialog (new CDImportDialogue (*project, results));
    ASSERT_NE (dialog->getTrackList(), nullptr);
    // Marks the first second of track 2 with its ends reversed. Exactly 44100 samples is enough to
    // record, and the file must hold that first second rather than the rest of the track.
    dialog->getTrackList()->setSelection (1, dialog->getTrackList()->getRows()[1].start + 44100,
                                          dialog->getTrackList()->getRows()[1].start);
    dialog->setProperty ("Start Recording", true);

    // Waits for both the closed dialog and the finished item, whichever comes first.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return dialog == nullptr && results->size() == 1; }, 20000));
    EXPECT_EQ (results->getFirst()->getName(), "CD Track 2");
    EXPECT_TRUE (wavData (results->getFirst()->getSourceFile()) == trackSlice (1, 0, 44100));
}

TEST_F (CDImportTest, TheLaunchedDialogPaintsOnTheDesktop)
{
    if (CdReader::getAvailableCDNames().size() != 1)
        GTEST_SKIP() << "the machine has CD drives of its own, which come first";

    if (! fervaline_test::hasDisplay())
        GTEST_SKIP() << "no display";

    juce::Component::SafePointer<CDImportDialogue> dialog (new CDImportDialogue (*project, std::make_shared<ImportResults>()));
    // The qualified name calls the base class's launch directly. The message loop then has to run
    // for the window to open and paint.
    dialog->StandardDialogueBox::launch();
    fervaline_test::pumpFor (2500);
    ASSERT_NE (dialog.getComponent(), nullptr);
    EXPECT_TRUE (dialog->isOnDesktop());
    EXPECT_GT (dialog->getWidth(), 600);
    auto image = dialog->createComponentSnapshot (dialog->getLocalBounds());
    EXPECT_FALSE (image.isNull());
    dialog->closeButtonPressed();
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return dialog == nullptr; }, 5000));
}

TEST_F (CDImportTest, ThePreviewFollowsTheSharedLevelAndPlaysAudioTracksOnly)
{
    auto reader = CdReader::createReaderForSource (image.cue.getFullPathName(), true);
    ASSERT_NE (reader, nullptr);
    PreviewVolume::getInstance()->setVolumeDb (-6.0f, 0);
    CDPlayer player (*reader);
    // A level of -6 dB is a gain of about 0.501, and the player has it from construction, before
    // any timer call.
    EXPECT_NEAR (player.getGain(), juce::Decibels::decibelsToGain (-6.0f), 1.0e-4);

    // A change of the level reaches a player already playing, on its next timer call.
    PreviewVolume::getInstance()->setVolumeDb (-100.0f, 0);
    // JUCE turns -100 dB into a gain of exactly zero, which is why the comparison can be exact.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return player.getGain() == 0.0f; }, 2000));
    PreviewVolume::getInstance()->setVolumeDb (0.0f, 0);

    // Player tracks count from 0, so the data track is 2 here, though it is 3 in a rip range.
    // Asking for it starts nothing and leaves the current track at -1.
    player.playTrack (2, 0.0);      // the data track
    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (player.getCurrentTrack(), -1);
    player.playTrack (0, 1.0);
    EXPECT_TRUE (player.isPlaying());
    player.stop();
    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (player.getPositionInTrack(), 0.0);
}

TEST_F (CDImportTest, WithTwoDrivesTheDialogOffersAChoiceAndOpensTheOneChosen)
{
    fervaline_test::CdImage second;
    ASSERT_TRUE (second.create (appDataFolder.getChildFile ("discs"), "second", { 44100 }, false));
    GlobalFunctions::setSettingValue (imageFilesKey, image.cue.getFullPathName() + ";" + second.cue.getFullPathName());

    if (CdReader::getAvailableCDNames().size() != 2)
        GTEST_SKIP() << "the machine has CD drives of its own, which come first";

    CDImportDialogue dialog (*project, std::make_shared<ImportResults>());
    EXPECT_NE (dialog.getPropertySet().findComponent ("CD Drive"), nullptr);
    ASSERT_NE (dialog.getTrackList(), nullptr);
    EXPECT_EQ (dialog.getTrackList()->getRows().size(), 3);

    dialog.setProperty ("CD Drive", second.cue.getFullPathName());
    // The property holds the new name at once, but the disc is opened at the next timer call, so
    // the row count is checked after that.
    EXPECT_EQ (dialog.getProperty ("CD Drive").toString(), second.cue.getFullPathName());
    dialog.timerCallback();
    ASSERT_NE (dialog.getTrackList(), nullptr);
    EXPECT_EQ (dialog.getTrackList()->getRows().size(), 1);

    // A name that is no drive falls back to the first; a changed list starts from the first too.
    dialog.setProperty ("CD Drive", "/nowhere.cue");
    dialog.timerCallback();
    EXPECT_EQ (dialog.getSelectedDrive(), 0);
    dialog.setProperty ("CD Drive", second.cue.getFullPathName());
    dialog.timerCallback();
    // Swaps the two images. The first drive is now the one-track image, so the list ends with a
    // single row.
    GlobalFunctions::setSettingValue (imageFilesKey, second.cue.getFullPathName() + ";" + image.cue.getFullPathName());
    dialog.timerCallback();
    EXPECT_EQ (dialog.getSelectedDrive(), 0);
    ASSERT_NE (dialog.getTrackList(), nullptr);
    EXPECT_EQ (dialog.getTrackList()->getRows().size(), 1);
}
