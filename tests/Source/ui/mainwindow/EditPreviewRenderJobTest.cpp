/*
 * Checks the background render of an Edit's preview: when it is wanted, what it writes, how two
 * closes share one render, how a cancel ends it and what an Edit without a project item gets. The
 * fixture builds Edit items around a tone made with sox, so the expected sample counts are known
 * beforehand and soxi can confirm them. Tests load Edits from these items, give them to a job
 * directly or by closing a tab, then pump until a condition holds or a timeout passes. The
 * managers and the setting are shared by the whole process, so the fixture resets them after every
 * test.
 */
#include "ui/mainwindow/EditPreviewRenderJob.h"
#include "ui/mainwindow/EditTab.h"
#include "MainWindowTest.h"

#include <fervaline_engine/model/clips/fervaline_EditRenderJob.h>
#include <fervaline_engine/model/edit/fervaline_EditDeleter.h>
#include <fervaline_engine/model/export/fervaline_RenderOptions.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_SettingKeys.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    // Passes a ready Edit to the EditTab constructor, so a test can build a tab around an Edit it
    // has loaded itself.
    struct LoadedTab  : public EditTab
    {
        LoadedTab (MainWindow& w, ProjectItem::Ptr item, std::unique_ptr<Edit> e)
            : EditTab (w, std::move (item), std::move (e)) {}
    };

    /** Samples and channels of a file as soxi reads it (samples -1 when it cannot). */
    std::pair<juce::int64, int> soxiSamplesAndChannels (const juce::File& f)
    {
        int code = -1;
        auto samples = fervaline_test::runProgram ({ "soxi", "-s", f.getFullPathName() }, code, 20000).trim();

        // Without this exit, empty output would be read as 0 samples; -1 can't be mistaken for the
        // length of a real file.
        if (code != 0)
            return { -1, 0 };

        auto channels = fervaline_test::runProgram ({ "soxi", "-c", f.getFullPathName() }, code, 20000).trim();
        return { samples.getLargeIntValue(), channels.getIntValue() };
    }

    /** A window over a listed project whose Edit items play a sox-made tone. */
    class EditPreviewRenderJobTest  : public fervaline_test::MainWindowTest
    {
    protected:
        void SetUp() override
        {
            MainWindowTest::SetUp();
            EditRenderJob::registerRenderJobMaker();
        }

        void TearDown() override
        {
            // GoogleTest calls TearDown for a skipped test too. Such a test has no renders to wait
            // for, but the cleanup below still runs.
            if (! IsSkipped())
            {
                // Jobs, renders and Edits waiting for deletion must all be gone before the
                // managers they use are taken down. This is an EXPECT, so a timeout is recorded as
                // a failure and the cleanup still follows.
                EXPECT_TRUE (fervaline_test::pumpUntil ([] { return BackgroundJobManager::getInstance()->getPool().getNumJobs() == 0
                                                                  && RenderManager::getInstance()->countRunningJobs() == 0
                                                                  && Edit::EditDeleter::getInstance()->getNumEditsWaiting() == 0; }, 30000));
            }

            RenderOptions::setRenderJobMaker ({});
            RenderManager::cleanUpAndDelete();
            // A failed ASSERT can leave a test while the setting is off, as in the first pass of
            // the tab loop, so it is put back here for the next test.
            GlobalFunctions::setUserSetting (SettingKeys::renderEditPreviews, true);
            // The fixture's own reference goes before the ProjectManager is reset.
            project = nullptr;
            ProjectManager::resetForTests();
            MainWindowTest::TearDown();
        }

        Project& getProject()
        {
            // Made on first use and then kept, so all items of one test land in the same project.
            if (project == nullptr)
                project = fervaline_test::addListedDemoProject (appDataFolder);

            return *project;
        }

        /** An Edit item whose one track holds a tone clip from 0.5 s to 0.5 + length. */
        ProjectItem::Ptr makeToneEditItem (const juce::String& name, double length)
        {
            auto& p = getProject();
            auto wave = p.getDirectory().getChildFile (name + "-tone.wav");
            int code = -1;
            // The tone is one second longer than the clip, so the clip never runs out of source.
            // With length 2.0 the file lasts 3 s, the clip covers 0.5 s to 2.5 s and the Edit is
            // 2.5 s long.
            fervaline_test::runProgram ({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wave.getFullPathName(),
                                          "synth", juce::String (length + 1.0), "sine", "440", "vol", "0.5" }, code, 60000);
            EXPECT_EQ (code, 0);
            auto source = p.createNewItem (wave, "wave", name + " tone", {}, 5, false);

            auto file = p.getDirectory().getChildFile (name + ".fervalineedit");
            // The clip names its source by project item ID, which is why the wave item has to be
            // created before this text is written.
            file.replaceWithText ("<EDIT><TRACK name=\"One\" mediaId=\"1234/2\"><CLIP type=\"wave\" name=\"c\" start=\"0.5\" length=\""
                                  + juce::String (length) + "\" source=\"" + source->getID().toString() + "\"/></TRACK></EDIT>");
            return p.createNewItem (file, "edit", name, {}, 1, false);
        }

        static std::unique_ptr<Edit> loadEdit (const ProjectItem& item)
        {
            // The item's ID ties the Edit to its project item; tests that need an Edit without an
            // item pass an empty ProjectItemID with the same file.
            return std::make_unique<Edit> (Edit::noPlayback, nullptr, 30, item.getID(), item.getSourceFile());
        }

        static void makeUndoableChange (Edit& e)
        {
            e.getUndoManager().beginNewTransaction();
            // Setting a ValueTree property to the value it already has records no undo step, so a
            // random number is used to make the change a real one.
            e.state.setProperty ("testChange", juce::Random::getSystemRandom().nextInt(), &e.getUndoManager());
            e.markAsChanged();
        }

        static juce::Array<juce::File> renderLeftovers (const juce::File& preview)
        {
            // Looks for names that begin with a dot, in the preview's own folder and not in its
            // subfolders.
            return preview.getParentDirectory().findChildFiles (juce::File::findFiles, false, ".*");
        }

        static bool isPreviewJobListed()
        {
            // Other kinds of background job may be listed too, so the type decides, not the number
            // of jobs.
            for (auto& info : BackgroundJobManager::getInstance()->getJobInfos())
                if (dynamic_cast<EditPreviewRenderJob*> (info.job) != nullptr)
                    return true;

            return false;
        }

        Project::Ptr project;
    };
}

//==============================================================================
// When closing asks for a preview: the setting on, an item, and a preview that is missing or
// older than an undoable change.
TEST_F (EditPreviewRenderJobTest, ClosingAsksForAPreviewWhenItIsMissingOrTheEditChanged)
{
    auto item = makeToneEditItem ("Song", 1.0);
    auto preview = item->getPreviewFile();
    ASSERT_NE (preview, juce::File());

    // Each refusal is tested against a reason to render: "setting off" has both a missing preview
    // and a change, and "Edit of no project item" has a missing preview, yet both expect false.
    struct Case { const char* what; bool setting; bool previewExists; bool changed; bool noItem; bool wanted; };
    const Case cases[] = {
        { "no preview yet",                   true,  false, false, false, true },
        { "preview, Edit unchanged",          true,  true,  false, false, false },
        { "preview, undoable change",         true,  true,  true,  false, true },
        { "setting off",                      false, false, true,  false, false },
        { "Edit of no project item",          true,  false, false, true,  false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        GlobalFunctions::setUserSetting (SettingKeys::renderEditPreviews, c.setting);
        // The cases share one preview file, so each starts by removing what the case before left.
        preview.deleteFile();

        // The text is not audio, yet the unchanged case expects no render: the file's presence
        // counts here, not its content.
        if (c.previewExists)
            preview.replaceWithText ("old");

        // Loaded after the preview is written, so a change made below is newer than that file.
        auto e = c.noItem ? std::make_unique<Edit> (Edit::noPlayback, nullptr, 30, ProjectItemID(), item->getSourceFile())
                          : loadEdit (*item);

        if (c.changed)
            makeUndoableChange (*e);

        EXPECT_EQ (EditPreviewRenderJob::isWantedFor (*e), c.wanted);
    }
}

// Closing the tab hands the Edit to the preview render: a stereo 44.1 kHz Ogg file of the Edit's
// length appears as the item's preview, and no render file stays beside it. With the setting off
// the same close renders nothing (the control).
TEST_F (EditPreviewRenderJobTest, ClosingAnEditTabRendersItsPreviewAtTheEditsLength)
{
    auto item = makeToneEditItem ("Song", 2.0);
    auto preview = item->getPreviewFile();
    preview.deleteFile();

    // Off has to come first: that pass expects no preview file, while the on pass leaves the one
    // that is measured after the loop.
    for (bool setting : { false, true })
    {
        SCOPED_TRACE (setting ? "renderEditPreviews on" : "renderEditPreviews off");
        GlobalFunctions::setUserSetting (SettingKeys::renderEditPreviews, setting);
        auto e = loadEdit (*item);
        ASSERT_DOUBLE_EQ (e->getLength(), 2.5);
        // A window each: closing its last Edit tab may take the window with it.
        auto* w = setting ? manager->createNewWindow (nullptr, false) : window;
        ASSERT_NE (w, nullptr);
        auto* c = w->getContent();
        auto* tab = new LoadedTab (*w, item, std::move (e));
        c->addTab (tab, item->getName(), -1, nullptr);
        c->setCurrentTab (tab);
        c->closeEditTabsFor (item->getID(), true, false);

        // Read before any messages are pumped, so the close itself must have listed the job.
        EXPECT_EQ (isPreviewJobListed(), setting);
        ASSERT_TRUE (fervaline_test::pumpUntil ([] { return BackgroundJobManager::getInstance()->getPool().getNumJobs() == 0; }, 60000));
        EXPECT_EQ (preview.existsAsFile(), setting);
    }

    auto [samples, channels] = soxiSamplesAndChannels (preview);
    // 2.5 × 44100 = 110250, so even one missing or extra sample fails.
    EXPECT_EQ (samples, 110250) << "2.5 s at 44.1 kHz";
    EXPECT_EQ (channels, 2);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return renderLeftovers (preview).isEmpty(); }, 10000));
}

// A second close of the same item while the first render runs takes that render: one render job,
// the second Edit deleted at once, one preview of the right length.
TEST_F (EditPreviewRenderJobTest, ASecondCloseWhileTheFirstRendersSharesItsRender)
{
    auto item = makeToneEditItem ("Song", 2.0);
    auto preview = item->getPreviewFile();
    preview.deleteFile();

    auto firstEdit = loadEdit (*item);
    auto secondEdit = loadEdit (*item);
    // Weak references show when each Edit is deleted without keeping it alive; the unique_ptrs are
    // empty once the jobs are built.
    juce::WeakReference<Edit> first (firstEdit.get()), second (secondEdit.get());

    auto* firstJob = new EditPreviewRenderJob (std::move (firstEdit));
    auto* secondJob = new EditPreviewRenderJob (std::move (secondEdit));
    // The render is attached in the job's constructor, so sharing can be checked before either job
    // is added to the pool.
    ASSERT_NE (firstJob->getRenderJob(), nullptr);
    EXPECT_EQ (secondJob->getRenderJob(), firstJob->getRenderJob());
    EXPECT_EQ (RenderManager::getInstance()->countRunningJobs(), 1);

    auto& jobs = *BackgroundJobManager::getInstance();
    jobs.addJob (firstJob, true);
    jobs.addJob (secondJob, true);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return second == nullptr; }, 5000)) << "the second Edit is deleted at once";
    // Tells the two Edits apart: the shared render still needs the first one after the second has
    // gone.
    EXPECT_NE (first.get(), nullptr) << "the first Edit renders";

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return jobs.getPool().getNumJobs() == 0; }, 60000));
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return first == nullptr; }, 10000)) << "the render deletes its Edit when done";
    EXPECT_EQ (soxiSamplesAndChannels (preview).first, 110250);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return renderLeftovers (preview).isEmpty(); }, 10000));
}

// The task list's cancel stops the render and the old preview stays as it was.
TEST_F (EditPreviewRenderJobTest, CancellingTheJobKeepsTheOldPreview)
{
    // Two minutes of tone give the cancel time to arrive while the render is under way.
    auto item = makeToneEditItem ("Long", 120.0);
    auto preview = item->getPreviewFile();
    int code = -1;
    // The old preview is recognised by its length: 0.3 × 44100 = 13230 samples, where a full
    // render of the 120.5 s Edit would have 5314050.
    fervaline_test::runProgram ({ "sox", "-n", "-r", "44100", "-c", "2", preview.getFullPathName(), "synth", "0.3", "sine", "220" }, code, 20000);
    ASSERT_EQ (code, 0);
    ASSERT_EQ (soxiSamplesAndChannels (preview).first, 13230);

    auto* job = new EditPreviewRenderJob (loadEdit (*item));
    // Held separately so the render's final state can be read after the job has left the pool.
    auto render = job->getRenderJob();
    ASSERT_NE (render, nullptr);
    BackgroundJobManager::getInstance()->addJob (job, true);
    // Waiting for some progress makes sure the cancel meets a render that has started, not one
    // still queued.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return render->getProgress() > 0.0f; }, 30000));

    job->signalJobShouldExit();
    ASSERT_TRUE (fervaline_test::pumpUntil ([] { return BackgroundJobManager::getInstance()->getPool().getNumJobs() == 0; }, 30000));
    EXPECT_TRUE (render->hasCompleted());
    // A cancelled render also reports itself completed, so progress below 1 is what shows that it
    // stopped early.
    EXPECT_LT (render->getProgress(), 1.0f);
    render = nullptr;

    EXPECT_EQ (soxiSamplesAndChannels (preview).first, 13230) << "the old preview was replaced";
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return renderLeftovers (preview).isEmpty(); }, 10000));
}

// An Edit of no project item gets no render and no message; the job ends at once and the Edit goes.
TEST_F (EditPreviewRenderJobTest, AnEditWithoutAnItemRendersNothing)
{
    auto item = makeToneEditItem ("Song", 1.0);
    auto e = std::make_unique<Edit> (Edit::noPlayback, nullptr, 30, ProjectItemID(), item->getSourceFile());
    juce::WeakReference<Edit> gone (e.get());

    // The job lives on the stack and runJob is called directly, so the pool takes no part and the
    // result can be checked at once.
    EditPreviewRenderJob job (std::move (e));
    EXPECT_EQ (job.getRenderJob(), nullptr);
    // With no render to follow, progress reads as finished even before the job has run.
    EXPECT_EQ (job.getProgress(), 1.0f);
    EXPECT_EQ (job.runJob(), juce::ThreadPoolJob::jobHasFinished);
    EXPECT_EQ (RenderManager::getInstance()->countRunningJobs(), 0);
    // The Edit may be deleted a little after runJob returns, so this is polled.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return gone == nullptr; }, 5000));
    EXPECT_TRUE (services.getShownItems().empty());
}
