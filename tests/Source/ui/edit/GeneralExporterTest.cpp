#include "fervaline_engine/model/export/fervaline_RenderTestSupport.h"
#include "../support/ComponentTestHelpers.h"

#include "ui/ColourScheme.h"
#include "ui/StandardDialogueBoxSelectableClass.h"
#include "ui/edit/GeneralExporter.h"
#include "ui/edit/RenderOptionProperties.h"
#include "ui/edit/ThumbnailProgressComp.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/model/clips/fervaline_EditRenderJob.h>
#include <fervaline_engine/model/export/fervaline_RenderOptions.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/project/fervaline_Project.h>

#include <sys/stat.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;
namespace ids = RenderPropertyIds;

//==============================================================================
/** Real renders of a 2-s Edit (a sox-made stereo sine) through the dialog, on the test script's
    display (the dialog is a window). */
class GeneralExporterTest  : public RenderTest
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

        auto tone = makeSource ("tone.wav", { "-r", "44100", "-c", "2", "-b", "16" },
                                { "synth", "3", "sine", "440", "vol", "0.5" });
        openEditWith ("<ID3VORBISMETADATA artist=\"Someone\" title=\"Song\" genre=\"Acid Jazz\" date=\"2024\" trackNumber=\"3\"/>"
                      "<TRACK mediaId=\"1234/1\" name=\"T\">" + waveClip (tone, 0.0, 2.0) + "</TRACK>"
                      "<TRACK mediaId=\"1234/2\" name=\"M\"><CLIP type=\"midi\" start=\"0\" length=\"2\"><MIDISEQUENCE>"
                      "<NOTE p=\"60\" v=\"100\" b=\"1\" l=\"1\"/></MIDISEQUENCE></CLIP></TRACK>");
        services.setActiveEdit (edit.get());
        services.setHasActiveMainWindow (true);
        out ("x").getParentDirectory().createDirectory();
    }

    void TearDown() override
    {
        if (dialog != nullptr)
        {
            dialog->closeButtonPressed();
            EXPECT_TRUE (pumpUntil ([this] { return dialog == nullptr; }, 30000));
        }

        request = nullptr;
        EXPECT_TRUE (pumpUntil ([] { return fe::RenderManager::getInstance()->countRunningJobs() == 0; }, 30000));
        fe::RenderOptions::setRenderJobMaker ({});
        fe::RenderManager::cleanUpAndDelete();
        fe::BackgroundJobManager::resetForTests();
        services.setActiveEdit (nullptr);
        services.setHasActiveMainWindow (false);
        RenderTest::TearDown();
    }

    /** A whole-Edit export to a 16-bit stereo WAV of that name, not read from the settings. */
    void makeRequest (const juce::String& fileName)
    {
        request = std::make_unique<RenderRequest> (fe::RenderOptions::createForEditExport (*edit));
        request->rememberSettings = false;
        auto& o = *request->options;
        o.setFormat (fe::RenderOptions::wavFormat);
        o.renderBitDepth = 16;
        o.renderDither = false;
        o.setDestinationPath (out (fileName).getFullPathName());
        o.recomputeHash();
    }

    void open()
    {
        dialog = new GeneralExporter (edit->getViewState(), request.get());
    }

    bool renderEnded() const        { return dialog != nullptr && dialog->getJob() == nullptr && ! dialog->isPreparing(); }
    bool closed() const             { return dialog == nullptr; }
    juce::File destination() const  { return request->options->getDestinationFile(); }

    void setRow (const char* id, const juce::var& value)
    {
        dialog->setProperty (PropertyId (id).getDisplayText(), value);
    }

    juce::StringArray bubbles() const
    {
        juce::StringArray texts;

        for (auto& item : services.getShownItems())
            if (item.kind == "bubble")
                texts.add (item.text);

        return texts;
    }

    juce::StringArray filesInOut() const
    {
        juce::StringArray names;

        for (auto& f : out ("x").getParentDirectory().findChildFiles (juce::File::findFiles, false, "*"))
            names.add (f.getFileName());

        names.sort (true);
        return names;
    }

    fe::SelectableClass::Registrations registrations;
    std::unique_ptr<RenderRequest> request;
    juce::Component::SafePointer<GeneralExporter> dialog;
};

// With "Render Automatically" on a preview renders as the dialog opens, without the second's
// wait, into a temporary file outside the project: nothing lands under the export's name, and
// no project item is made. "Render" writes the destination (soxi reads the Edit: 2 s of 16-bit
// stereo at 44.1 kHz), lists it in the project and closes; the preview goes. The Edit is marked
// as rendering while the dialog is up.
TEST_F (GeneralExporterTest, OpeningRendersAPreviewAndRenderWritesTheDestination)
{
    makeRequest ("mix.wav");
    EXPECT_FALSE (edit->isRendering);
    open();

    EXPECT_NE (dialog->getJob(), nullptr) << "started without waiting";
    EXPECT_EQ (dialog->getNumRendersStarted(), 1);
    EXPECT_TRUE (edit->isRendering);
    ASSERT_TRUE (pumpUntil ([this] { return renderEnded(); }, 30000));
    EXPECT_EQ (dialog->getErrorText(), juce::String());

    const auto file = destination();
    EXPECT_FALSE (file.existsAsFile()) << "nothing under the export's name before Render";
    EXPECT_EQ (filesInOut(), juce::StringArray());
    ASSERT_EQ (request->resultFiles.size(), 1);
    const auto preview = request->resultFiles.getFirst();
    EXPECT_FALSE (preview.isAChildOf (file.getParentDirectory())) << preview.getFullPathName();
    EXPECT_EQ (soxi (preview, "-s"), "88200");
    EXPECT_TRUE (request->resultItems.isEmpty()) << "a preview is no project item";

    dialog->okButtonPressed();
    ASSERT_TRUE (pumpUntil ([this] { return closed(); }, 30000));
    EXPECT_EQ (soxi (file, "-r"), "44100");
    EXPECT_EQ (soxi (file, "-c"), "2");
    EXPECT_EQ (soxi (file, "-b"), "16");
    EXPECT_EQ (soxi (file, "-s"), "88200");
    EXPECT_EQ (request->resultFiles, juce::Array<juce::File> ({ file }));
    ASSERT_EQ (request->resultItems.size(), 1) << "the Edit's project lists the export";
    EXPECT_EQ (request->resultItems[0]->getSourceFile(), file);
    EXPECT_FALSE (preview.existsAsFile()) << "the preview went";
    EXPECT_FALSE (edit->isRendering);
    EXPECT_TRUE (bubbles().contains ("Render Complete")) << bubbles().joinIntoString ("|");
    EXPECT_EQ (filesInOut(), juce::StringArray ("mix.wav")) << "no temporary file left";
}

// "Render" with "Add to Library" offers the rendered file whether a project lists it or not
// (an Edit outside a project makes no item); without the option nothing is offered.
TEST_F (GeneralExporterTest, AddToLibraryOffersTheRenderedFileAlsoWithoutAProjectItem)
{
    juce::Array<juce::File> offered;
    GeneralExporter::setLibraryOffer ([&offered] (const juce::File& f) { offered.add (f); });

    enum Where { listed, readOnlyProject, noProject };
    struct Case { const char* name; Where where; bool addToLibrary; int expectedItems; };
    const Case cases[] = {
        { "listed by its project", listed,          true,  1 },
        { "a read-only project",   readOnlyProject, true,  0 },
        { "outside a project",     noProject,       true,  0 },
        { "without the option",    noProject,       false, 0 },
    };

    const auto projectFile = project->getFile();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.where == readOnlyProject)
        {
            ASSERT_TRUE (project->save());
            ASSERT_EQ (::chmod (projectFile.getFullPathName().toRawUTF8(), 0444), 0);
            project = nullptr;
            fe::ProjectManager::resetForTests();
            auto* pm = fe::ProjectManager::getInstance();
            project = pm->addProjectToFolder (projectFile, true, -1, pm->getActiveProjectsFolder());
            ASSERT_NE (project, nullptr);
            ASSERT_TRUE (project->isReadOnly());
            ASSERT_EQ (edit->findOwningProject(), project);
        }

        if (c.where == noProject)
        {
            const auto file = edit->getFile();
            services.setActiveEdit (nullptr);
            edit = nullptr;
            edit = std::make_unique<fe::Edit> (fe::Edit::noPlayback, nullptr, 1, fe::ProjectItemID(), file);
            pumpFor (50);
            ASSERT_EQ (edit->findOwningProject(), nullptr);
            services.setActiveEdit (edit.get());
        }

        offered.clear();
        makeRequest (juce::String (c.name).replaceCharacter (' ', '_') + ".wav");
        open();
        ASSERT_TRUE (pumpUntil ([this] { return renderEnded(); }, 30000));
        setRow (ids::addToLibrary, c.addToLibrary);

        // "Render" writes the destination after the live preview.
        dialog->okButtonPressed();
        ASSERT_TRUE (pumpUntil ([this] { return closed(); }, 30000));
        EXPECT_TRUE (deliverPendingMessages());
        const auto file = destination();
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (request->resultItems.size(), c.expectedItems);
        EXPECT_EQ (offered, c.addToLibrary ? juce::Array<juce::File> ({ file }) : juce::Array<juce::File>());
    }

    GeneralExporter::setLibraryOffer ({});
    ::chmod (projectFile.getFullPathName().toRawUTF8(), 0644);
}

// An output option stops the render, deletes its file and renders again a second later; the
// three after-render keys do neither. Closing without "Render" deletes the live render's file
// and tells nothing.
TEST_F (GeneralExporterTest, OutputOptionsRenderAgainASecondLaterAndAfterRenderKeysDoNot)
{
    makeRequest ("live.wav");
    open();
    ASSERT_TRUE (pumpUntil ([this] { return renderEnded(); }, 30000));
    ASSERT_EQ (request->resultFiles.size(), 1);
    const auto file = request->resultFiles.getFirst();      // the preview
    ASSERT_TRUE (file.existsAsFile());

    setRow (ids::addToLibrary, true);
    setRow (ids::reverse, true);
    setRow (ids::addRenderOptions, "None");
    EXPECT_FALSE (dialog->isPreparing());

    // Nothing may happen here, so the wait is a plain one, longer than the render's delay.
    pumpFor (1300);
    EXPECT_EQ (dialog->getNumRendersStarted(), 1);
    EXPECT_TRUE (file.existsAsFile());

    const auto changed = juce::Time::getMillisecondCounter();
    setRow (ids::stereo, false);
    EXPECT_TRUE (dialog->isPreparing());
    EXPECT_FALSE (file.existsAsFile()) << "the old output goes at once";
    EXPECT_EQ (dialog->getNumRendersStarted(), 1) << "not before the delay";

    ASSERT_TRUE (pumpUntil ([this] { return dialog->getNumRendersStarted() == 2; }, 10000));
    EXPECT_GE (juce::Time::getMillisecondCounter() - changed, 950u);
    ASSERT_TRUE (pumpUntil ([this] { return renderEnded(); }, 30000));
    ASSERT_EQ (request->resultFiles.size(), 1);
    const auto second = request->resultFiles.getFirst();
    EXPECT_EQ (soxi (second, "-c"), "1");

    dialog->closeButtonPressed();
    ASSERT_TRUE (pumpUntil ([this] { return closed(); }, 10000));
    EXPECT_FALSE (destination().existsAsFile());
    EXPECT_FALSE (second.existsAsFile()) << "the preview goes with the dialog";
    EXPECT_EQ (filesInOut(), juce::StringArray());
    EXPECT_TRUE (bubbles().isEmpty()) << bubbles().joinIntoString ("|");
    EXPECT_TRUE (request->resultItems.isEmpty());
    EXPECT_EQ (request->resultText, "The render was cancelled");
}

// "Cancel" during a render (at play speed, so that it lasts) stops it, leaves no file and
// closes only once the job has reported its end.
TEST_F (GeneralExporterTest, CancelMidRenderDeletesTheFileAndClosesAfterTheJobEnds)
{
    makeRequest ("cancelled.wav");
    request->options->renderRealTime = true;
    open();
    fe::RenderManager::JobPtr job (dialog->getJob());
    ASSERT_NE (job, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return job->getProgress() > 0.05f; }, 20000));

    dialog->closeButtonPressed();
    EXPECT_FALSE (closed()) << "the job has not told its end yet";
    EXPECT_TRUE (edit->isRendering);
    ASSERT_TRUE (pumpUntil ([this] { return closed(); }, 20000));
    EXPECT_TRUE (job->hasCompleted());
    job = nullptr;

    EXPECT_FALSE (edit->isRendering);
    ASSERT_TRUE (pumpUntil ([this] { return filesInOut().isEmpty(); }, 10000)) << filesInOut().joinIntoString ("|");
    EXPECT_TRUE (request->resultItems.isEmpty());
    EXPECT_TRUE (bubbles().isEmpty());
}

// Closing the program's windows ends every modal state from outside; the dialog then stops its
// render at once and goes, leaving no output and no render of the Edit behind.
TEST_F (GeneralExporterTest, ClosingTheProgramsWindowsTakesTheDialogAndItsRenderAway)
{
    makeRequest ("quit.wav");
    request->options->renderRealTime = true;
    open();
    dialog->launchModal();
    ASSERT_TRUE (dialog->isCurrentlyModal());
    fe::RenderManager::JobPtr job (dialog->getJob());
    ASSERT_NE (job, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return job->getProgress() > 0.05f; }, 20000));

    dialog->exitModalState (0);
    ASSERT_TRUE (pumpUntil ([this] { return closed(); }, 5000));
    EXPECT_TRUE (job->hasCompleted()) << "stopped before the dialog went";
    EXPECT_EQ (fe::RenderManager::getInstance()->countRunningJobs(), 0);
    EXPECT_FALSE (edit->isRendering);
    job = nullptr;
    ASSERT_TRUE (pumpUntil ([this] { return filesInOut().isEmpty(); }, 10000)) << filesInOut().joinIntoString ("|");
}

// A change that alters which rows apply rebuilds them: "MIDI file" puts "Pass Through Plugins"
// where the rate, size and levels were, and tags on Ogg Vorbis split their row with "Edit".
TEST_F (GeneralExporterTest, RowsAreRebuiltWhenTheFormatOrTagsChange)
{
    makeRequest ("rows.wav");
    open();
    auto has = [this] (const char* id) { return dialog->getPropertySet().findComponent (PropertyId (id).getDisplayText()) != nullptr; };

    EXPECT_TRUE (has (ids::sampleRate));
    EXPECT_FALSE (has (ids::passThroughPlugins));
    setRow (ids::format, "MIDI file");
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_FALSE (has (ids::sampleRate));
    EXPECT_TRUE (has (ids::passThroughPlugins));

    setRow (ids::format, fe::AudioFileFormatManager::getInstance().getOggFormat()->getFormatName());
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_TRUE (has (ids::addMetadata));
    EXPECT_TRUE (has (ids::editMetadata)) << "the Edit has tags: on from the start";
    setRow (ids::addMetadata, false);
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_FALSE (has (ids::editMetadata));
    setRow (ids::addMetadata, true);
    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_TRUE (has (ids::editMetadata));
}

// While the live render writes, the progress row draws the waveform written so far: the start
// of the row shows the tone, its end (not reached yet) only the background.
TEST_F (GeneralExporterTest, TheProgressRowDrawsTheLiveWaveformAsItIsWritten)
{
    makeRequest ("waveform.wav");
    request->options->renderRealTime = true;
    open();
    fe::RenderManager::JobPtr job (dialog->getJob());
    ASSERT_NE (job, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return job->getProgress() > 0.3f; }, 20000));

    auto* row = dynamic_cast<ThumbnailProgressComp*> (dialog->getPropertySet().findComponent (GeneralExporter::renderThumbnailId));
    ASSERT_NE (row, nullptr);
    row->refresh();
    ASSERT_EQ (row->getJob(), job.get());
    ASSERT_GT (row->getWidth(), 100);

    auto image = paintToImage (*row);
    const auto background = image.getPixelAt (row->getWidth() / 2, 1);
    const int channelMiddle = 3 + (row->getHeight() - 6) / 4;
    EXPECT_NE (image.getPixelAt (row->getWidth() / 10, channelMiddle), background) << "written";
    EXPECT_EQ (image.getPixelAt (row->getWidth() * 9 / 10, channelMiddle), background) << "not yet written";
    EXPECT_TRUE (row->getLabel().startsWith ("Exporting: ")) << row->getLabel();

    dialog->closeButtonPressed();
    job = nullptr;
    ASSERT_TRUE (pumpUntil ([this] { return closed(); }, 20000));
}

// "Render" while the live preview runs stops it and renders the destination; only the progress
// row and "Cancel" stay, and the dialog closes when that render has succeeded.
TEST_F (GeneralExporterTest, RenderWhileRenderingWaitsWithOnlyTheProgressRow)
{
    makeRequest ("final.wav");
    open();
    ASSERT_NE (dialog->getJob(), nullptr);

    dialog->okButtonPressed();
    EXPECT_TRUE (dialog->isFinalRender());
    EXPECT_EQ (dialog->getButtonNames(), juce::StringArray ("Cancel"));
    ASSERT_TRUE (deliverPendingMessages());

    if (dialog != nullptr)
    {
        auto& rows = dialog->getPropertySet();
        ASSERT_EQ (rows.getNumComponents(), 1);
        EXPECT_NE (dynamic_cast<ThumbnailProgressComp*> (rows.getComponent (0).get()), nullptr);
        EXPECT_EQ (rows.getComponent (0)->gridY, 0);
    }

    ASSERT_TRUE (pumpUntil ([this] { return closed(); }, 30000));
    EXPECT_EQ (soxi (destination(), "-s"), "88200");
    EXPECT_TRUE (bubbles().contains ("Render Complete"));
}

// With "Render Automatically" off (as stored) nothing renders until "Render", which starts
// the render at once and closes when it ends; the setting is stored again on closing.
TEST_F (GeneralExporterTest, WithoutAutoRenderRenderStartsTheRenderAndClosesAtItsEnd)
{
    makeRequest ("manual.wav");
    request->rememberSettings = true;
    fe::GlobalFunctions::setUserSetting (fe::SettingKeys::autoRender, false);
    request->options->renderBitDepth = 16;
    open();

    EXPECT_FALSE (dialog->isAutoRendering());
    EXPECT_EQ (dialog->getJob(), nullptr);
    EXPECT_FALSE (dialog->isPreparing());

    dialog->okButtonPressed();
    EXPECT_NE (dialog->getJob(), nullptr) << "no second's wait";
    EXPECT_EQ (dialog->getNumRendersStarted(), 1);
    ASSERT_TRUE (pumpUntil ([this] { return closed(); }, 30000));

    EXPECT_TRUE (destination().existsAsFile());
    EXPECT_FALSE ((bool) fe::GlobalFunctions::getUserSetting (fe::SettingKeys::autoRender));
}

// A destination the dialog did not write is the user's: the preview leaves it alone, and
// "Render" asks first ("File Already Exists"); cancelled, a fresh name is taken and the user's
// file stays as it was.
TEST_F (GeneralExporterTest, AnExistingFileIsNeverOverwrittenWithoutAsking)
{
    auto users = out ("mine.wav");
    int code = -1;
    runProgram ({ "sox", "-n", "-r", "8000", "-c", "1", users.getFullPathName(), "synth", "0.5", "sine", "300" }, code, 20000);
    ASSERT_EQ (code, 0);
    auto contents = [] (const juce::File& f) { juce::MemoryBlock m; f.loadFileAsData (m); return m; };
    const auto before = contents (users);

    makeRequest ("fresh.wav");
    request->options->setDestinationFile (users);
    open();
    ASSERT_TRUE (pumpUntil ([this] { return renderEnded(); }, 30000));
    EXPECT_EQ (destination(), users) << "the preview asks nothing";
    EXPECT_EQ (contents (users), before);

    dialog->okButtonPressed();
    auto shown = services.getShownItems();
    ASSERT_FALSE (shown.empty());
    EXPECT_EQ (shown.back().kind, "okCancel");
    EXPECT_EQ (shown.back().title, "File Already Exists");
    EXPECT_NE (destination(), users);
    const auto ownFile = destination();

    ASSERT_TRUE (pumpUntil ([this] { return closed(); }, 30000));
    EXPECT_TRUE (ownFile.existsAsFile());
    EXPECT_EQ (contents (users), before);
}

// With nothing to render (notes of no clip) no job starts; "Render" closes at once and says so
// instead of "Render Complete".
TEST_F (GeneralExporterTest, NothingToRenderIsToldAsSuch)
{
    request = std::make_unique<RenderRequest> (fe::RenderOptions::createForClipRender ({}, true));
    request->rememberSettings = false;
    open();
    EXPECT_EQ (dialog->getJob(), nullptr);

    dialog->okButtonPressed();
    ASSERT_TRUE (pumpUntil ([this] { return closed(); }, 10000));
    EXPECT_EQ (bubbles(), juce::StringArray ("Didn't find any audio to render"));

    // Without a main window there is nowhere to say it.
    services.clearShownItems();
    services.setHasActiveMainWindow (false);
    open();
    dialog->okButtonPressed();
    ASSERT_TRUE (pumpUntil ([this] { return closed(); }, 10000));
    EXPECT_TRUE (bubbles().isEmpty());
}

// A destination in a folder that cannot be made (its "folder" is a file: read-only folders do
// not stop the root user tests may run as): the preview renders, and "Render" ends with an
// error that the error row shows; the rows come back, and once the destination is fixed the
// render writes it.
TEST_F (GeneralExporterTest, AnUnwritableFolderShowsAnErrorAndTheDialogStaysUsable)
{
    auto notAFolder = out ("notes.txt");
    ASSERT_TRUE (notAFolder.replaceWithText ("a file"));

    makeRequest ("x.wav");
    request->options->setDestinationFile (notAFolder.getChildFile ("mix.wav"));
    open();
    ASSERT_TRUE (pumpUntil ([this] { return renderEnded(); }, 30000));
    EXPECT_EQ (dialog->getErrorText(), juce::String()) << "the preview goes elsewhere";

    dialog->okButtonPressed();
    ASSERT_TRUE (pumpUntil ([this] { return dialog != nullptr && dialog->getNumRendersStarted() == 2 && renderEnded(); }, 30000));
    ASSERT_NE (dialog, nullptr) << "a failed render does not close the dialog";
    EXPECT_NE (dialog->getErrorText(), juce::String());
    EXPECT_FALSE (dialog->isFinalRender());
    ASSERT_TRUE (deliverPendingMessages());

    auto* errorRow = dynamic_cast<GeneralExporter::ErrorPropertyComp*> (dialog->getPropertySet().findComponent (GeneralExporter::renderErrorsId));
    ASSERT_NE (errorRow, nullptr);
    errorRow->refresh();
    EXPECT_EQ (errorRow->getMessage(), dialog->getErrorText());

    setRow (ids::file, out ("fixed.wav").getFullPathName());
    ASSERT_TRUE (pumpUntil ([this] { return dialog->getNumRendersStarted() == 3 && renderEnded(); }, 30000));
    EXPECT_EQ (dialog->getErrorText(), juce::String());
    EXPECT_FALSE (out ("fixed.wav").existsAsFile()) << "a preview again";

    dialog->okButtonPressed();
    ASSERT_TRUE (pumpUntil ([this] { return closed(); }, 30000));
    EXPECT_TRUE (out ("fixed.wav").existsAsFile());
}

// Each format through the dialog, judged by its own tools: FLAC by flac and metaflac, the tags
// of Ogg Vorbis and MP3 by vorbiscomment and ffprobe (the same format without tags is their
// control), and a peak normalised to -1 dB by sox.
TEST_F (GeneralExporterTest, EachFormatWritesWhatItsOwnToolsRead)
{
    for (auto* tool : { "/usr/bin/flac", "/usr/bin/metaflac", "/usr/bin/vorbiscomment", "/usr/bin/ffprobe", "/usr/bin/lame" })
        if (! juce::File (tool).existsAsFile())
            FERVALINE_SKIP_UNLESS_PROMISED ("flac, vorbis-tools, ffmpeg and lame are needed");

    auto run = [] (const juce::StringArray& args, int& code) { return runProgram (args, code, 20000); };

    struct Case
    {
        const char* name;
        fe::RenderOptions::TargetFileFormat format;
        bool tags, normalise;
        std::function<void (const juce::File&)> judge;
    };

    const Case cases[] =
    {
        { "flac", fe::RenderOptions::flacFormat, false, false, [&] (const juce::File& f)
            {
                int code = -1;
                run ({ "flac", "-t", "-s", f.getFullPathName() }, code);
                EXPECT_EQ (code, 0) << "flac decodes it";
                EXPECT_EQ (run ({ "metaflac", "--show-sample-rate", f.getFullPathName() }, code).trim(), "48000");
                EXPECT_EQ (run ({ "metaflac", "--show-bps", f.getFullPathName() }, code).trim(), "24");
                EXPECT_EQ (run ({ "metaflac", "--show-total-samples", f.getFullPathName() }, code).trim(), "96000");
            } },
        { "ogg with tags", fe::RenderOptions::oggFormat, true, false, [&] (const juce::File& f)
            {
                int code = -1;
                auto tags = juce::StringArray::fromLines (run ({ "vorbiscomment", "-l", f.getFullPathName() }, code));
                EXPECT_EQ (code, 0);
                EXPECT_TRUE (tags.contains ("ARTIST=Someone")) << tags.joinIntoString ("|");
                EXPECT_TRUE (tags.contains ("GENRE=Acid Jazz"));
                EXPECT_TRUE (tags.contains ("TRACKNUMBER=3"));
            } },
        { "ogg without tags", fe::RenderOptions::oggFormat, false, false, [&] (const juce::File& f)
            {
                int code = -1;
                auto tags = run ({ "vorbiscomment", "-l", f.getFullPathName() }, code);
                EXPECT_EQ (code, 0);
                EXPECT_FALSE (tags.contains ("ARTIST=")) << tags;
            } },
        { "mp3 with tags", fe::RenderOptions::mp3Format, true, false, [&] (const juce::File& f)
            {
                int code = -1;
                auto tags = run ({ "ffprobe", "-v", "error", "-show_entries", "format_tags=artist,title,genre",
                                   "-of", "default=noprint_wrappers=1", f.getFullPathName() }, code);
                EXPECT_EQ (code, 0);
                EXPECT_TRUE (tags.contains ("TAG:artist=Someone")) << tags;
                EXPECT_TRUE (tags.contains ("TAG:title=Song")) << tags;
            } },
        { "midi", fe::RenderOptions::midiFormat, false, false, [&] (const juce::File& f)
            {
                int code = -1;
                auto notes = run ({ "/usr/bin/python3", "-c",
                                    "import sys, mido\n"
                                    "m = mido.MidiFile(sys.argv[1])\n"
                                    "t = 0\nout = [str(m.ticks_per_beat)]\n"
                                    "for msg in m.tracks[-1]:\n"
                                    "    t += msg.time\n"
                                    "    if msg.type == 'note_on' and msg.velocity > 0: out.append('%d@%d' % (msg.note, t))\n"
                                    "print(' '.join(out))\n",
                                    f.getFullPathName() }, code);
                EXPECT_EQ (code, 0) << notes;
                EXPECT_EQ (notes.trim(), "960 60@960") << "the note on beat 1, at 960 ticks a beat";
            } },
        { "wav normalised to -1 dB", fe::RenderOptions::wavFormat, false, true, [&] (const juce::File& f)
            {
                int code = -1;
                auto stats = run ({ "sox", f.getFullPathName(), "-n", "stats" }, code);
                auto peak = stats.fromFirstOccurrenceOf ("Pk lev dB", false, false).trim().getDoubleValue();
                EXPECT_NEAR (peak, -1.0, 0.1) << stats;
            } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        makeRequest (juce::String (c.name).replaceCharacter (' ', '-').replaceCharacter ('/', '-') + ".wav");
        auto& o = *request->options;
        ASSERT_EQ (o.setFormat (c.format), c.format);
        o.renderSampleRate = 48000.0;
        o.renderBitDepth = 24;
        o.renderAddMetadata = c.tags;
        o.renderNormalise = c.normalise;
        o.renderPeakLevelDb = -1.0;
        o.recomputeHash();

        open();
        ASSERT_TRUE (pumpUntil ([this] { return renderEnded(); }, 30000));
        EXPECT_EQ (dialog->getErrorText(), juce::String());
        const auto file = destination();
        dialog->okButtonPressed();
        ASSERT_TRUE (pumpUntil ([this] { return closed(); }, 30000));
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        c.judge (file);
        request = nullptr;
    }
}

} // namespace fervaline_test
