/*
 * Feeds small recorder projects, built as bytes or text in a temporary folder, to HDRProjectFile
 * and TextRecorderProjectFile and compares the resulting Edit and project with what was put in.
 * The helpers build a binary project from the inside out: PrjWriter makes a body, chunk() puts a
 * tag and length before it, and join() strings the chunks together. The fixture owns a project, an
 * Edit that is an item of it, and a recorder folder; describeTracks() turns the Edit into text so
 * that one comparison covers names, mutes, clip times and sources. Tests that go through the
 * commands or the menu must queue their answers in the services first, because the calls use them
 * up as they run.
 */
#include "../ui/support/WindowTest.h"
#include "support/fervaline_TestSupport.h"
#include "import/HDRProjectFile.h"
#include "import/RecorderProjectImport.h"
#include "import/TextRecorderProjectFile.h"
#include "ui/workspace/FileImport.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

using namespace fervaline_engine;

namespace
{
    //==============================================================================
    /** Writes a hard-disk recorder project the way the recorder lays it out: little-endian
        numbers, length-prefixed 8-bit names, tagged chunks. */
    struct PrjWriter
    {
        juce::MemoryOutputStream out;

        // The writers return the object itself, so a record reads as one chain in file order. The
        // cast keeps the low eight bits.
        PrjWriter& int8 (int v)             { out.writeByte ((char) v); return *this; }
        PrjWriter& int32 (int v)            { out.writeInt (v); return *this; }
        PrjWriter& int64 (juce::int64 v)    { out.writeInt64 (v); return *this; }
        PrjWriter& skip (int n)             { for (int i = 0; i < n; ++i) out.writeByte (0); return *this; }

        // One length byte, then one byte per character, so a name can hold at most 255 characters.
        // The cast keeps the low byte of each character, which is right for Latin-1 text but not
        // for characters beyond it.
        PrjWriter& name (const juce::String& s)
        {
            out.writeByte ((char) s.length());

            for (auto c : s)
                out.writeByte ((char) c);

            return *this;
        }

        juce::MemoryBlock getData() const   { return out.getMemoryBlock(); }
    };

    /** A chunk of the body, its length field the body's size unless another is claimed. */
    juce::MemoryBlock chunk (const char* tag, const juce::MemoryBlock& body, std::optional<int> claimedLength = {})
    {
        juce::MemoryOutputStream out;
        out.write (tag, 4);
        // A claimed length changes the header alone and the body stays as given. That is how the
        // broken-file rows announce -5 bytes, or more bytes than follow.
        out.writeInt (claimedLength.value_or ((int) body.getSize()));
        out << body;
        return out.getMemoryBlock();
    }

    juce::MemoryBlock digc (int rate)       { PrjWriter w; w.int32 (rate).int8 (0); return chunk ("digc", w.getData()); }

    // In the file an ID ties the lists together: an event names its source and track by ID, not by
    // position. The active field is the number, from 1, of the virtual track that is heard; clips
    // on the others land on muted tracks.
    struct TrackRecord { int id, active, muted; juce::String name; };
    struct SourceRecord { int id; juce::String file; };
    // Times are in seconds here and become samples in plyl(). An event with flagged set is
    // expected to be left out of the import.
    struct EventRecord { int source, track, virtualTrack, flagged; double start, length, offset; juce::String name; };

    constexpr int rate = 48000;

    // A count of zero or more replaces the real number of records, so a test can announce 1000
    // tracks and supply one. The default of -1 writes the true count.
    juce::MemoryBlock trkl (const std::vector<TrackRecord>& records, int count = -1)
    {
        PrjWriter w;
        w.int32 (count >= 0 ? count : (int) records.size());

        for (auto& r : records)
        {
            // Ten fixed bytes, then the track's name and a second one that must not show up in any
            // result. Calling it "unused" would make a reader that picks the wrong name visible in
            // describeTracks().
            w.int32 (r.id).skip (4).int8 (r.active).int8 (r.muted).name (r.name).name ("unused");

            // The eight virtual track names follow in order, so an event on virtual track 2 of
            // "Drums" gives a track called "Drums-v2".
            for (int v = 1; v <= 8; ++v)
                w.name ("v" + juce::String (v));
        }

        return chunk ("trkl", w.getData());
    }

    juce::MemoryBlock srcl (std::initializer_list<SourceRecord> records)
    {
        PrjWriter w;
        // Here four bytes come before the count, unlike in the track and event lists, which open
        // with it.
        w.skip (4).int32 ((int) records.size());

        for (auto& r : records)
            w.int32 (r.id).skip (10).name (r.file).name ("unused");

        return chunk ("srcl", w.getData());
    }

    juce::MemoryBlock plyl (std::initializer_list<EventRecord> records, int count = -1)
    {
        PrjWriter w;
        w.int32 (count >= 0 ? count : (int) records.size());

        // At 48000 Hz the "kick" event of the first test, start 1.0, length 0.5 and offset 0.25,
        // is written as 48000, 24000 and 12000 samples. The start has to be 64 bits wide: 172800
        // seconds are 8294400000 samples, more than 32 bits can hold.
        for (auto& r : records)
            w.skip (8).int32 (r.source).int32 (r.track).int8 (r.virtualTrack).int8 (r.flagged).skip (2)
             .int32 ((int) (r.length * rate)).int64 ((juce::int64) (r.start * rate)).int32 ((int) (r.offset * rate))
             .skip (30).name (r.name);

        return chunk ("plyl", w.getData());
    }

    void writeData (const juce::File& f, const juce::MemoryBlock& data)
    {
        f.replaceWithData (data.getData(), data.getSize());
    }

    /** A second of sine by sox, as a recorder's take. */
    bool makeWav (const juce::File& f, int sampleRate)
    {
        f.getParentDirectory().createDirectory();
        juce::ChildProcess sox;
        // The arguments ask for two seconds of sound, and a later test relies on that when it
        // reads the item's length. start() only launches sox, so the file is looked for after the
        // process has ended; a missing sox makes this return false.
        return sox.start (juce::StringArray { "sox", "-n", "-r", juce::String (sampleRate), "-c", "1", "-b", "16",
                                              f.getFullPathName(), "synth", "2", "sine", "440" })
            && sox.waitForProcessToFinish (20000) && f.existsAsFile();
    }

    juce::File fixture (const juce::String& path)
    {
        return fervaline_test::getTestSourceFolder().getChildFile ("fixtures/recorder").getChildFile (path);
    }

    // The chunks keep the order they are given in, which lets a test put events before the sample
    // rate they depend on.
    juce::MemoryBlock join (std::initializer_list<juce::MemoryBlock> chunks)
    {
        juce::MemoryBlock all;

        for (auto& c : chunks)
            all.append (c.getData(), c.getSize());

        return all;
    }

    //==============================================================================
    /** An Edit that is an item of a listed project, with a recorder's folder beside it. */
    class RecorderProjectImportTest  : public fervaline_test::WindowTest
    {
    protected:
        // If an assertion fails here, gtest skips the test body but still runs TearDown(), which
        // therefore has to cope with members that were never set.
        void SetUp() override
        {
            WindowTest::SetUp();
            auto folder = appDataFolder.getChildFile ("Song");
            folder.createDirectory();
            auto* projects = ProjectManager::getInstance();
            project = projects->createProjectFile (folder.getChildFile ("Song.fervaline"), projects->getActiveProjectsFolder());
            ASSERT_NE (project, nullptr);
            ASSERT_TRUE (fervaline_test::deliverPendingMessages());

            auto editFile = folder.getChildFile ("Song.fervalineedit");
            editFile.replaceWithText ("<EDIT/>");
            editItem = project->createNewItem (editFile, "edit", "Song", {}, 1, false);
            ASSERT_NE (editItem, nullptr);
            // Needs editItem, whose ID and file the Edit is built from, so it comes after the item
            // has been created.
            openFreshEdit();

            recorder = appDataFolder.getChildFile ("recorder");
            recorder.createDirectory();
        }

        void TearDown() override
        {
            // The Edit goes first and the references to the item and project next, so that none of
            // them is still held here when the project manager is reset.
            edit.reset();
            editItem = nullptr;
            project = nullptr;
            ProjectManager::resetForTests();
            WindowTest::TearDown();
        }

        /** The Edit of the item, without the tracks a new Edit starts with. */
        void openFreshEdit()
        {
            edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, editItem->getID(), editItem->getSourceFile());

            // With no tracks left, whatever describeTracks() lists or a test counts afterwards
            // came from the import.
            for (auto* t : collectAudioTracks (*edit))
                edit->deleteTrack (t);
        }

        /** Each audio track as "name[ muted]: clip@start+length/offset<item:category>, ...". */
        juce::String describeTracks() const
        {
            juce::StringArray lines;

            for (auto* t : collectAudioTracks (*edit))
            {
                juce::StringArray clips;

                for (auto* c : t->getClips())
                {
                    // The clip's source is looked up in the project, so the text also proves that
                    // the take was registered there. A source the project does not know prints as
                    // "?".
                    auto item = project->getProjectItemForID (c->getSourceID());
                    clips.add (c->getName() + "@" + juce::String (c->getStart(), 2) + "+" + juce::String (c->getLength(), 2)
                               + "/" + juce::String (c->getOffset(), 2)
                               + "<" + (item != nullptr ? item->getName() + ":" + juce::String (item->getCategory()) : "?") + ">");
                }

                lines.add (t->getName() + (t->isMuted (false) ? " muted" : "") + ": " + clips.joinIntoString (", "));
            }

            return lines.joinIntoString ("\n");
        }

        Project::Ptr project;
        ProjectItem::Ptr editItem;
        juce::File recorder;
    };
}

//==============================================================================
// One file that holds every rule of the layout: chunks out of order and an unknown one, repeated
// IDs, flagged and orphan events, virtual tracks, the 48-hour limit and an existing track reused.
TEST_F (RecorderProjectImportTest, AHardDiskRecorderProjectBecomesTracksClipsAndImportedItems)
{
    // One track is put back on purpose: the import should take it over and rename it before it
    // adds others.
    edit->ensureNumberOfAudioTracks (1);
    auto* existing = collectAudioTracks (*edit).getFirst();
    existing->setName ("Old");

    auto prj = recorder.getChildFile ("session.prj");
    recorder.getChildFile ("b.wav").replaceWithText ("x");
    // The file really exists, so its absence from the project later shows that the name was
    // refused, not that the file was missing.
    recorder.getParentDirectory().getChildFile ("escape.wav").replaceWithText ("x");
    // The event list comes before the rate, tracks and sources, so events can be placed only once
    // the whole file has been read. Source 100 and track 3 appear twice and the later record wins:
    // the kick plays c.wav and the riff lands on "Gtr2".
    writeData (prj, join ({ chunk ("junk", PrjWriter().int32 (7).getData()),
                                 plyl ({ { 100, 1, 2, 0, 1.0, 0.5, 0.25, "kick" },
                                         { 101, 1, 5, 0, 2.0, 1.0, 0.0, "snare" },
                                         { 101, 3, 1, 0, 3.0, 1.0, 0.0, "riff" },
                                         { 101, 1, 3, 1, 4.0, 1.0, 0.0, "flagged" },
                                         { 999, 1, 4, 0, 5.0, 1.0, 0.0, "no source" },
                                         { 101, 1, 9, 0, 5.0, 1.0, 0.0, "no such virtual track" },
                                         { 101, 77, 6, 0, 6.0, 1.0, 0.0, "unknown track" },
                                         { 101, 1, 5, 0, 172800.0, 1.0, 0.0, "too late" },
                                         { 102, 1, 5, 0, 7.0, 1.0, 0.0, "outside" } }),
                                 digc (rate),
                                 trkl ({ { 1, 5, 0, "Drums" }, { 2, 1, 1, "Bass" }, { 3, 1, 0, "Gtr" }, { 3, 2, 0, "Gtr2" } }),
                                 srcl ({ { 100, "first.wav" }, { 101, "b.wav" }, { 100, "c.wav" }, { 102, "../escape.wav" } }) }));

    // The project already holds the Edit's own item, so the imported ones are counted as a
    // difference.
    const int itemsBefore = project->getNumItems();
    ASSERT_TRUE (HDRProjectFile::import (prj, *edit));

    EXPECT_EQ (collectAudioTracks (*edit).getFirst(), existing) << "the first track is reused";
    // Drums has virtual track 5 active, so v5 is heard while v2 and v6 are muted. The event for
    // track 77, which no record has, falls to Drums. Bass and Gtr have no events and keep their
    // plain names, and Bass is muted by its own flag. The flagged event, the one without a source,
    // the one on virtual track 9, the one at 172800 s and the one from "../escape.wav" leave no
    // clip.
    EXPECT_EQ (describeTracks(),
               "Drums-v2 muted: kick@1.00+0.50/0.25<c:5>\n"
               "Drums-v5: snare@2.00+1.00/0.00<b:5>\n"
               "Drums-v6 muted: unknown track@6.00+1.00/0.00<b:5>\n"
               "Bass muted: \n"
               "Gtr: \n"
               "Gtr2-v1 muted: riff@3.00+1.00/0.00<b:5>");
    EXPECT_EQ (project->getNumItems() - itemsBefore, 2) << "c.wav (missing, still registered) and b.wav, once each";
    EXPECT_NE (project->getProjectItemForFile (recorder.getChildFile ("b.wav")), nullptr);
    EXPECT_EQ (project->getProjectItemForFile (recorder.getParentDirectory().getChildFile ("escape.wav")), nullptr);
}

// A broken file changes nothing; each row is one way a file can be broken.
TEST_F (RecorderProjectImportTest, AHardDiskRecorderFileThatDoesNotParseLeavesTheEditAsItWas)
{
    // Valid parts shared by the rows, so that each row differs from the control in one respect and
    // a refusal can be put down to it.
    const auto tracks = trkl ({ { 1, 1, 0, "Drums" } });
    const auto sources = srcl ({ { 100, "a.wav" } });
    const auto events = plyl ({ { 100, 1, 1, 0, 0.0, 1.0, 0.0, "a" } });

    struct Case { const char* name; juce::MemoryBlock data; bool parses; };
    const Case cases[] = {
        { "whole (control)",              join ({ digc (rate), tracks, sources, events }), true },
        { "no source list",               join ({ digc (rate), tracks, events }), false },
        { "no sample rate",               join ({ tracks, sources, events }), false },
        { "a zero sample rate",           join ({ digc (0), tracks, sources, events }), false },
        { "a negative chunk length",      join ({ digc (rate), chunk ("junk", {}, -5), tracks, sources, events }), false },
        { "a chunk longer than 4 MiB",    join ({ digc (rate), chunk ("junk", {}, 4 * 1024 * 1024 + 1), tracks, sources, events }), false },
        { "a count past the data",        join ({ digc (rate), trkl ({ { 1, 1, 0, "Drums" } }, 1000), sources, events }), false },
        { "a huge track count",           join ({ digc (rate), trkl ({ { 1, 1, 0, "Drums" } }, 0x7fffffff), sources, events }), false },
        { "a huge event count",           join ({ digc (rate), tracks, sources, plyl ({ { 100, 1, 1, 0, 0.0, 1.0, 0.0, "a" } }, 0x7fffffff) }), false },
        { "a header past the padded end", join ({ digc (rate), tracks, sources, chunk ("junk", {}, 8192 - 4) }), false },
        { "more tracks than one Edit gets", join ({ digc (rate), trkl (std::vector<TrackRecord> (1025, { 1, 1, 0, "t" })), sources, events }), false },
        { "empty",                        {}, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new Edit for each row keeps the track of a row that imports from being counted in the
        // next.
        openFreshEdit();
        auto prj = recorder.getChildFile ("broken.prj");
        // JUCE deletes the file when it is given no bytes, so the last row meets a path with
        // nothing there instead of the previous row's data.
        prj.replaceWithData (c.data.getData(), c.data.getSize());

        EXPECT_EQ (HDRProjectFile::import (prj, *edit), c.parses);
        // Counting tracks as well as checking the result catches an import that reports failure
        // after it has already begun to change the Edit.
        EXPECT_EQ (collectAudioTracks (*edit).size(), c.parses ? 1 : 0);
    }

    EXPECT_FALSE (HDRProjectFile::import (recorder.getChildFile ("missing.prj"), *edit));
}

// The fixture written by python's struct (make_prj_fixtures.py), with sox takes beside it: an
// unsigned name length of 200 with a Latin-1 letter (the track keeps 64 of them), and a source
// name that climbs out refused.
TEST_F (RecorderProjectImportTest, AHardDiskRecorderFileWrittenElsewhereImportsWithItsTakes)
{
    ASSERT_TRUE (fixture ("session.prj").copyFileTo (recorder.getChildFile ("session.prj")));
    ASSERT_TRUE (makeWav (recorder.getChildFile ("kick.wav"), 44100));
    ASSERT_TRUE (makeWav (recorder.getChildFile ("bass.wav"), 44100));
    ASSERT_TRUE (makeWav (recorder.getParentDirectory().getChildFile ("outside.wav"), 44100));
    const int itemsBefore = project->getNumItems();

    ASSERT_TRUE (HDRProjectFile::import (recorder.getChildFile ("session.prj"), *edit));

    // The clip lengths come from the recorder's events, not from the takes, which are two seconds
    // long. The third name is "Café " plus 195 letters, 200 in all; after the cut to 64 it keeps
    // 59 of them.
    EXPECT_EQ (describeTracks(),
               "Drums-take1: kick@0.00+1.00/0.00<kick:5>\n"
               "Bass-take3 muted: bass@0.50+0.50/0.25<bass:5>\n"
               + (juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 ")) + juce::String::repeatedString ("x", 195)).substring (0, 64)
               + ": ");
    EXPECT_EQ (project->getNumItems() - itemsBefore, 2);
    EXPECT_EQ (project->getProjectItemForFile (recorder.getParentDirectory().getChildFile ("outside.wav")), nullptr);

    auto kick = project->getProjectItemForFile (recorder.getChildFile ("kick.wav"));
    ASSERT_NE (kick, nullptr);
    EXPECT_NEAR (kick->getLength(), 2.0, 0.01) << "the item reads the take itself";
}

// An Edit of no project gets nothing: the command says so before it asks for a file.
TEST_F (RecorderProjectImportTest, AnEditOfNoProjectIsToldSoAndGetsNothing)
{
    auto orphan = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID(), appDataFolder.getChildFile ("orphan.fervalineedit"));

    for (auto* t : collectAudioTracks (*orphan))
        orphan->deleteTrack (t);

    auto prj = recorder.getChildFile ("session.prj");
    // The project itself is whole, so the refusal by the direct import at the end can only come
    // from the Edit having no project.
    writeData (prj, join ({ digc (rate), trkl ({ { 1, 1, 0, "Drums" } }), srcl ({ { 100, "a.wav" } }),
                            plyl ({ { 100, 1, 1, 0, 0.0, 1.0, 0.0, "a" } }) }));

    for (auto command : { &importHDRProject, &importTextRecorderProject })
    {
        // Cleared for each command, or the first command's warning would be counted again for the
        // second.
        services.clearShownItems();
        command (*orphan);

        int told = 0, asked = 0;

        for (auto& shown : services.getShownItems())
        {
            told += shown.kind == "warning" && shown.text.contains ("no project") ? 1 : 0;
            asked += shown.kind == "file" ? 1 : 0;
        }

        EXPECT_EQ (told, 1);
        EXPECT_EQ (asked, 0);
        EXPECT_EQ (collectAudioTracks (*orphan).size(), 0);
    }

    EXPECT_FALSE (HDRProjectFile::import (prj, *orphan));
    EXPECT_EQ (collectAudioTracks (*orphan).size(), 0);
}

//==============================================================================
namespace
{
    // With the rate AC44, 44100 Hz, the first region starts at AC44, 1 s, is 15888 long, 88200
    // samples or 2 s, and has an offset of 5622, 22050 samples or 0.5 s. The lists claim 1, 0 and
    // 2 regions in turn, so the first region goes to Kick, none to the second track, and F9 and F2
    // to Snare. The fourth region is beyond the three claimed and is dropped.
    const char* const radarText =
        "begin=song\n"
        "SONGNAME=Live Set\n"
        "SampleRate=0000AC44\n"
        "TrackName00=Kick\n"
        "TrackName02=Snare\n"
        "END=Song\n"
        "\r\n"
        "   \n"
        "BEGIN=RegionList\nRegionCount=1\nEND=RegionList\n"
        "BEGIN=RegionList\nRegionCount=0\nEND=RegionList\n"
        "BEGIN=Region\nFileID=F1\nStartSample=0000AC44\nFileOffset=5622\nRegionLength=15888\nEND=Region\n"
        "BEGIN=RegionList\nRegionCount=2\nEND=RegionList\n"
        "BEGIN=Region\nFileID=F9\nStartSample=0\nFileOffset=0\nRegionLength=AC44\nEND=Region\n"
        "BEGIN=Region\nFileID=  F2 \nStartSample=15888\nFileOffset=0\nRegionLength=AC44\nEND=Region\n"
        "BEGIN=Region\nFileID=F1\nStartSample=0\nFileOffset=0\nRegionLength=AC44\nEND=Region\n";
}

// Sections in any case and in any order of regions, hexadecimal numbers, a list of no regions
// that still takes its track, a missing file skipped, a value's trailing space kept, and the
// regions past the counts ignored.
TEST_F (RecorderProjectImportTest, AMultitrackRecorderProjectBecomesTracksClipsAndTheSongsName)
{
    // Takes are looked for in "Audio Files" beside the folder that holds the song file, so the two
    // folders need the same parent.
    auto audio = recorder.getChildFile ("Audio Files");
    audio.createDirectory();
    audio.getChildFile ("F1.wav").replaceWithText ("x");
    // The space before the dot is intended: the file's "  F2 " loses its leading spaces and keeps
    // the trailing one, and ".wav" is added to what remains.
    audio.getChildFile ("F2 .wav").replaceWithText ("x");
    auto songFile = recorder.getChildFile ("Songs").getChildFile ("live.txt");
    songFile.getParentDirectory().createDirectory();
    songFile.replaceWithText (radarText);

    ASSERT_TRUE (TextRecorderProjectFile::import (songFile, *edit));

    // The second track has no TrackName01 and gets the name "Track 2". F9 has no file and leaves
    // no clip, unlike in the binary format, where a missing take is still registered.
    EXPECT_EQ (describeTracks(),
               "Kick: F1@1.00+2.00/0.50<F1:5>\n"
               "Track 2: \n"
               "Snare: F2 @2.00+1.00/0.00<F2 :5>");
    EXPECT_EQ (editItem->getName(), "Live Set");

    TextRecorderProjectFile radar;
    // Digits that look decimal are read as hexadecimal too: 44100 becomes 4 * 65536 + 4 * 4096 +
    // 256 = 278784.
    ASSERT_TRUE (radar.parseLines ("BEGIN=Song\nSongName=x\nSampleRate=44100\nEND=Song"));
    ASSERT_TRUE (radar.createEdit (*edit));
    EXPECT_EQ (radar.getSampleRate(), 278784.0) << "every number is hexadecimal";
}

// The hand-written file (CR LF lines, keys in every case, sections of one name in another case):
// names that climb out of "Audio Files" or into a folder of it are refused even where such a file
// exists, and a region without its end closes the list.
TEST_F (RecorderProjectImportTest, AHandWrittenMultitrackRecorderFileImportsItsTakesAndRefusesOthers)
{
    auto root = recorder.getChildFile ("text");
    auto songFile = root.getChildFile ("Songs/live.txt");
    songFile.getParentDirectory().createDirectory();
    ASSERT_TRUE (fixture ("text/Songs/live.txt").copyFileTo (songFile));
    ASSERT_TRUE (makeWav (root.getChildFile ("Audio Files/vox1.wav"), 48000));
    ASSERT_TRUE (makeWav (root.getChildFile ("Audio Files/keys1.wav"), 48000));
    // Decoys: "../vox1" with ".wav" added would reach the first, and "keys1/" the second. Both are
    // real takes, so a missing file cannot be what keeps them out.
    ASSERT_TRUE (makeWav (root.getChildFile ("vox1.wav"), 48000));
    ASSERT_TRUE (makeWav (root.getChildFile ("Audio Files/keys1/.wav"), 48000));
    const int itemsBefore = project->getNumItems();

    ASSERT_TRUE (TextRecorderProjectFile::import (songFile, *edit));

    EXPECT_EQ (describeTracks(),
               "Vox: vox1@1.00+0.50/0.00<vox1:5>\n"
               "Keys: keys1@2.00+1.00/0.25<keys1:5>");
    EXPECT_EQ (editItem->getName(), "Night Take");
    EXPECT_EQ (project->getNumItems() - itemsBefore, 2);
    EXPECT_EQ (project->getProjectItemForFile (root.getChildFile ("vox1.wav")), nullptr);
}

// The song's name renames the Edit's file under the open Edit: what the Edit saves next must land
// in the file its item now names, or reopening the Edit would show it without the import.
TEST_F (RecorderProjectImportTest, AfterTheSongRenamedTheEditsFileTheEditSavesIntoIt)
{
    auto root = recorder.getChildFile ("text");
    root.getChildFile ("Audio Files").createDirectory();
    auto songFile = root.getChildFile ("Songs/song");
    songFile.getParentDirectory().createDirectory();
    songFile.replaceWithText ("BEGIN=Song\nSongName=Live Set\nSampleRate=AC44\nTrackName00=Vox\nEND=Song\n"
                              "BEGIN=RegionList\nRegionCount=1\nEND=RegionList");
    const auto oldFile = editItem->getSourceFile();

    ASSERT_TRUE (TextRecorderProjectFile::import (songFile, *edit));
    // The test runs the message loop until the item names another file, since the rename need not
    // be finished when import() returns.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return editItem->getSourceFile() != oldFile; }));
    EXPECT_EQ (editItem->getSourceFile().getFileName(), "Live Set.fervalineedit");
    EXPECT_FALSE (oldFile.existsAsFile());

    // The save is forced so that it writes whether or not the Edit counts as changed; the checks
    // below need a fresh write to see which file it goes to.
    ASSERT_TRUE (edit->save ({ .saveEvenIfUnchanged = true }));
    EXPECT_TRUE (editItem->getSourceFile().loadFileAsString().contains ("Vox"));
    EXPECT_FALSE (oldFile.existsAsFile()) << "the save made the old file again";
}

TEST_F (RecorderProjectImportTest, AMultitrackRecorderFileThatDoesNotParseChangesNothing)
{
    // imports is the expected result and itemName the name the Edit's item should have afterwards:
    // "Song" where nothing may change, otherwise the song's name as cleaned for use.
    struct Case { const char* name; const char* text; bool audioFolder, imports; const char* itemName; };
    // The two rates sit on either side of the limit: 3E7 is 999 and is refused, 3E8 is 1000 and
    // passes. "../a/b" comes out as "ab", without its dots and separators. A region list that
    // never ends does not fail the import, it just yields no track.
    const Case cases[] = {
        { "whole (control)",            "BEGIN=Song\nSongName=New\nSampleRate=AC44\nEND=Song\nBEGIN=RegionList\nRegionCount=1\nEND=RegionList", true, true, "New" },
        { "no Audio Files folder",      "BEGIN=Song\nSongName=New\nSampleRate=AC44\nEND=Song", false, false, "Song" },
        { "a line without =",           "BEGIN=Song\nSongName=New\nSampleRate AC44\nEND=Song", true, false, "Song" },
        { "no song",                    "SongName=New\nSampleRate=AC44", true, false, "Song" },
        { "a song without its end",     "BEGIN=Song\nSongName=New\nSampleRate=AC44", true, false, "Song" },
        { "an empty name",              "BEGIN=Song\nSongName=\nSampleRate=AC44\nEND=Song", true, false, "Song" },
        { "a rate below 1000",          "BEGIN=Song\nSongName=New\nSampleRate=3E7\nEND=Song", true, false, "Song" },
        { "a rate of 1000 (control)",   "BEGIN=Song\nSongName=New\nSampleRate=3E8\nEND=Song", true, true, "New" },
        { "a name with a separator",    "BEGIN=Song\nSongName=../a/b\nSampleRate=AC44\nEND=Song", true, true, "ab" },
        { "a region list without end",  "BEGIN=Song\nSongName=New\nSampleRate=AC44\nEND=Song\nBEGIN=RegionList\nRegionCount=1", true, true, "New" },
        { "binary garbage",             "\x01\x7f\xfe\xff\x02\x03garbage\x1b", true, false, "Song" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A row that imports renames the item, so the name is put back before the next row is
        // judged by it.
        editItem->setName ("Song", ProjectItem::keepFileName);
        openFreshEdit();

        // Each row gets a folder named after its index. In a shared one, the row without "Audio
        // Files" would find the folder made for the control row.
        auto root = recorder.getChildFile (juce::String ((int) (&c - cases)));
        auto songFile = root.getChildFile ("Songs").getChildFile ("song");
        songFile.getParentDirectory().createDirectory();
        // Written as raw bytes because the garbage row is not valid text and must reach the parser
        // unaltered.
        songFile.replaceWithData (c.text, std::strlen (c.text));

        if (c.audioFolder)
            root.getChildFile ("Audio Files").createDirectory();

        EXPECT_EQ (TextRecorderProjectFile::import (songFile, *edit), c.imports);
        EXPECT_EQ (editItem->getName(), c.itemName);
        // Only a closed region list makes a track, and no row that is refused contains one, so the
        // row's own text gives the expected count.
        EXPECT_EQ (collectAudioTracks (*edit).size(), std::strstr (c.text, "END=RegionList") != nullptr ? 1 : 0);
    }
}

//==============================================================================
// The import menu's recorder items reach the importers through the chooser, and a file that
// does not parse is named in a warning.
TEST_F (RecorderProjectImportTest, TheImportMenuRunsTheRecorderImportsAndWarnsOfABrokenFile)
{
    services.setActiveEdit (edit.get());
    auto prj = recorder.getChildFile ("session.prj");
    writeData (prj, join ({ digc (rate), trkl ({ { 1, 1, 0, "Drums" } }), srcl ({ { 100, "a.wav" } }),
                                 plyl ({ { 100, 1, 1, 0, 0.0, 1.0, 0.0, "a" } }) }));
    auto broken = recorder.getChildFile ("broken.prj");
    broken.replaceWithText ("not a project");

    ImportResults results;
    // The 5 picks the menu's entry for the binary recorder project and the file is what the
    // chooser then returns. Both must be queued before the call that asks for them.
    services.addAnswer (5);
    services.addFileAnswer (broken);
    importIntoProject (*project, results, true, false);

    int warnings = 0;

    for (auto& shown : services.getShownItems())
        warnings += shown.kind == "warning" && shown.text == "Couldn't parse the file correctly" ? 1 : 0;

    EXPECT_EQ (warnings, 1);
    EXPECT_EQ (collectAudioTracks (*edit).size(), 0);

    services.addAnswer (5);
    services.addFileAnswer (prj);
    importIntoProject (*project, results, true, false);
    // The broken file left the Edit empty, so the same Edit can be used again and shows this
    // import alone. a.wav is not on disk, yet it has its item and clip.
    EXPECT_EQ (describeTracks(), "Drums-v1: a@0.00+1.00/0.00<a:5>");
    EXPECT_EQ (GlobalFunctions::getLastPath ("hdrImport"), prj);

    auto songFile = recorder.getChildFile ("text/Songs/song");
    songFile.getParentDirectory().createDirectory();
    recorder.getChildFile ("text/Audio Files").createDirectory();
    songFile.replaceWithText ("BEGIN=Song\nSongName=Song\nSampleRate=AC44\nTrackName00=Vox\nEND=Song\n"
                              "BEGIN=RegionList\nRegionCount=1\nEND=RegionList");
    openFreshEdit();
    // openFreshEdit() has destroyed the Edit the services were pointing to, so they must be given
    // the new one before the menu runs.
    services.setActiveEdit (edit.get());
    services.addAnswer (6);
    services.addFileAnswer (songFile);
    importIntoProject (*project, results, true, false);
    EXPECT_EQ (describeTracks(), "Vox: ");
    EXPECT_EQ (GlobalFunctions::getLastPath ("textRecorderImport"), songFile);

    // TearDown() destroys the Edit, so the services have to let go of the pointer before then.
    services.setActiveEdit (nullptr);
}
