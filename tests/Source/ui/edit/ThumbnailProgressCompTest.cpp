#include "../support/ComponentTestHelpers.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include "misc/SpinningWaitComponent.h"
#include "ui/ColourScheme.h"
#include "ui/ColourVariables.h"
#include "ui/edit/GeneralExporter.h"
#include "ui/edit/ThumbnailProgressComp.h"
#include "ui/propertypanels/SelectableClassWithPropertyPanel.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/audio_files/fervaline_SmartThumbnail.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

namespace
{
    /** What the rows of the render dialog ask it, held by a test. */
    struct DialogValues  : public fe::Selectable
    {
        ~DialogValues() override                { notifyListenersOfDeletion(); }
        juce::String getDescription() override  { return "Dialog values"; }

        juce::String path, errors;
        bool preparing = false;
    };

    struct DialogValuesClass  : public SelectableClassWithPropertyPanel
    {
        void setProperty (const SetPropertyRequest&) override {}

        juce::var getProperty (const GetPropertyRequest& r) override
        {
            auto* v = dynamic_cast<DialogValues*> (r.selection.getFirst());

            if (v == nullptr)                                   return {};
            if (r.id == PropertyId (GeneralExporter::renderThumbnailId)) return v->path;
            if (r.id == PropertyId (GeneralExporter::renderErrorsId))    return v->errors;
            if (r.id == PropertyId (GeneralExporter::preparingRenderId)) return v->preparing;
            return {};
        }
    };

    /** A render job that writes nothing and runs, at the progress the test sets, until let go. */
    struct HeldJob  : public fe::RenderManager::Job
    {
        explicit HeldJob (const juce::File& f) : Job (fe::AudioFile (f)) {}

        bool setUpRender() override         { return true; }
        bool completeRender() override      { return true; }

        bool renderNextBlock() override
        {
            progress = shownProgress.load();
            juce::Thread::sleep (1);
            return released.load();
        }

        std::atomic<float> shownProgress { 0.0f };
        std::atomic<bool> released { false };
    };
}

//==============================================================================
class ThumbnailProgressCompTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        registrations.add<DialogValuesClass, DialogValues>();
    }

    void TearDown() override
    {
        row = nullptr;
        EXPECT_TRUE (pumpUntil ([] { return fe::RenderManager::getInstance()->countRunningJobs() == 0; }, 20000));
        fe::RenderManager::cleanUpAndDelete();
        fe::BackgroundJobManager::resetForTests();
        fe::AudioFileManager::getInstance().clearFiles();
        WindowTest::TearDown();
    }

    ThumbnailProgressComp& makeRow (const juce::File& destination)
    {
        values.path = destination.getFullPathName();
        row = new ThumbnailProgressComp (GeneralExporter::renderThumbnailId, {}, { &values });
        row->setBounds (0, 0, 720, 48);
        row->refresh();
        return dynamic_cast<ThumbnailProgressComp&> (*row);
    }

    /** Starts a held job for the file and waits until it runs at that progress. */
    juce::ReferenceCountedObjectPtr<HeldJob> startJob (const juce::File& f, float progress)
    {
        juce::ReferenceCountedObjectPtr<HeldJob> job (new HeldJob (f));
        job->shownProgress = progress;
        EXPECT_TRUE (pumpUntil ([&] { return job->getProgress() == progress; }, 10000));
        return job;
    }

    static void finish (HeldJob& job)
    {
        job.released = true;
        EXPECT_TRUE (pumpUntil ([&] { return job.hasCompleted(); }, 10000));
        EXPECT_TRUE (deliverPendingMessages());
    }

    juce::File scratch (const juce::String& name) const     { return appDataFolder.getChildFile (name); }

    fe::SelectableClass::Registrations registrations;
    DialogValues values;
    PropertyComp::Ptr row;
};

// A render started elsewhere for the row's file is picked up on the next refresh; the label
// counts per cent up to 98 and says "Completing Export..." from 99 on, with the spinner beside it.
TEST_F (ThumbnailProgressCompTest, ARunningRenderOfTheFileShowsItsPercentUntil98)
{
    auto f = scratch ("render.wav");
    auto& progressRow = makeRow (f);
    EXPECT_EQ (progressRow.getJob(), nullptr);
    EXPECT_EQ (progressRow.getLabel(), juce::String()) << "nothing written, nothing running";

    auto job = startJob (f, 0.98f);
    progressRow.refresh();
    EXPECT_EQ (progressRow.getJob(), job.get());

    // Its repaint timer runs (40 ms) and finds no spinner needed at 98 %.
    pumpFor (120);
    EXPECT_EQ (progressRow.getLabel(), "Exporting: 98%");
    EXPECT_EQ (progressRow.getSpinner(), nullptr);

    job->shownProgress = 0.99f;
    ASSERT_TRUE (pumpUntil ([&] { return progressRow.getSpinner() != nullptr; }, 5000));
    EXPECT_EQ (progressRow.getLabel(), "Completing Export...");
    EXPECT_TRUE (progressRow.getSpinner()->isVisible());

    finish (*job);
    EXPECT_EQ (progressRow.getJob(), nullptr);
    EXPECT_FALSE (progressRow.getSpinner()->isVisible());
}

// After a render, a ".mid" destination shows a full bar labelled "Export Complete"; an audio
// file that is not there shows only the background. The bar's middle pixel tells them apart.
TEST_F (ThumbnailProgressCompTest, AFinishedMidiFileShowsAFullBarAndAMissingFileNothing)
{
    struct Case { const char* name; bool barDrawn; const char* label; };
    const Case cases[] = { { "song.mid", true, "Export Complete" }, { "song.wav", false, "" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& progressRow = makeRow (scratch (c.name));
        EXPECT_EQ (progressRow.getLabel(), juce::String (c.label));
        EXPECT_EQ (progressRow.getProgress(), c.barDrawn ? 1.0f : -1.0f);

        auto image = paintToImage (progressRow);
        const auto background = image.getPixelAt (710, 3);
        const auto barEnd = image.getPixelAt (710, 24);     // inside the bar, near its right end
        EXPECT_EQ (barEnd != background, c.barDrawn);
    }
}

// A running job drawn as a bar fills it to its progress: the pixel at 75 % of the width is
// filled at 80 % and not at 50 %.
TEST_F (ThumbnailProgressCompTest, TheBarOfARunningJobFillsToItsProgress)
{
    auto f = scratch ("notes.mid");
    auto& progressRow = makeRow (f);
    const int x = 3 + (720 - 6) * 3 / 4;

    auto job = startJob (f, 0.5f);
    progressRow.refresh();
    auto half = paintToImage (progressRow);

    job->shownProgress = 0.8f;
    ASSERT_TRUE (pumpUntil ([&] { return job->getProgress() == 0.8f; }, 5000));
    auto most = paintToImage (progressRow);

    EXPECT_EQ (half.getPixelAt (x, 24), half.getPixelAt (x, 3)) << "not reached at 50 %";
    EXPECT_NE (most.getPixelAt (x, 24), most.getPixelAt (x, 3)) << "reached at 80 %";
    finish (*job);
}

// A finished audio file's waveform loads in the background: no label while it loads, "Export
// Complete" once it has fully loaded.
TEST_F (ThumbnailProgressCompTest, ExportCompleteShowsOnlyOnceTheWaveformHasLoaded)
{
    auto f = scratch ("done.wav");
    int code = -1;
    runProgram ({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", f.getFullPathName(), "synth", "20", "sine", "440", "vol", "0.5" },
                code, 20000);
    ASSERT_EQ (code, 0);

    auto& progressRow = makeRow (f);
    ASSERT_NE (progressRow.getFileThumbnail(), nullptr);
    EXPECT_EQ (progressRow.getLabel(), juce::String()) << "its first look comes from the message loop";
    ASSERT_TRUE (pumpUntil ([&] { return progressRow.getLabel() == "Export Complete"; }, 20000));
    EXPECT_NEAR (progressRow.getProgress(), 1.0f, 0.001f);

    // The waveform: the sine fills the middle of each channel's half, not its top edge.
    auto image = paintToImage (progressRow);
    const auto background = image.getPixelAt (400, 1);
    const int channelHeight = (48 - 6) / 2;
    EXPECT_NE (image.getPixelAt (400, 3 + channelHeight / 2), background);
    EXPECT_EQ (image.getPixelAt (400, 4), background) << "above the waveform";
}

//==============================================================================
// The error row shows its text in red and nothing without one; the preparing row's spinner
// shows only while a render is scheduled.
TEST_F (ThumbnailProgressCompTest, TheErrorAndPreparingRowsShowOnlyWhatIsThere)
{
    PropertyComp::Ptr errorRow (new GeneralExporter::ErrorPropertyComp (fe::SelectableList { &values }));
    errorRow->setBounds (0, 0, 720, 48);
    errorRow->refresh();
    auto empty = paintToImage (*errorRow);

    values.errors = "Couldn't write to target file";
    errorRow->refresh();
    auto shown = paintToImage (*errorRow);

    auto countInk = [] (const juce::Image& image)
    {
        int ink = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ink += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

        return ink;
    };

    EXPECT_EQ (countInk (empty), 0);
    EXPECT_GT (countInk (shown), 50);
    bool clicks = true, childClicks = true;
    errorRow->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks) << "the progress row under it stays reachable";

    PropertyComp::Ptr preparingRow (new GeneralExporter::PreparingPropertyComp (fe::SelectableList { &values }));
    preparingRow->setBounds (0, 0, 720, 48);
    auto& spinner = dynamic_cast<GeneralExporter::PreparingPropertyComp&> (*preparingRow).getSpinner();
    preparingRow->refresh();
    EXPECT_FALSE (spinner.isVisible());
    EXPECT_EQ (spinner.getBounds(), juce::Rectangle<int> (347, 11, 25, 25));

    values.preparing = true;
    preparingRow->refresh();
    EXPECT_TRUE (spinner.isVisible());
    values.preparing = false;
    preparingRow->refresh();
    EXPECT_FALSE (spinner.isVisible());
}

} // namespace fervaline_test
