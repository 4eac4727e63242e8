/*
 * Renders selected MIDI notes to an audio file through the export dialog, then checks the file
 * with soxi and the audio clip that lands in the Edit. SetUp builds an Edit with one sampler track
 * and swaps the shared export dialog runner for one that presses the dialog's OK button and pumps
 * messages until the dialog is gone. That runner hands its outcome to the test through
 * dialogClosed and resultFiles. TearDown puts the old runner back, waits for render jobs to end
 * and then dismantles the shared render objects.
 */
#include "fervaline_engine/model/export/fervaline_RenderTestSupport.h"
#include "../support/ComponentTestHelpers.h"

#include "ui/ColourScheme.h"
#include "ui/StandardDialogueBoxSelectableClass.h"
#include "ui/edit/GeneralExporter.h"
#include "ui/edit/RenderRequest.h"
#include "ui/propertypanels/SelectedNoteTools.h"

#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/midi/fervaline_MidiNote.h>
#include <fervaline_engine/midi/fervaline_SelectedMidiEvents.h>
#include <fervaline_engine/midi/fervaline_SelectionManagerMidiHost.h>
#include <fervaline_engine/model/clips/fervaline_EditRenderJob.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/export/fervaline_RenderManager.h>
#include <fervaline_engine/model/export/fervaline_RenderOptions.h>
#include <fervaline_engine/model/tempo/fervaline_TempoSequence.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

//==============================================================================
/** "Render Notes" through the real export dialog: a MIDI track (120 bpm) whose sampler plays a
    sox-made sine on every note, on the test script's display (the dialog is a window). */
class SelectedNotesRenderTest  : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        applyColourScheme (ColourScheme());

        if (! hasDisplay())
            FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

        StandardDialogueBoxSelectableClass::registerWith (registrations);
        fe::EditRenderJob::registerRenderJobMaker();
        fe::GlobalFunctions::setUserSetting (fe::SettingKeys::autoRender, false);

        // Notes at beats 1-2 and 4-5 (0.5-1 s, 2-2.5 s) and one at beat 6-7 (3-3.5 s).
        const auto tone = makeSource ("a440.wav", { "-r", "44100", "-c", "1", "-b", "16" },
                                      { "synth", "10", "sine", "440", "vol", "0.5" });
        openEditWith ("<TRACK mediaId=\"1234/1\" name=\"Keys\"><CLIP type=\"midi\" name=\"m\" start=\"0\" length=\"4\""
                      " mediaId=\"1234/a01\"><MIDISEQUENCE ver=\"1\">"
                      "<NOTE p=\"69\" v=\"127\" b=\"1\" l=\"1\"/><NOTE p=\"69\" v=\"127\" b=\"4\" l=\"1\"/>"
                      "<NOTE p=\"69\" v=\"127\" b=\"6\" l=\"1\"/></MIDISEQUENCE></CLIP>"
                      "<FILTER type=\"sampler\"><SOUND mediaId=\"" + tone.toString() + "\" name=\"a\" startTime=\"0\""
                      " length=\"0\" keyNote=\"69\" minNote=\"0\" maxNote=\"127\" gainDb=\"0\" pan=\"0\"/></FILTER></TRACK>",
                      "<TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\"/></TEMPOSEQUENCE>");
        services.setActiveEdit (edit.get());
        services.setHasActiveMainWindow (true);

        // Keeps the first MIDI clip found: a clip of another type casts to null, so the search
        // goes on until one fits. The assertion below stops the set-up if none did, as the next
        // lines dereference the pointer.
        for (auto* t : edit->getClipTracks())
            for (auto* c : t->getClips())
                if (clip == nullptr)
                    clip = dynamic_cast<fe::MidiClip*> (c);

        ASSERT_NE (clip, nullptr);
        events = std::make_unique<fe::SelectedMidiEvents> (*clip, host);
        // The runner is shared state that outlives the fixture, so the old one is kept for
        // TearDown to restore.
        previousRunner = SelectedNoteTools::getExportDialogRunner();

        // The dialog as the user meets it, shown without a modal loop: "Render" starts the
        // render and the dialog closes at its end.
        SelectedNoteTools::getExportDialogRunner() = [this] (fe::EditViewState& view, RenderRequest& request)
        {
            // The SafePointer does not own the dialog. It turns null when the dialog is deleted,
            // and that is how the wait below learns that the dialog has closed; after 60 s the
            // wait gives up and dialogClosed stays false.
            juce::Component::SafePointer<GeneralExporter> dialog (new GeneralExporter (view, &request));
            dialog->okButtonPressed();
            dialogClosed = pumpUntil ([&] { return dialog == nullptr; }, 60000);
            // The request belongs to the caller, so its files are copied into the fixture, where
            // the test can still read them after the call.
            resultFiles = request.resultFiles;
        };
    }

    void TearDown() override
    {
        // The installed lambda captures this fixture, so it must be replaced before the fixture is
        // destroyed.
        SelectedNoteTools::getExportDialogRunner() = previousRunner;
        events.reset();
        // Jobs still running would use the render manager deleted two lines further on, so their
        // end is awaited first.
        EXPECT_TRUE (pumpUntil ([] { return fe::RenderManager::getInstance()->countRunningJobs() == 0; }, 30000));
        fe::RenderOptions::setRenderJobMaker ({});
        fe::RenderManager::cleanUpAndDelete();
        fe::BackgroundJobManager::resetForTests();
        services.setActiveEdit (nullptr);
        services.setHasActiveMainWindow (false);
        RenderTest::TearDown();
    }

    void select (std::initializer_list<int> indexes)
    {
        // Indexes count from 0 in the current take's note list: 0 is the note at beat 1, 1 the one
        // at beat 4.
        juce::Array<fe::MidiNote*> notes;

        for (auto i : indexes)
            notes.add (clip->getCurrentTakeList().getNotes()[i]);

        events->setSelectedNotes (managerRef, notes, false);
    }

    /** The rendered clips placed in the Edit: "start+length" in seconds. */
    juce::StringArray placedClips() const
    {
        // Two decimals make the comparison exact text while hiding rounding below a hundredth of a
        // second.
        juce::StringArray found;

        for (auto* t : edit->getClipTracks())
            for (auto* c : t->getClips())
                if (dynamic_cast<fe::WaveAudioClip*> (c) != nullptr)
                    found.add (juce::String (c->getStart(), 2) + "+" + juce::String (c->getLength(), 2));

        return found;
    }

    fe::SelectableClass::Registrations registrations;
    fe::SelectionManager manager;
    fe::SelectionManagerMidiHost host;
    // Members are built in the order written, so manager exists before this reference to it, and
    // host outlives the events that use it.
    fe::SelectionManagerMidiHost::ManagerRef managerRef { manager };
    fe::MidiClip* clip = nullptr;
    std::unique_ptr<fe::SelectedMidiEvents> events;
    SelectedNoteTools::ExportDialogRunner previousRunner;
    juce::Array<juce::File> resultFiles;
    bool dialogClosed = false;
};

// The file holds the selected notes from the first one's start to the last one's end, as soxi
// reads it; the unselected note after them is not heard (it would make the file 3 s long), and
// the result is placed over the notes' range.
TEST_F (SelectedNotesRenderTest, RenderedNotesLastFromTheFirstStartToTheLastEnd)
{
    select ({ 0, 1 });
    // The dialog runner has to have finished by the time this returns, because the checks below
    // read its results without waiting.
    SelectedNoteTools::applyRenderChoice (1, SelectedNotesSnapshot::take (events.get()), edit->getViewState());

    // Checks the tempo the other figures rest on: the second note ends at beat 5, and 5 beats of
    // 0.5 s are 2.5 s.
    ASSERT_NEAR (clip->getCurrentTakeList().getNotes()[1]->getEditTimeRange (*clip).getEnd(), 2.5, 1.0e-6) << "120 bpm";
    ASSERT_TRUE (dialogClosed);
    ASSERT_EQ (resultFiles.size(), 1);
    const auto file = resultFiles.getFirst();
    ASSERT_TRUE (file.existsAsFile());
    // 2.5 s less the first note's start at 0.5 s leaves 2.0 s, which also gives the placed clip's
    // "0.50+2.00".
    EXPECT_NEAR (soxi (file, "-D").getDoubleValue(), 2.0, 0.02) << file.getFullPathName();
    EXPECT_EQ (soxi (file, "-r"), "44100");
    EXPECT_EQ (placedClips().joinIntoString (" "), "0.50+2.00");
    EXPECT_EQ (clip->getPlaybackSelection(), nullptr) << "the clip plays all its notes again";
}

} // namespace fervaline_test
