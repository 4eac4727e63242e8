/*
 * Drives fe::RenderOptions from its bare defaults to render parameters, render jobs, destination
 * files and finished clips placed back in an Edit. The fixture writes small Edits as XML, opens
 * them with playback off inside a project, and reads results through the options themselves or
 * through the user-interface items that `services` recorded. Most tests work from tables: each row
 * sets some options, calls one builder and compares the outcome. Global settings, the static job
 * maker and the audio format manager outlive a single test, so tests that change them depend on
 * the clean-up in TearDown() or at their own end. A second fixture builds on the first to apply
 * rendered files to tracks and to check tracks before a render.
 */
#include "fervaline_RenderTestSupport.h"

#include <fervaline_engine/model/export/fervaline_RenderOptions.h>
#include <fervaline_engine/model/clips/fervaline_AudioClipBase.h>
#include <fervaline_engine/model/clips/fervaline_EditClip.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/project/fervaline_DesktopTrash.h>
#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>
#include <fervaline_engine/utilities/fervaline_UserFolders.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

namespace
{
    /** An "MP3 file" format for tests: it offers only the rates, depths and qualities given. */
    class FakeMp3Format  : public juce::AudioFormat
    {
    public:
        FakeMp3Format() : juce::AudioFormat ("MP3 file", ".mp3") {}

        // The rates are picked so that each fallback gives a different answer: 44100 is missing,
        // the first rate is 8000 and the middle one is 22050.
        juce::Array<int> getPossibleSampleRates() override  { return { 8000, 22050, 48000 }; }
        juce::Array<int> getPossibleBitDepths() override    { return { 16 }; }
        bool canDoStereo() override                         { return true; }
        bool canDoMono() override                           { return true; }
        juce::StringArray getQualityOptions() override      { return { "low", "middle", "high" }; }

        // Reader and writer are both null because the tests ask this format about its choices and
        // do no encoding with it.
        juce::AudioFormatReader* createReaderFor (juce::InputStream*, bool) override   { return nullptr; }

        juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                  const juce::StringPairArray&, int) override
        {
            return nullptr;
        }
    };
}

// Shared fixture: helpers that write track and clip XML, open it as an Edit, and look up tracks,
// shown items and project folders.
class RenderOptionsTest  : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        fe::GlobalFunctions::PropsFileHolder::deleteInstance();     // engine settings of this test's own
    }

    // The order matters. The job maker is static and may hold a lambda that refers to a test's
    // local array, so it is cleared as soon as the test body has ended. The services let go of the
    // Edit and the selection manager before those objects go, and the selection manager goes
    // before the base class cleans up.
    void TearDown() override
    {
        fe::GlobalFunctions::PropsFileHolder::deleteInstance();
        fe::RenderOptions::setRenderJobMaker ({});
        services.setActiveEdit (nullptr);
        services.setActiveSelectionManager (nullptr);
        selection = nullptr;
        RenderTest::TearDown();
    }

    // The body is placed inside the element, so it can hold clips, output devices or nothing. The
    // id is written in decimal digits but read back as hexadecimal, which makes no difference for
    // the single digits used here; track (10) would be read as 0x10 and trackID (10) would miss
    // it.
    static juce::String track (int id, const juce::String& body = {}, const juce::String& attributes = {})
    {
        return "<TRACK mediaId=\"1234/" + juce::String (id) + "\" name=\"T" + juce::String (id) + "\" "
                + attributes + ">" + body + "</TRACK>";
    }

    // Takes a start and a length, not an end: clip (2.0, 1.0) covers 2 s to 3 s.
    static juce::String clip (double start, double length)
    {
        return "<CLIP type=\"wave\" name=\"c\" start=\"" + juce::String (start) + "\" length=\""
                + juce::String (length) + "\"/>";
    }

    // Takes the item number first and the project number second, the reverse of the text form
    // "1234/1".
    static fe::ProjectItemID trackID (int id)      { return fe::ProjectItemID (id, 0x1234); }

    /** An Edit named "Song" (its project item's name) with the given tracks, and a selection
        manager showing it. */
    void openSong (const juce::String& body, const juce::String& metadata = {})
    {
        // The project is made once and then kept, so a test that calls this again, or that has
        // made a source file before, gets its next Edit in the same project.
        if (project == nullptr)
            project = makeListedProject ("Renders");

        // The selection manager was given pointers to the Edit and its view state, so it has to go
        // before the Edit does.
        selection = nullptr;
        edit = nullptr;

        auto editFile = project->getDirectory().getChildFile ("Song.fervalineedit");
        editFile.replaceWithText ("<EDIT>" + metadata + body + "</EDIT>");
        // The item's ID is handed to the Edit below, and that is what ties the Edit to its
        // project. Without it there would be no project folders to render into. If the item can't
        // be made, the ASSERT leaves this helper with no Edit open.
        auto item = project->createNewItem (editFile, "edit", "Song", {}, 1, false);
        ASSERT_NE (item, nullptr);
        edit = std::make_unique<fe::Edit> (fe::Edit::noPlayback, nullptr, 1, item->getID(), editFile);
        deliverPendingMessages();

        selection = std::make_unique<fe::SelectionManager>();
        selection->setEditViewState (&edit->getViewState(), edit.get());
    }

    // IDs without a track are left out, so the result may be shorter than the list given; an empty
    // list gives an empty array.
    juce::Array<fe::Track*> tracksOf (const std::vector<int>& ids) const
    {
        juce::Array<fe::Track*> result;

        for (auto id : ids)
            if (auto* t = edit->findTrackForID (trackID (id)))
                result.add (t);

        return result;
    }

    // The position among all tracks of the Edit, folder tracks included, which is the bit number
    // used in tracksToRender. It is -1 when there is no such track.
    int indexOf (int id) const
    {
        return collectAllTracks (*edit).indexOf (edit->findTrackForID (trackID (id)));
    }

    // Texts come back in the order they were shown. The tests use the kinds "menu", "file",
    // "bubble" and "okCancel"; call services.clearShownItems() first to leave out what earlier
    // steps showed.
    juce::StringArray shown (const juce::String& kind) const
    {
        juce::StringArray s;

        for (auto& item : services.getShownItems())
            if (item.kind == kind)
                s.add (item.text);

        return s;
    }

    // The folder numbers match the itemCategory values seen on render jobs: 3 for an export, 6 for
    // track and clip renders.
    juce::File exportedFolder() const   { return project->getDefaultMediaFolder (3); }
    juce::File renderedFolder() const   { return project->getDefaultMediaFolder (6); }

    // Must be reset before `edit` is replaced or destroyed, as openSong() and TearDown() do.
    std::unique_ptr<fe::SelectionManager> selection;
};

//==============================================================================
TEST_F (RenderOptionsTest, FreshOptionsHoldTheDefaultsAndHashAlike)
{
    // Two separate objects, so that equal hashes show the hash depends on the settings and not on
    // the instance.
    fe::RenderOptions a, b;

    EXPECT_EQ (a.getRenderType(), fe::RenderOptions::editExport);
    EXPECT_EQ (a.renderFormat.get(), fe::RenderOptions::wavFormat);
    EXPECT_EQ (a.renderSampleRate.get(), 44100.0);
    EXPECT_EQ (a.renderBitDepth.get(), 32);
    EXPECT_EQ (a.renderQualityIndex.get(), 4);
    EXPECT_TRUE (a.renderFilter.get());
    EXPECT_EQ (a.renderOptions.get(), fe::RenderOptions::none);
    EXPECT_EQ (a.state.getNumProperties(), 0) << "defaults are not written";
    EXPECT_EQ (a.getHash(), b.getHash());

    // Reading the flag also clears it. That is why later tests call takeRebuildFlag() once right
    // after construction: a true result after that belongs to the change under test.
    EXPECT_TRUE (a.takeRebuildFlag()) << "set after construction";
    EXPECT_FALSE (a.takeRebuildFlag()) << "reading clears it";
}

// Each row changes one thing on fresh options and says whether the hash may move. Settings that
// shape the audio must change it; settings about where the result goes afterwards must not, or an
// identical render would look like a new one.
TEST_F (RenderOptionsTest, TheHashFollowsWhatIsRenderedNotWhatHappensToTheResult)
{
    struct Case { const char* name; std::function<void (fe::RenderOptions&)> change; bool changesHash; };

    // Selected clips and selected tracks each change the hash when set alone, but set together
    // they leave it at its fresh value. The combined row is there to hold that down, so don't fold
    // it into the two single rows.
    const Case cases[] = {
        { "render type",        [] (auto& o) { o.renderType = 2; },                         false },
        { "add option",         [] (auto& o) { o.renderOptions = 1; },                      false },
        { "reverse",            [] (auto& o) { o.reverseRender = true; },                   false },
        { "library flag",       [] (auto& o) { o.addRenderToLibrary = true; },              false },
        { "destination",        [] (auto& o) { o.setDestinationFile (juce::File ("/tmp/x.wav")); }, false },
        { "both selections",    [] (auto& o) { o.renderSelectedClips = true; o.renderSelectedTracks = true; }, false },
        { "selected clips",     [] (auto& o) { o.renderSelectedClips = true; },             true },
        { "selected tracks",    [] (auto& o) { o.renderSelectedTracks = true; },            true },
        { "bit depth",          [] (auto& o) { o.renderBitDepth = 24; },                    true },
        { "sample rate",        [] (auto& o) { o.renderSampleRate = 48000.0; },             true },
        { "format",             [] (auto& o) { o.renderFormat = 1; },                       true },
        { "peak level",         [] (auto& o) { o.renderPeakLevelDb = -1.0; },               true },
        { "RMS level",          [] (auto& o) { o.renderRMSLevelDb = -12.0; },               true },
        { "MIDI file flag",     [] (auto& o) { o.renderCreateMidiFile = true; },            true },
        { "metadata",           [] (auto& o) { o.renderAddMetadata = true; },               true },
        { "track list",         [] (auto& o) { o.renderTracks = "1234/1|1234/2"; },         true },
    };

    const auto fresh = fe::RenderOptions().getHash();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fe::RenderOptions o;
        c.change (o);
        // The hash is a stored value, and this call brings it up to date whichever property the
        // row has changed. The track list further down is checked without such a call.
        o.recomputeHash();
        EXPECT_EQ (o.getHash() != fresh, c.changesHash);
    }

    // The track list is read again (and hashed) as soon as its property changes.
    fe::RenderOptions o;
    // Written to the tree directly and not through the cached value, so this also shows that the
    // options notice changes made from outside, such as by an undo.
    o.state.setProperty (fe::IDs::renderTracks, "1234/5", nullptr);
    EXPECT_EQ (o.getTrackIDs(), juce::Array<fe::ProjectItemID> { trackID (5) });
    EXPECT_NE (o.getHash(), fresh);
}

TEST_F (RenderOptionsTest, TrackListsIgnoreJunkAndAnEmptyListRendersEveryTrack)
{
    openSong (track (1) + track (2) + track (3));
    // Asked from the Edit and not assumed to be three, so the comparison also holds for tracks an
    // Edit has besides those in the XML.
    const auto numTracks = edit->getTotalNumTracks();

    fe::RenderOptions o;
    o.renderType = fe::RenderOptions::trackRender;
    // Split at the bars, the empty pieces, "zz" and "%%" are dropped and two IDs remain. The
    // numbers are hexadecimal, so "1234/99" is item 0x99. getTrackIDs() keeps that ID although no
    // track has it; getTrackIndexes() below drops it.
    o.renderTracks = "||zz|1234/2|%%|1234/99|";
    EXPECT_EQ (o.getTrackIDs(), (juce::Array<fe::ProjectItemID> { trackID (2), trackID (0x99) }));

    juce::BigInteger onlyTwo;
    onlyTwo.setBit (indexOf (2));
    EXPECT_EQ (o.getTrackIndexes (*edit), onlyTwo) << "IDs of no track are skipped";
    EXPECT_EQ (o.buildRenderParameters (*edit, nullptr, 0, 0).tracksToRender, onlyTwo);

    // An empty list means every track, and so does a list in which no ID matches a track. A stale
    // list therefore renders the whole Edit instead of silence.
    o.renderTracks = "";
    EXPECT_TRUE (o.getTrackIDs().isEmpty());
    EXPECT_EQ (o.buildRenderParameters (*edit, nullptr, 0, 0).tracksToRender.countNumberOfSetBits(), numTracks);

    o.renderTracks = "1234/77";     // none of them exists
    EXPECT_EQ (o.buildRenderParameters (*edit, nullptr, 0, 0).tracksToRender.countNumberOfSetBits(), numTracks);
}

TEST_F (RenderOptionsTest, ParametersFollowTheTypeFormatAndMarkedRange)
{
    // The longest clip ends at 8 s, so 0 to 8 is the range to expect wherever no marked range
    // applies.
    openSong (track (1, clip (0.0, 8.0)) + track (2, clip (2.0, 1.0)));

    // `start` and `end` are passed in for each row, but they count only when `marked` is set: the
    // unmarked rows pass 1 to 3 and still expect 0 to 8.
    struct Case
    {
        const char* name;
        int type, format;
        bool filter, marked;
        double start, end;
        bool processPlugins, processMaster;
        juce::Range<double> range;
    };

    // With the filter off, a WAV export still runs the plug-ins, while a MIDI export and a track
    // render skip both the track and the master ones. The last two rows frame the shortest usable
    // marked range: 0.05 s is ignored in favour of the whole Edit, 0.06 s is taken as it is.
    const Case cases[] = {
        { "export WAV",                   4, 0, false, false, 1.0, 3.0,  true,  true,  { 0.0, 8.0 } },
        { "export MIDI, filter off",      4, 5, false, false, 1.0, 3.0,  false, false, { 0.0, 8.0 } },
        { "export MIDI, filter on",       4, 5, true,  false, 1.0, 3.0,  true,  true,  { 0.0, 8.0 } },
        { "track render, filter off",     2, 0, false, false, 1.0, 3.0,  false, false, { 0.0, 8.0 } },
        { "marked 1-3",                   4, 0, true,  true,  1.0, 3.0,  true,  true,  { 1.0, 3.0 } },
        { "marked range 0.05 s ignored",  4, 0, true,  true,  0.0, 0.05, true,  true,  { 0.0, 8.0 } },
        { "marked range 0.06 s used",     4, 0, true,  true,  1.0, 1.06, true,  true,  { 1.0, 1.06 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fe::RenderOptions o;
        o.renderType = c.type;
        o.renderFormat = c.format;
        o.renderFilter = c.filter;
        o.renderMarkedRegion = c.marked;
        o.renderStereo = false;
        // With this switch on, normaliseLevelDb has to carry the RMS level, here -9, and not the
        // peak level.
        o.renderAdjustBasedOnRMS = true;
        o.renderRMSLevelDb = -9.0;

        auto p = o.buildRenderParameters (*edit, nullptr, c.start, c.end);
        EXPECT_EQ (p.processPlugins, c.processPlugins);
        EXPECT_EQ (p.processMasterPlugins, c.processMaster);
        // Compared with a tolerance, since a value such as 1.06 has no exact binary form.
        EXPECT_NEAR (p.timeRange.getStart(), c.range.getStart(), 1.0e-9);
        EXPECT_NEAR (p.timeRange.getEnd(), c.range.getEnd(), 1.0e-9);
        EXPECT_EQ (p.writeMidiFile, c.format == 5);
        // A MIDI export writes no audio, so it has no audio format; each other row must have one.
        EXPECT_EQ (p.outputFormat == nullptr, c.format == 5);
        EXPECT_TRUE (p.forceMono);
        EXPECT_EQ (p.normaliseLevelDb, -9.0f);

        // Asked without creating an instance, so that the check itself doesn't start a device
        // manager. When one already exists the block size may follow its device, and the value is
        // not checked.
        if (fe::DeviceManager::getInstanceWithoutCreating() == nullptr)
        {
            EXPECT_EQ (p.blockSize, 16) << "no device open";
        }

        // It is 6 here even for the export rows. The 3 of an export appears in the parameters that
        // makeRenderJob() hands to the job maker, which the job test covers.
        EXPECT_EQ (p.itemCategory, 6);
    }
}

TEST_F (RenderOptionsTest, SelectedClipsNarrowAnExportToTheirTracksAndSpan)
{
    openSong (track (1, clip (0.0, 8.0)) + track (2, clip (2.0, 1.0)) + track (3, clip (5.0, 1.0)));
    auto* t2 = dynamic_cast<fe::AudioTrack*> (edit->findTrackForID (trackID (2)));
    auto* t3 = dynamic_cast<fe::AudioTrack*> (edit->findTrackForID (trackID (3)));
    // The second argument says whether the earlier selection is kept: false starts afresh with the
    // clip on track 2, true adds the one on track 3.
    selection->select (t2->getClips().getFirst(), false);
    selection->select (t3->getClips().getFirst(), true);

    fe::RenderOptions o;
    o.renderSelectedClips = true;
    auto p = o.buildRenderParameters (*edit, selection.get(), 0, 0);
    EXPECT_EQ (p.clipsToRender.size(), 2);
    // The span runs from the earliest start to the latest end of the selected clips: 2 to 3 and 5
    // to 6 give 2 to 6, gap included. The 0 to 8 clip on track 1 is not selected and must not
    // widen it.
    EXPECT_EQ (p.timeRange, juce::Range<double> (2.0, 6.0));

    // A clip render: the clip's track and span only, without the master plug-ins.
    auto clipOptions = fe::RenderOptions::createForClipRender ({ t2->getClips().getFirst() }, false);
    EXPECT_EQ (clipOptions->getRenderType(), fe::RenderOptions::clipRender);
    // The default place for a rendered clip is the next track, so the source clip is not covered
    // or replaced unless asked.
    EXPECT_EQ (clipOptions->renderOptions.get(), fe::RenderOptions::nextTrack);
    auto clipParams = clipOptions->buildRenderParameters (*edit, nullptr, 0, 0);
    EXPECT_EQ (clipParams.timeRange, juce::Range<double> (2.0, 3.0));
    EXPECT_EQ (clipParams.tracksToRender.countNumberOfSetBits(), 1);
    EXPECT_TRUE (clipParams.tracksToRender[indexOf (2)]);
    EXPECT_EQ (clipParams.clipsToRender.size(), 1);
    EXPECT_FALSE (clipParams.processMasterPlugins);

    // Selected tracks, a folder counting for the tracks inside it.
    openSong (track (1) + "<FOLDERTRACK mediaId=\"1234/9\">" + track (2) + track (3) + "</FOLDERTRACK>");
    // These options outlive the Edit their clip came from, and their clip list must then be empty
    // and not hold on to a clip of a deleted Edit. From here on t2 and t3 point into that deleted
    // Edit and must not be used.
    EXPECT_TRUE (clipOptions->getClips().isEmpty()) << "the clips went with their Edit";
    selection->select (edit->findTrackForID (trackID (9)), false);

    fe::RenderOptions bySelection;
    bySelection.renderSelectedTracks = true;
    auto bits = bySelection.buildRenderParameters (*edit, selection.get(), 0, 0).tracksToRender;
    // The folder sets its own bit as well as those of tracks 2 and 3; track 1 lies outside it and
    // stays clear.
    EXPECT_FALSE (bits[indexOf (1)]);
    EXPECT_TRUE (bits[indexOf (9)] && bits[indexOf (2)] && bits[indexOf (3)]);
}

TEST_F (RenderOptionsTest, RenderJobsGetTheirCategoryAndTrackTail)
{
    openSong (track (1, clip (0.0, 4.0)));
    // The maker below stands in for the real one: it records the parameters and returns a null
    // job, so nothing is rendered. It captures this array by reference, which is why it may not
    // stay set after the test.
    juce::Array<fe::Renderer::Parameters> made;
    fe::RenderOptions::setRenderJobMaker ([&made] (const fe::Renderer::Parameters& p, bool)
    {
        made.add (p);
        return fe::RenderManager::JobPtr();
    });

    // `tail` is the extra time allowed after the range. A track render of the whole Edit gets 10
    // s, so that reverbs and the like can ring out; with a marked range, or for an export, it is
    // 0.
    struct Case { const char* name; int type; bool marked; double tail; int category; };

    const Case cases[] = {
        { "track render",               2, false, 10.0, 6 },
        { "track render, marked",       2, true,  0.0,  6 },
        { "export",                     4, false, 0.0,  3 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        made.clear();
        fe::RenderOptions o;
        o.renderType = c.type;
        o.renderMarkedRegion = c.marked;
        o.setDestinationFile (folder.getChildFile ("job.wav"));
        // Null is what the maker returned. That the maker was reached at all is shown by the size
        // of `made` on the next line.
        EXPECT_EQ (o.makeRenderJob (edit->getViewState()), nullptr);
        ASSERT_EQ (made.size(), 1);
        EXPECT_EQ (made[0].tailAllowance, c.tail);
        EXPECT_EQ (made[0].itemCategory, c.category);
        EXPECT_EQ (made[0].outputFile, folder.getChildFile ("job.wav"));
    }

    // Notes of a clip that is not a MIDI clip make no job.
    made.clear();
    // The clip is of type "wave", while the options ask for the notes of a clip.
    auto* t1 = dynamic_cast<fe::AudioTrack*> (edit->findTrackForID (trackID (1)));
    auto notes = fe::RenderOptions::createForClipRender ({ t1->getClips().getFirst() }, true);
    EXPECT_EQ (notes->getRenderType(), fe::RenderOptions::midiNotesRender);
    EXPECT_EQ (notes->makeRenderJob (edit->getViewState()), nullptr);
    // Both a refusal and the recording maker give a null job, so it takes the empty array to show
    // that the request stopped before the maker was called.
    EXPECT_TRUE (made.isEmpty());
}

TEST_F (RenderOptionsTest, NotesOfAMidiClipRenderItsSpanOnItsTrack)
{
    // The MIDI clip starts at 1 and lasts 2, so the span to expect is 1 to 3. The longer wave clip
    // on track 1 would show up as 0 to 8 if the render took in the whole Edit.
    openSong (track (1, clip (0.0, 8.0)) + track (2, "<CLIP type=\"midi\" name=\"m\" start=\"1\" length=\"2\"/>"));
    juce::Array<fe::Renderer::Parameters> made;
    fe::RenderOptions::setRenderJobMaker ([&made] (const fe::Renderer::Parameters& p, bool)
    {
        made.add (p);
        return fe::RenderManager::JobPtr();
    });

    auto* t2 = dynamic_cast<fe::AudioTrack*> (edit->findTrackForID (trackID (2)));
    // The second argument asks for the clip's notes to be rendered, where false asks for the clip
    // itself.
    auto notes = fe::RenderOptions::createForClipRender ({ t2->getClips().getFirst() }, true);
    EXPECT_TRUE (notes->renderRemoveSilence.get());
    notes->makeRenderJob (edit->getViewState());

    ASSERT_EQ (made.size(), 1);
    EXPECT_EQ (made[0].timeRange, juce::Range<double> (1.0, 3.0));
    EXPECT_EQ (made[0].tracksToRender.countNumberOfSetBits(), 1);
    EXPECT_TRUE (made[0].tracksToRender[indexOf (2)]);
    EXPECT_EQ (made[0].clipsToRender.size(), 1);
    // The track's own plug-ins have to run, since an instrument among them turns the notes into
    // sound. The master plug-ins stay out, because the result goes back into the Edit and would
    // pass through them a second time.
    EXPECT_TRUE (made[0].processPlugins);
    EXPECT_FALSE (made[0].processMasterPlugins);
    EXPECT_EQ (made[0].itemCategory, 6);
}

TEST_F (RenderOptionsTest, EditClipOptionsLiveOnTheClipAndRenderTheSourceEdit)
{
    openSong (track (1, "<CLIP type=\"edit\" name=\"e\" start=\"0\" length=\"4\"/>"));
    auto* t1 = dynamic_cast<fe::AudioTrack*> (edit->findTrackForID (trackID (1)));
    auto* editClip = dynamic_cast<fe::EditClip*> (t1->getClips().getFirst());
    ASSERT_NE (editClip, nullptr);

    // A second Edit with its own length, 6 s against the clip's 4, and a second track without
    // clips. Ranges and track counts below can thus be told apart from those of the Edit that
    // holds the clip.
    auto sourceFile = writeFile ("<EDIT>" + track (5, clip (0.0, 6.0)) + track (6) + "</EDIT>", "Source.fervalineedit");
    auto source = open (sourceFile);
    deliverPendingMessages();

    // A marker value: setting the destination of the Edit clip's options must leave it alone,
    // which is checked after those options are gone.
    fe::GlobalFunctions::setLastPath (folder.getChildFile ("untouched"), "exportRender");

    {
        // The clip keeps options of its own: written afresh, they show where they go.
        editClip->state.removeProperty (fe::IDs::renderType, nullptr);
        // With the history emptied, anything that can be undone afterwards must come from
        // createForEditClip().
        edit->getUndoManager().clearUndoHistory();

        auto options = fe::RenderOptions::createForEditClip (*editClip);
        EXPECT_EQ ((int) editClip->state[fe::IDs::renderType], 0) << "written on the clip's own tree";
        // A missing property would also read as 0 on the line above, so it is this check that
        // proves something was written.
        EXPECT_TRUE (edit->getUndoManager().canUndo()) << "through the Edit's undo manager";

        options->renderFilter = false;
        options->renderMarkedRegion = true;
        options->setDestinationFile (folder.getChildFile ("edit clip.wav"));

        // The marks come from the source Edit's view state. Marks set the wrong way round, 3 to 1,
        // are put in order and give 1 to 3; equal marks make no range, and the whole source from 0
        // to 6 is rendered.
        struct Case { double markIn, markOut; juce::Range<double> range; };
        const Case cases[] = { { 1.0, 3.0, { 1.0, 3.0 } }, { 3.0, 1.0, { 1.0, 3.0 } }, { 1.0, 1.0, { 0.0, 6.0 } } };

        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.markIn) + " - " + juce::String (c.markOut));
            source->getViewState().setMarkInAndOut (c.markIn, c.markOut);
            // This overload takes the clip and its source Edit and is given no range or selection,
            // unlike the one used for exports.
            auto p = options->buildRenderParameters (*editClip, *source);
            EXPECT_EQ (p.edit, source.get());
            EXPECT_EQ (p.timeRange, c.range);
            // The track without clips counts too: the whole source is rendered, not just the
            // tracks with material.
            EXPECT_EQ (p.tracksToRender.countNumberOfSetBits(), source->getTotalNumTracks());
            EXPECT_FALSE (p.processPlugins);
            EXPECT_FALSE (p.processMasterPlugins);
        }
    }

    EXPECT_EQ (fe::GlobalFunctions::getLastPath ("exportRender"), folder.getChildFile ("untouched"))
        << "an Edit clip's destination is not an export's";
}

//==============================================================================
TEST_F (RenderOptionsTest, FormatsFallBackToWavWithTheForcedFlag)
{
    // The format manager is shared by the whole process. With an encoder registered MP3 would be a
    // valid choice, and the fallback could not be seen.
    if (fe::AudioFileFormatManager::getInstance().getLameFormat() != nullptr)
        GTEST_SKIP() << "an MP3 encoder is registered in this process";

    // An encoder setting whose program is gone: the lookup finds none and says how to get one.
    fe::GlobalFunctions::setSettingValue (fe::SettingKeys::lameEncoder, folder.getChildFile ("gone/lame").getFullPathName());

    // Counts the offers since the start of the test; the list is not cleared, so the later checks
    // expect a running total.
    auto encoderOffers = [this]
    {
        int n = 0;

        for (auto& item : services.getShownItems())
            if (item.kind == "okCancel" && item.title == "MP3 Encoder Not Found")
                ++n;

        return n;
    };

    // 4 is MP3, which has no encoder here; 6, 9 and -1 lie outside the known formats, which run
    // from 0 to 5.
    for (auto number : { 4, 6, 9, -1 })
    {
        SCOPED_TRACE (number);
        fe::RenderOptions o;
        o.takeRebuildFlag();
        o.renderFormat = number;
        // Asking for the audio format is what triggers the fallback: it returns WAV, writes 0 back
        // into renderFormat and raises the rebuild flag, so that a panel showing the old choice
        // can be redrawn.
        EXPECT_TRUE (fe::AudioFileFormatManager::isWavFormat (o.getAudioFormat()));
        EXPECT_EQ (o.renderFormat.get(), 0);
        EXPECT_TRUE (o.takeRebuildFlag());
    }

    // Four numbers were tried and one offer was made, the one for 4.
    EXPECT_EQ (encoderOffers(), 1) << "only the MP3 choice looks for the encoder";

    fe::RenderOptions o;
    o.takeRebuildFlag();
    EXPECT_EQ (o.setFormatByDisplayName ("MP3 file"), fe::RenderOptions::wavFormat);
    EXPECT_TRUE (o.takeRebuildFlag());
    EXPECT_EQ (encoderOffers(), 2) << "choosing MP3 looks for the encoder";
    // A format that can't be had has an empty name here, while the list of choices still shows
    // "MP3 file".
    EXPECT_EQ (fe::RenderOptions::getFormatDisplayName (fe::RenderOptions::mp3Format), "");

    // A format that exists is no fallback.
    EXPECT_EQ (o.setFormat (fe::RenderOptions::aiffFormat), fe::RenderOptions::aiffFormat);
    EXPECT_FALSE (o.takeRebuildFlag());
    // An unknown name ends in WAV just as an unknown number does.
    EXPECT_EQ (o.setFormatByDisplayName ("no such format"), fe::RenderOptions::wavFormat);
}

TEST_F (RenderOptionsTest, FormatChoicesFitRatesDepthsAndQualities)
{
    fe::RenderOptions o;
    // Starts from values FLAC doesn't offer, so each one must move: the rate to 44100, the depth
    // to 16 and the quality index to the middle of the list.
    o.renderFormat = fe::RenderOptions::flacFormat;
    o.renderSampleRate = 12345.0;
    o.renderBitDepth = 32;
    o.renderQualityIndex = 99;
    o.fitSettingsToFormat();

    // The number of qualities is asked from the format, so the test doesn't depend on how many the
    // library offers.
    const auto flacQualities = fe::AudioFileFormatManager::getInstance().getFlacFormat()->getQualityOptions().size();
    EXPECT_EQ (o.renderSampleRate.get(), 44100.0) << "FLAC offers 44100";
    EXPECT_EQ (o.renderBitDepth.get(), 16);
    EXPECT_EQ (o.renderQualityIndex.get(), flacQualities / 2);
    EXPECT_EQ (o.getQualityChoices().size(), flacQualities);

    o.renderSampleRate = 96000.0;
    o.fitSettingsToFormat();
    EXPECT_EQ (o.renderSampleRate.get(), 96000.0) << "an offered rate stays";

    o.renderFormat = fe::RenderOptions::wavFormat;
    // WAV has no quality setting, so the list is empty and there is nothing to choose.
    EXPECT_TRUE (o.getQualityChoices().isEmpty());

    o.renderType = fe::RenderOptions::trackRender;
    // A track render goes back into the Edit, and its choices are cut down to WAV and AIFF; an
    // export offers all six below.
    EXPECT_EQ (o.getFormatDisplayNames(), (juce::StringArray { "WAV file", "AIFF file" }));
    EXPECT_EQ (o.getAddOptionDisplayNames(), (juce::StringArray { "Add Rendered Tracks", "Replace Rendered Tracks" }));

    o.renderType = fe::RenderOptions::editExport;
    auto names = o.getFormatDisplayNames();
    ASSERT_EQ (names.size(), 6);
    EXPECT_EQ (names[4], "MP3 file");
    EXPECT_EQ (names[5], "MIDI file");
    EXPECT_EQ (o.getAddOptionDisplayNames()[5], "None");

    // Stops before MP3, whose name depends on whether an encoder is registered, and before MIDI.
    // The position in the list must equal the format's number, because the list index is used as
    // the format.
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ (fe::RenderOptions::getFormatDisplayName ((fe::RenderOptions::TargetFileFormat) f), names[f]);
}

TEST_F (RenderOptionsTest, ARegisteredMp3EncoderIsUsedWithItsOwnChoices)
{
    // Kept as a pointer because the test deletes the manager at its end.
    auto* manager = &fe::AudioFileFormatManager::getInstance();

    if (manager->getLameFormat() != nullptr)
        GTEST_SKIP() << "an MP3 encoder is registered in this process";

    manager->addLameFormat (new FakeMp3Format(), new FakeMp3Format());

    {
        fe::RenderOptions o;
        o.takeRebuildFlag();
        EXPECT_EQ (o.setFormatByDisplayName ("MP3 file"), fe::RenderOptions::mp3Format);
        EXPECT_FALSE (o.takeRebuildFlag());
        EXPECT_EQ (o.getQualityChoices(), (juce::StringArray { "low", "middle", "high" }));
        EXPECT_EQ (o.getFileExtension(), ".mp3");
        EXPECT_EQ (fe::RenderOptions::getFormatDisplayName (fe::RenderOptions::mp3Format), "MP3 file");

        // 96000 is not offered, so the rate at index 3 / 2 = 1 is taken, which is 22050.
        o.setSampleRate (96000);
        EXPECT_EQ (o.renderSampleRate.get(), 22050.0) << "the middle offered rate";
        // An offered rate is taken as it is, even the lowest.
        o.setSampleRate (8000);
        EXPECT_EQ (o.renderSampleRate.get(), 8000.0);

        // fitSettingsToFormat() falls back by another rule than setSampleRate(): it looks for
        // 44100 first and takes the first offered rate if that is missing. The same 12345 would
        // give 22050 through setSampleRate().
        o.renderSampleRate = 12345.0;
        o.fitSettingsToFormat();
        EXPECT_EQ (o.renderSampleRate.get(), 8000.0) << "no 44100: the first offered rate";

        // With no list of rates to choose from, the call leaves the rate at the 8000 set before,
        // even though 22050 is a common rate.
        o.renderFormat = fe::RenderOptions::midiFormat;
        o.setSampleRate (22050);
        EXPECT_EQ (o.renderSampleRate.get(), 8000.0) << "MIDI has no rates";
    }

    // Gone again for the rest of the process, as if the encoder had never been registered.
    fe::AudioFileManager::getInstance().clearFiles();
    // The next getInstance() builds a new manager without the encoder, as the check below shows.
    // Otherwise the tests that need MP3 to be missing would be skipped. The options used above
    // ended with their block, so none of them refers to a format of the deleted manager.
    delete manager;
    EXPECT_EQ (fe::AudioFileFormatManager::getInstance().getLameFormat(), nullptr);
}

TEST_F (RenderOptionsTest, WithLameOnThePathAnMp3RenderIsAnMp3ThatDecodersAccept)
{
    // lame encodes, ffprobe names the codec and mpg123 decodes. All three are looked for at fixed
    // paths, which matches the PATH set below.
    for (auto* tool : { "/usr/bin/lame", "/usr/bin/ffprobe", "/usr/bin/mpg123" })
        if (! juce::File (tool).existsAsFile())
            FERVALINE_SKIP_UNLESS_PROMISED ("the lame, ffmpeg and mpg123 packages are needed");

    auto* manager = &fe::AudioFileFormatManager::getInstance();

    if (manager->getLameFormat() != nullptr)
        GTEST_SKIP() << "an MP3 encoder is registered in this process";

    // No setting: the encoder is the "lame" on the PATH, found when MP3 is chosen.
    fe::GlobalFunctions::removeSettingValue (fe::SettingKeys::lameEncoder);
    // The environment belongs to the whole process, so the old value is kept and put back once the
    // render has been checked.
    const auto previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", "/usr/bin:/bin", 1);

    // Two seconds of a 441 Hz stereo tone, the same length as the clip and the rendered range.
    const auto source = makeSource ("tone.wav", { "-r", "44100", "-c", "2", "-b", "16" },
                                    { "synth", "2", "sine", "441", "vol", "0.5" });
    openEditWith ("<TRACK mediaId=\"1234/1\">" + waveClip (source, 0.0, 2.0) + "</TRACK>");

    {
        fe::RenderOptions o;
        o.renderType = fe::RenderOptions::editExport;
        o.takeRebuildFlag();
        EXPECT_EQ (o.setFormat (fe::RenderOptions::mp3Format), fe::RenderOptions::mp3Format);
        // MP3 was found, so there was no fallback and nothing to rebuild.
        EXPECT_FALSE (o.takeRebuildFlag());

        auto f = out ("song.mp3");
        auto p = audioParams (f, { 0.0, 2.0 });
        p.outputFormat = o.getAudioFormat();
        p.bitDepth = 16;
        ASSERT_NE (p.outputFormat, nullptr);
        // Makes sure the real encoder is in use before rendering; a WAV file named song.mp3 would
        // otherwise come to light only in the ffprobe check.
        EXPECT_TRUE (manager->isLameFormat (p.outputFormat));

        fe::CreateAudioNodeParams options;
        // Points into `p`, so `p` has to stay alive while the node is being created from these
        // options.
        options.allowedTracks = &p.tracksToRender;
        {
            // The task lives in a block of its own, so it is destroyed before the other programs
            // open the file it wrote.
            fe::Renderer::RenderTask task ("mp3", p, fe::createRenderingAudioNode (options, *edit, false));
            ASSERT_TRUE (services.runTaskWithProgressBar (task));
            EXPECT_TRUE (task.errorMessage.isEmpty()) << task.errorMessage;
        }

        int exitCode = -1;
        auto codec = runProgram ({ "ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                   "stream=codec_name,channels", "-of", "csv=p=0", f.getFullPathName() },
                                 exitCode, 20000).trim().trimCharactersAtEnd (",");   // some ffprobe versions end the row with a comma
        EXPECT_EQ (exitCode, 0);
        // One row with the codec and the channel count: MP3 with two channels, as in the source.
        EXPECT_EQ (codec, "mp3,2");

        // The -t switch makes mpg123 decode without playing, so no sound device is needed; a
        // broken stream is expected to show in the exit code.
        runProgram ({ "mpg123", "-t", "-q", f.getFullPathName() }, exitCode, 20000);
        EXPECT_EQ (exitCode, 0) << "mpg123 decodes the whole file";
    }

    setenv ("PATH", previousPath.toRawUTF8(), 1);

    // Gone again for the rest of the process.
    edit = nullptr;
    // The order matters: the Edit goes first, then the cached files, and last the manager whose
    // formats they may still refer to.
    fe::AudioFileManager::getInstance().clearFiles();
    delete manager;
}

//==============================================================================
TEST_F (RenderOptionsTest, TypeDefaultsFollowTheirKeys)
{
    // Nothing stored: the table's defaults.
    fe::RenderOptions editClip;
    // The type is set before loading because it decides which keys and defaults are read.
    editClip.renderType = fe::RenderOptions::editClipRender;
    editClip.loadTypeDefaults();
    // Fresh options hold 32 bits, so 16 shows that loading replaced the value.
    EXPECT_EQ (editClip.renderBitDepth.get(), 16);
    EXPECT_TRUE (editClip.renderDither.get());
    EXPECT_EQ (editClip.renderRMSLevelDb.get(), -12.0);
    EXPECT_EQ (editClip.getDestinationFile(), juce::File()) << "no destination for Edit clips";

    // Track renders: "bypassFilters" holds the pass-through switch, the format is always WAV.
    fe::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::renderFormat, 3);
    // Despite its name, the key is read without being inverted: false gives renderFilter false.
    // The stored render format of 3 is there to be ignored, as the WAV check below shows.
    fe::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::bypassFilters, false);
    fe::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::markedRegion, true);
    fe::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::trackRenderBits, 24);

    fe::RenderOptions trackOptions;
    trackOptions.renderType = fe::RenderOptions::trackRender;
    trackOptions.loadTypeDefaults();
    EXPECT_EQ (trackOptions.renderFormat.get(), fe::RenderOptions::wavFormat);
    EXPECT_FALSE (trackOptions.renderFilter.get());
    EXPECT_TRUE (trackOptions.renderMarkedRegion.get());
    EXPECT_EQ (trackOptions.renderBitDepth.get(), 24);
    EXPECT_NE (trackOptions.getDestinationFile(), juce::File()) << "a default destination is chosen";

    trackOptions.renderFilter = true;
    trackOptions.renderMarkedRegion = false;
    trackOptions.saveTypeDefaults();
    // The fallback given to each getter is the opposite of the value expected, so a key that was
    // not written would fail the check.
    EXPECT_TRUE ((bool) fe::GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::bypassFilters, false));
    EXPECT_FALSE ((bool) fe::GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::markedRegion, true));

    // Clip renders do not read the track render's marked-region key.
    fe::RenderOptions clipOptions;
    clipOptions.renderType = fe::RenderOptions::clipRender;
    // Stored again because saveTypeDefaults() has just set it to false, and a false key would
    // prove nothing about clip renders.
    fe::GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::markedRegion, true);
    clipOptions.loadTypeDefaults();
    EXPECT_FALSE (clipOptions.renderMarkedRegion.get());

    // An export's rate and size never stored: the rate Edits play at and 32 bits, not
    // 44.1 kHz / 16. A track render keeps its keys' defaults.
    {
        // Given an unusual rate and depth first, so that the values checked below must have come
        // from loadTypeDefaults().
        fe::RenderOptions fresh;
        fresh.renderSampleRate = 96000.0;
        fresh.renderBitDepth = 8;
        fresh.loadTypeDefaults();
        EXPECT_EQ (fresh.renderSampleRate.get(), fe::RenderOptions::getPlaybackSampleRate());
        EXPECT_EQ (fresh.renderBitDepth.get(), 32);

        fe::RenderOptions track;
        track.renderType = fe::RenderOptions::trackRender;
        track.loadTypeDefaults();
        // The same missing rate gives 44100 for a track render, whatever rate Edits play at.
        EXPECT_EQ (track.renderSampleRate.get(), 44100.0);
    }

    // Exports round-trip their sixteen keys.
    fe::RenderOptions out;
    // Values that differ from the defaults, so that none of them can come back right by chance.
    out.renderFormat = fe::RenderOptions::flacFormat;
    out.renderSampleRate = 48000.0;
    out.renderAddMetadata = true;
    out.renderQualityIndex = 2;
    out.saveTypeDefaults();
    // 2 is FLAC's number; WAV's 0 is the fallback.
    EXPECT_EQ ((int) fe::GlobalFunctions::getUserSetting (fervaline_engine::SettingKeys::exportFormat, 0), 2);

    // A new object shares no state with `out`, so what it loads can have come only from the stored
    // settings.
    fe::RenderOptions in;
    in.loadTypeDefaults();
    EXPECT_EQ (in.renderFormat.get(), fe::RenderOptions::flacFormat);
    EXPECT_EQ (in.renderSampleRate.get(), 48000.0);
    EXPECT_TRUE (in.renderAddMetadata.get());
    EXPECT_EQ (in.renderQualityIndex.get(), 2);
}

//==============================================================================
// An Edit in no project renders into the documents folder: in a test run its own stand-in,
// never the user's.
TEST_F (RenderOptionsTest, WithoutAProjectTheDestinationIsTheDocumentsFolder)
{
    auto editFile = appDataFolder.getChildFile ("Loose.fervalineedit");
    ASSERT_TRUE (editFile.replaceWithText ("<EDIT>" + track (1, clip (0.0, 2.0)) + "</EDIT>"));
    // An empty project item ID leaves the Edit without a project, which the next check confirms
    // before the destination is looked at.
    edit = std::make_unique<fe::Edit> (fe::Edit::noPlayback, nullptr, 1, fe::ProjectItemID(), editFile);
    ASSERT_EQ (edit->findOwningProject(), nullptr);

    const auto destination = fe::RenderOptions::createForEditExport (*edit)->getDestinationFile();
    EXPECT_EQ (destination.getParentDirectory(), fe::UserFolders::get (fe::UserFolders::Kind::documents));
    // Guards the user's own files: the documents folder must lie inside the test's folder, or a
    // render here would write among real documents.
    EXPECT_TRUE (destination.isAChildOf (appDataFolder)) << destination.getFullPathName();
}

TEST_F (RenderOptionsTest, DefaultDestinationsAreNumberedInTheProjectFolders)
{
    openSong (track (1, clip (0.0, 2.0)) + track (2));

    auto exportOptions = fe::RenderOptions::createForEditExport (*edit);
    EXPECT_EQ (exportOptions->getDestinationFile(), exportedFolder().getChildFile ("Song Export 1.wav"));
    EXPECT_TRUE (exportOptions->renderAddMetadata.get()) << "every Edit has a date and a track number";
    // An export lists each track by ID from the start, rather than leaving the list empty to mean
    // all of them.
    EXPECT_EQ (exportOptions->getTrackIDs().size(), edit->getTotalNumTracks());

    // The file has to exist on disk, because the number is chosen by what is already there: with
    // "Song Export 1.wav" taken, the next choice is 2.
    exportOptions->getDestinationFile().create();
    exportOptions->chooseDefaultDestination (edit.get());
    EXPECT_EQ (exportOptions->getDestinationFile(), exportedFolder().getChildFile ("Song Export 2.wav"));

    // Changing the format changes the extension of the destination already chosen.
    exportOptions->setFormat (fe::RenderOptions::midiFormat);
    EXPECT_EQ (exportOptions->getDestinationFile().getFileExtension(), ".mid");

    // A track render adds the track's name and goes to the rendered folder, with a numbering of
    // its own.
    auto trackOptions = fe::RenderOptions::createForTrackRender (tracksOf ({ 2 }), fe::RenderOptions::addTrack);
    EXPECT_EQ (trackOptions->getRenderType(), fe::RenderOptions::trackRender);
    EXPECT_EQ (trackOptions->renderOptions.get(), fe::RenderOptions::addTrack);
    EXPECT_EQ (trackOptions->getDestinationFile(), renderedFolder().getChildFile ("Song T2 Render 1.wav"));

    openSong (track (1), "<ID3VORBISMETADATA title=\"Tune\" date=\"1999\" trackNumber=\"\"/>");
    auto tagged = fe::RenderOptions::createForEditExport (*edit);
    ASSERT_TRUE (tagged->renderAddMetadata.get());
    // Each field becomes a key with "id3" in front. The empty trackNumber is left out, so two keys
    // remain of three attributes.
    auto metadata = tagged->buildRenderParameters (*edit, nullptr, 0, 0).metadata;
    EXPECT_EQ (metadata.getAllKeys(), (juce::StringArray { "id3date", "id3title" })) << "only non-empty fields";
    EXPECT_EQ (metadata["id3title"], "Tune");

    tagged->renderAddMetadata = false;
    EXPECT_EQ (tagged->buildRenderParameters (*edit, nullptr, 0, 0).metadata.size(), 0);
}

TEST_F (RenderOptionsTest, AnotherEditStartsFromTheLastExportFolder)
{
    openSong (track (1));
    auto elsewhere = folder.getChildFile ("elsewhere").getChildFile ("Mix.wav");
    ASSERT_TRUE (makeFile (elsewhere).existsAsFile());

    {
        // Setting an export's destination has two lasting effects, checked below: the path is
        // stored as the last export path, and this Edit's ID as the one last rendered.
        auto o = fe::RenderOptions::createForEditExport (*edit);
        o->setDestinationFile (elsewhere);
    }

    EXPECT_EQ (fe::GlobalFunctions::getLastPath ("exportRender"), elsewhere);
    const auto idText = edit->getProjectItemID().toString();
    EXPECT_EQ (fe::GlobalFunctions::getSettingValue (fervaline_engine::SettingKeys::lastEditRender).toString(), idText);

    // After another Edit was rendered: the folder last used.
    fe::GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::lastEditRender, "1/2");
    EXPECT_EQ (fe::RenderOptions::createForEditExport (*edit)->getDestinationFile(),
               elsewhere.getSiblingFile ("Song Export 1.wav"));
    // Creating the options has already stored this Edit's ID again. The second call below
    // therefore finds the same Edit as last time and returns to the project's folder.
    EXPECT_EQ (fe::GlobalFunctions::getSettingValue (fervaline_engine::SettingKeys::lastEditRender).toString(), idText);

    // The same Edit again: its project's folder.
    EXPECT_EQ (fe::RenderOptions::createForEditExport (*edit)->getDestinationFile(),
               exportedFolder().getChildFile ("Song Export 1.wav"));
}

// Track and clip renders of two Edits of two projects in turn: each file goes to its own
// project's folder, whether the other Edit's last file exists or not. An export is the control:
// it starts from the folder last used.
TEST_F (RenderOptionsTest, TrackAndClipRendersOfAnotherEditLandInTheirOwnProjectsFolder)
{
    // Members are destroyed in reverse order, so the Edit goes before the project it belongs to.
    struct Song { fe::Project::Ptr project; std::unique_ptr<fe::Edit> edit; };
    Song songs[2];
    int n = 0;

    for (auto& song : songs)
    {
        song.project = makeListedProject ("Project" + juce::String (++n));
        auto editFile = song.project->getDirectory().getChildFile ("Song" + juce::String (n) + ".fervalineedit");
        ASSERT_TRUE (editFile.replaceWithText ("<EDIT>" + track (1, clip (0.0, 2.0)) + "</EDIT>"));
        auto item = song.project->createNewItem (editFile, "edit", "Song" + juce::String (n), {}, 1, false);
        ASSERT_NE (item, nullptr);
        song.edit = std::make_unique<fe::Edit> (fe::Edit::noPlayback, nullptr, 1, item->getID(), editFile);
    }

    deliverPendingMessages();
    // Whether another Edit was rendered last is decided by these IDs. If they were equal, the
    // turns below would test nothing.
    ASSERT_NE (songs[0].edit->getProjectItemID(), songs[1].edit->getProjectItemID());

    auto firstTrack = [] (fe::Edit& e) { return juce::Array<fe::Track*> { e.findTrackForID (trackID (1)) }; };
    auto firstClip = [] (fe::Edit& e)
    {
        // The cast gives null for a missing track or one that can't hold clips, and the array then
        // holds a null clip; the loop checks for this before using it.
        auto* t = dynamic_cast<fe::ClipTrack*> (e.findTrackForID (trackID (1)));
        return juce::Array<fe::Clip*> { t != nullptr ? t->getClips().getFirst() : nullptr };
    };

    // `createFile` decides whether this row's file exists when the next row runs.
    struct Case { int song; bool clipRender; bool createFile; };
    // The rows form a sequence and must not be reordered: the songs alternate, so each render
    // follows one of the other Edit. They cover track and clip renders, with the previous file
    // present and absent.
    const Case cases[] = { { 0, false, false }, { 1, false, false }, { 0, false, true }, { 1, false, true },
                           { 0, true, true }, { 1, true, false }, { 0, true, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE ("song " + juce::String (c.song) + (c.clipRender ? ", clip" : ", track")
                        + (c.createFile ? ", the last file exists" : ""));
        auto& song = songs[c.song];
        ASSERT_NE (firstClip (*song.edit)[0], nullptr);
        auto options = c.clipRender ? fe::RenderOptions::createForClipRender (firstClip (*song.edit), false)
                                    : fe::RenderOptions::createForTrackRender (firstTrack (*song.edit), fe::RenderOptions::addTrack);
        const auto destination = options->getDestinationFile();
        // Compared with the song's own project, so a destination carried over from the other song
        // would fail here.
        EXPECT_EQ (destination.getParentDirectory(), song.project->getDefaultMediaFolder (6)) << destination.getFullPathName();
        EXPECT_TRUE (destination.getFileName().startsWith ("Song" + juce::String (c.song + 1))) << destination.getFileName();

        if (c.createFile)
            makeFile (destination);
    }

    // The control: an export of the other Edit starts from the folder the last render used.
    {
        // Makes song 0 the one rendered last, with its file on disk. The export of song 1 below
        // must then start in song 0's folder, which shows that the rule for exports differs from
        // the one for track and clip renders.
        auto o = fe::RenderOptions::createForTrackRender (firstTrack (*songs[0].edit), fe::RenderOptions::addTrack);
        makeFile (o->getDestinationFile());
    }

    EXPECT_EQ (fe::RenderOptions::createForEditExport (*songs[1].edit)->getDestinationFile().getParentDirectory(),
               songs[0].project->getDefaultMediaFolder (6));
}

TEST_F (RenderOptionsTest, BrowseMenuOffersBrowsingTheProjectDefaultAndRecentFiles)
{
    openSong (track (1));
    services.setActiveEdit (edit.get());
    auto o = fe::RenderOptions::createForEditExport (*edit);
    // Emptied so that the list checked below holds only what this test has put there.
    fe::GlobalFunctions::setSettingValue (fe::SettingKeys::renderRecentFilesList, "");

    struct Case { const char* text; bool showsMenu; };
    // "$browse" counts at the start of the text, in any mix of case and with more text after it.
    // In the middle of a path it is part of a file name, and no menu may open.
    const Case cases[] = { { "$browse", true }, { "$BROWSE", true }, { "$Browse more", true },
                           { "/tmp/take$browse.wav", false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        services.clearShownItems();
        o->setDestinationPath (c.text);
        EXPECT_EQ (shown ("menu").size(), c.showsMenu ? 1 : 0);
    }

    // Only the last text was a path; it heads the recent list.
    EXPECT_EQ (o->getDestinationFile(), juce::File ("/tmp/take$browse.wav"));
    // The three "$browse" texts must not have been stored as if they were files.
    EXPECT_EQ (fe::GlobalFunctions::getSettingValue (fe::SettingKeys::renderRecentFilesList).toString(),
               "/tmp/take$browse.wav");

    // An empty recent list: two items, no sub-menu.
    fe::GlobalFunctions::setSettingValue (fe::SettingKeys::renderRecentFilesList, "");
    services.clearShownItems();
    o->setDestinationPath ("$browse");
    // The numbers in brackets are the item IDs, which are also the answers queued below: 1 to
    // browse, 2 for the project default.
    EXPECT_EQ (shown ("menu")[0].trimEnd(), "Browse... [1]\nSet to project default [2]");

    // "Set to project default".
    services.addAnswer (2);
    o->setDestinationPath ("$browse");
    EXPECT_EQ (o->getDestinationFile(), exportedFolder().getChildFile ("Song Export 1.wav"));

    // Browsing: the chooser asks for the format's extension; cancelling changes nothing.
    auto chosen = folder.getChildFile ("chosen.wav");
    services.clearShownItems();
    // The menu gets an answer but the file chooser gets none, which counts as cancelling it.
    services.addAnswer (1);
    o->setDestinationPath ("$browse");
    EXPECT_EQ (shown ("file"), juce::StringArray { "*.wav" });
    EXPECT_EQ (o->getDestinationFile(), exportedFolder().getChildFile ("Song Export 1.wav"));

    // The same choice again, now with a file queued for the chooser, so the destination does
    // change.
    services.addAnswer (1);
    services.addFileAnswer (chosen);
    o->setDestinationPath ("$browse");
    EXPECT_EQ (o->getDestinationFile(), chosen);
}

TEST_F (RenderOptionsTest, TheRecentListKeepsTenAndCopesWithMissingFolders)
{
    openSong (track (1));
    services.setActiveEdit (edit.get());
    auto o = fe::RenderOptions::createForEditExport (*edit);

    juce::StringArray stored;

    // Two more than the list may hold, each in a folder of its own that doesn't exist.
    for (int i = 0; i < 12; ++i)
        stored.add (folder.getChildFile ("gone " + juce::String (i)).getChildFile ("r.wav").getFullPathName());

    // An empty entry at index 3 pushes the later ones up by one, so stored[5] is "gone 4".
    stored.insert (3, "");
    fe::GlobalFunctions::setSettingValue (fe::SettingKeys::renderRecentFilesList, stored.joinIntoString ("\n"));

    services.clearShownItems();
    // The recent files start at item 3, so 3 + 4 is the fifth one. The empty entry is not shown,
    // which makes the fifth "gone 4", found at stored[5].
    services.addAnswer (3 + 4);     // the fifth recent path: a folder that does not exist
    o->setDestinationPath ("$browse");

    auto menuLines = juce::StringArray::fromLines (shown ("menu")[0].trimEnd());
    // Two fixed items, the line of the sub-menu and ten files; the other two paths and the empty
    // entry are left out.
    EXPECT_EQ (menuLines.size(), 2 + 1 + 10) << menuLines.joinIntoString ("\n");
    EXPECT_EQ (menuLines[2], "Recent >");

    EXPECT_EQ (o->getDestinationFile().getFullPathName(), stored[5]);
    auto recent = juce::StringArray::fromLines (fe::GlobalFunctions::getSettingValue (fe::SettingKeys::renderRecentFilesList).toString());
    // Choosing a path from the list moves it to the front instead of adding it, so the list stays
    // at ten.
    EXPECT_EQ (recent.size(), 10);
    EXPECT_EQ (recent[0], stored[5]);
    // The search starts at index 1, past the entry at the front.
    EXPECT_EQ (recent.indexOf (stored[5], false, 1), -1) << "no second entry";
}

TEST_F (RenderOptionsTest, AnExistingFileGoesToTheTrashOnlyWhenTheUserAgrees)
{
    openSong (track (1));
    services.setActiveEdit (edit.get());
    auto o = fe::RenderOptions::createForEditExport (*edit);
    // Given known content, so that the file found in the trash can be recognised as this one.
    auto existing = makeFile (folder.getChildFile ("mine").getChildFile ("take.wav"), "my take");

    // Cancel: the file stays and a fresh name is chosen beside it.
    services.addAnswer (0);
    o->setDestinationPath (existing.getFullPathName());
    EXPECT_TRUE (existing.existsAsFile());
    // The fallback stays in the folder the user picked, not the project's, and uses the default
    // export name.
    EXPECT_EQ (o->getDestinationFile(), existing.getSiblingFile ("Song Export 1.wav"));

    // The question is the last item shown, after anything that opening the Edit or creating the
    // options put in the list.
    auto question = services.getShownItems().back();
    EXPECT_EQ (question.title, "File Already Exists");
    EXPECT_TRUE (question.text.startsWith ("The file you have chosen already exists, do you want to delete it?\r\n\r\n"));

    // OK: the file leaves its place for the trash, where it can still be restored.
    services.addAnswer (1);
    // The same path again, now agreed to: it becomes the destination once the old file has been
    // moved out of the way.
    o->setDestinationPath (existing.getFullPathName());
    EXPECT_FALSE (existing.exists());
    EXPECT_EQ (o->getDestinationFile(), existing);
    auto trashed = fe::DesktopTrash::getHomeTrashFolder().getChildFile ("files").getChildFile ("take.wav");
    // The content is intact, so the file was moved and not deleted. The trash keeps its files in a
    // folder named "files".
    EXPECT_EQ (trashed.loadFileAsString(), "my take");
}

//==============================================================================
class ApplyRenderTest  : public RenderOptionsTest
{
protected:
    /** A rendered 12 s file as a project item. */
    fe::ProjectItem::Ptr makeRenderedItem()
    {
        // The tests call this before openSong(), which then adds its Edit to the project already
        // open. The length of 12 s matters: the tests work out clip ends and starts from it.
        auto id = makeSource ("render.wav", { "-r", "8000", "-c", "1", "-b", "16" }, { "synth", "12", "sine", "100" });
        return project->getProjectItemForID (id);
    }

    // Sets the fields directly instead of using the create functions, so a test can combine any
    // type with any add option and can name tracks that don't exist.
    std::unique_ptr<fe::RenderOptions> optionsFor (int type, int addOption, std::initializer_list<int> trackIds)
    {
        auto o = std::make_unique<fe::RenderOptions>();
        o->renderType = type;
        o->renderOptions = addOption;
        juce::Array<fe::ProjectItemID> ids;

        for (auto id : trackIds)
            ids.add (trackID (id));

        o->setTrackIDs (ids);
        return o;
    }

    // Counts audio tracks alone, so other kinds of track don't disturb the totals before and after
    // a render is applied.
    int numAudioTracks() const      { return collectAudioTracks (*edit).size(); }
};

TEST_F (ApplyRenderTest, RendersGoToTheTrackTheOptionNames)
{
    auto item = makeRenderedItem();
    ASSERT_NE (item, nullptr);

    // "Insert Into Next Track" from the last track: a new track after it.
    openSong (track (1, clip (0.0, 4.0)));
    // Track 1 is the last audio track, so there is no next one and a new track has to be made.
    auto o = optionsFor (1, fe::RenderOptions::nextTrack, { 1 });
    auto c = o->applyRenderToEdit (edit->getViewState(), item, 1.0, 13.0);
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (numAudioTracks(), 2);
    EXPECT_EQ (c->getTrack()->getIndexInEditTrackList(), indexOf (1) + 1);
    EXPECT_EQ (c->getName(), "Rendered clip");
    EXPECT_NEAR (c->getStart(), 1.0, 1.0e-9);
    // The tolerance allows for the length being read from a file that holds whole samples at 8000
    // Hz.
    EXPECT_NEAR (c->getLength(), 12.0, 1.0e-3);
    EXPECT_EQ (c->getSourceID(), item->getID());
    EXPECT_TRUE (selection->isSelected (c.get()));

    // ... and into the next track when that is an audio track. (A clip must not outlive its
    // Edit: it is let go before the next Edit replaces this one.)
    c = nullptr;
    openSong (track (1, clip (0.0, 4.0)) + track (2));
    c = optionsFor (1, fe::RenderOptions::nextTrack, { 1 })->applyRenderToEdit (edit->getViewState(), item, 0.0, 12.0);
    ASSERT_NE (c, nullptr);
    // Track 2 took the clip, so no track was added.
    EXPECT_EQ (numAudioTracks(), 2);
    EXPECT_EQ (c->getTrack(), edit->findTrackForID (trackID (2)));

    // "Replace Rendered Tracks" with two tracks: one new track carries the render.
    c = nullptr;
    openSong (track (1, clip (0.0, 4.0)) + track (2, clip (0.0, 4.0)) + track (3));
    // Tracks 1 and 2 are removed and one new track takes their place, which leaves two audio
    // tracks with track 3.
    c = optionsFor (2, fe::RenderOptions::replaceTrack, { 1, 2 })->applyRenderToEdit (edit->getViewState(), item, 0.0, 12.0);
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->getName(), "Rendered track");
    EXPECT_EQ (c->getTrack()->getName(), "Rendered tracks");
    EXPECT_EQ (edit->findTrackForID (trackID (1)), nullptr);
    EXPECT_EQ (edit->findTrackForID (trackID (2)), nullptr);
    EXPECT_EQ (numAudioTracks(), 2);
    // A clip render selects the new clip, as checked above; a track render selects the track that
    // holds it.
    EXPECT_TRUE (selection->isSelected (c->getTrack())) << "a track render selects its track";

    // Nothing to do.
    EXPECT_EQ (optionsFor (1, fe::RenderOptions::none, { 3 })->applyRenderToEdit (edit->getViewState(), item, 0, 12), nullptr);
    // Without a rendered item there is nothing to insert. The next line has an item but names a
    // track the Edit doesn't have; both give a null clip.
    EXPECT_EQ (optionsFor (1, fe::RenderOptions::thisTrack, { 3 })->applyRenderToEdit (edit->getViewState(), nullptr, 0, 12), nullptr);
    EXPECT_EQ (optionsFor (1, fe::RenderOptions::thisTrack, { 42 })->applyRenderToEdit (edit->getViewState(), item, 0, 12), nullptr);
}

TEST_F (ApplyRenderTest, AReversedRenderEndsAtTheRangeEndAndReplacesItsClips)
{
    auto item = makeRenderedItem();
    openSong (track (1, clip (10.0, 10.0)));
    auto* t1 = dynamic_cast<fe::AudioTrack*> (edit->findTrackForID (trackID (1)));
    // Held by a counted pointer, so the clip can still be asked about after the render has taken
    // it off its track.
    fe::Clip::Ptr original = t1->getClips().getFirst();

    auto o = optionsFor (1, fe::RenderOptions::replaceClips, { 1 });
    o->reverseRender = true;
    // "Replace clips" needs to know which clips were rendered; the track ID alone doesn't say.
    o->setClips ({ original.get() });

    auto c = o->applyRenderToEdit (edit->getViewState(), item, 10.0, 20.0);
    ASSERT_NE (c, nullptr);
    // A reversed clip is lined up by its end: the range ends at 20 and the file lasts 12 s, so it
    // starts at 8, before the range itself. Played forwards it would start at 10.
    EXPECT_NEAR (c->getStart(), 8.0, 1.0e-3);
    EXPECT_EQ (c->getTrack(), t1);
    EXPECT_FALSE (t1->containsClip (original.get())) << "the rendered clip is replaced";
    ASSERT_NE (dynamic_cast<fe::AudioClipBase*> (c.get()), nullptr);
    EXPECT_TRUE (dynamic_cast<fe::AudioClipBase*> (c.get())->getIsReversed());
}

TEST_F (ApplyRenderTest, TracksAreCheckedBeforeTheyRender)
{
    // Sends the output of track 1 into track 2, so that track 2 has something to render without a
    // clip of its own.
    const auto feedsTrack2 = "<OUTPUTDEVICES><DEVICE name=\"track 2\"/></OUTPUTDEVICES>";

    // `start` and `end` give the range to check, and `asks` tells whether the user gets a
    // question, as opposed to a bubble or no message.
    struct Case
    {
        const char* name;
        juce::String body;
        std::vector<int> tracks;
        double start, end;
        int answer;             // to the question, when one is asked
        bool expected;
        const char* bubble;     // empty: none
        bool asks;
    };

    // Material of 0.15 s is refused as too short. A track without clips is refused with a bubble
    // for a range of 0.2 s, but at 1 s the user may choose to render anyway. An empty track list
    // is refused without a message. In the soloed row track 1 isn't muted itself; the solo on
    // track 2 silences it.
    const Case cases[] = {
        { "enough material",        track (1, clip (1.0, 2.0)),                  { 1 }, 0, 4, 0, true,  "", false },
        { "too short",              track (1, clip (1.0, 0.15)),                 { 1 }, 0, 4, 0, false,
          "The material in the selected tracks is too short to render", false },
        { "muted",                  track (1, clip (1.0, 2.0), "mute=\"1\""),    { 1 }, 0, 4, 0, false,
          "This operation can only be performed on tracks that are not muted or soloed", false },
        { "soloed away",            track (1, clip (1.0, 2.0)) + track (2, {}, "solo=\"1\""), { 1 }, 0, 4, 0, false,
          "This operation can only be performed on tracks that are not muted or soloed", false },
        { "material of a feeding track", track (1, clip (1.0, 2.0) + feedsTrack2) + track (2), { 2 }, 0, 4, 0, true, "", false },
        { "no clips, 0.2 s",        track (1),                                   { 1 }, 0, 0.2, 1, false,
          "There aren't any clips in these tracks to render", false },
        { "no clips, render anyway", track (1),                                  { 1 }, 0, 1, 1, true,  "", true },
        { "no clips, cancelled",    track (1),                                   { 1 }, 0, 1, 0, false, "", true },
        { "no tracks",              track (1),                                   {},    0, 1, 1, false, "", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openSong (c.body);
        // Works out which tracks can be heard from the mute and solo attributes just loaded, since
        // the solo on one track affects the others.
        edit->updateMuteSoloStatuses();
        services.clearShownItems();

        // An answer is queued only for rows that ask. One left unused would otherwise answer the
        // question of a later row.
        if (c.asks)
            services.addAnswer (c.answer);

        EXPECT_EQ (fe::checkTracksRenderable (tracksOf (c.tracks), c.start, c.end), c.expected);
        EXPECT_EQ (shown ("bubble"), juce::String (c.bubble).isEmpty() ? juce::StringArray() : juce::StringArray { c.bubble });
        // The number of questions is checked as well as the result, because a refusal looks the
        // same whether the user was asked or not.
        EXPECT_EQ (shown ("okCancel").size(), c.asks ? 1 : 0);
    }
}

TEST_F (ApplyRenderTest, TheEditOfTheFirstEditElementIsFound)
{
    openSong (track (1));
    // An Edit can be selected but is not an element inside an Edit, so the search has to pass over
    // it and go on to the track. With nothing else in the list the result is null, even though the
    // Edit itself is there.
    fe::Selectable* notAnElement = edit.get();
    EXPECT_EQ (fe::getEditOfFirstElement ({ notAnElement, edit->findTrackForID (trackID (1)) }), edit.get());
    EXPECT_EQ (fe::getEditOfFirstElement ({ notAnElement }), nullptr);
}

} // namespace fervaline_test
