// The render dialog's turnaround: a 5-minute stereo Edit (one clip of a sox-made 440 Hz tone)
// is open in the dialog with "Render Automatically" on; one output option changes (the sample
// size, 24 <-> 16 bit) and the time until the new live render has finished is taken, with and
// without the dialog's one-second wait. Beside it, in the same run, sox writes the same length
// of tone itself: "sox -n -r 44100 -b 24 ref.wav synth 300 sine 440" (and to ".flac", and in
// stereo), the pure writing cost the render is compared with. Needs an X display (the dialog is
// a window).

#include "fervaline_BenchListedProject.h"
#include "fervaline_BenchMain.h"
#include "fervaline_BenchTiming.h"

#include "ui/ColourScheme.h"
#include "ui/StandardDialogueBoxSelectableClass.h"
#include "ui/edit/GeneralExporter.h"
#include "ui/edit/RenderOptionProperties.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/model/clips/fervaline_EditRenderJob.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/export/fervaline_RenderOptions.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>
#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>

#include <X11/Xlib.h>

using namespace fervaline_engine;

namespace
{
    constexpr double editSeconds = 300.0;

    bool runQuietly (const juce::StringArray& args)
    {
        juce::ChildProcess p;
        return p.start (args, 0) && p.waitForProcessToFinish (600000) && p.getExitCode() == 0;
    }

    using fervaline_bench::pumpUntil;

    struct Setup
    {
        Setup()
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("fervaline_bench_renderdialog", {});
            folder.createDirectory();
            ::setenv ("FERVALINE_APPDATA", folder.getChildFile ("appdata").getFullPathName().toRawUTF8(), 1);
            applyColourScheme (ColourScheme());
            StandardDialogueBoxSelectableClass::registerWith (registrations);
            EditRenderJob::registerRenderJobMaker();

            project = fervaline_bench::makeListedProject (folder, "Renders");
            auto tone = project->getDirectory().getChildFile ("tone.wav");
            runQuietly ({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", tone.getFullPathName(),
                          "synth", juce::String (editSeconds + 1.0), "sine", "440", "vol", "0.5" });
            auto item = project->createNewItem (tone, "wave", "tone", {}, 5, false);

            auto editFile = project->getDirectory().getChildFile ("song.fervalineedit");
            editFile.replaceWithText ("<EDIT><TRACK mediaId=\"" + juce::String::toHexString (project->getProjectId()) + "/1\" name=\"T\">"
                                      "<CLIP type=\"wave\" name=\"c\" start=\"0\" length=\"" + juce::String (editSeconds)
                                      + "\" source=\"" + (item != nullptr ? item->getID().toString() : juce::String()) + "\"/>"
                                      "</TRACK></EDIT>");
            edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, project->getProjectId()), editFile);
            pumpUntil ([] { return false; }, 100, 2);      // the clips' timing settles on the message loop

            request = std::make_unique<RenderRequest> (RenderOptions::createForEditExport (*edit));
            request->rememberSettings = false;
            auto& o = *request->options;
            o.setFormat (RenderOptions::wavFormat);
            o.renderBitDepth = 24;
            o.renderDither = false;
            o.setDestinationPath (folder.getChildFile ("live.wav").getFullPathName());
            o.recomputeHash();

            dialog = new GeneralExporter (edit->getViewState(), request.get());
            pumpUntil ([this] { return isIdle(); }, 600000, 2);
        }

        ~Setup()
        {
            if (dialog != nullptr)
            {
                dialog->closeButtonPressed();
                pumpUntil ([this] { return dialog == nullptr; }, 600000, 2);
            }

            request = nullptr;
            edit = nullptr;
            AudioFileManager::getInstance().clearFiles();
            RenderManager::cleanUpAndDelete();
            BackgroundJobManager::resetForTests();
            folder.deleteRecursively();
        }

        bool isIdle() const     { return dialog != nullptr && dialog->getJob() == nullptr && ! dialog->isPreparing(); }

        /** Seconds from the change of the sample size to the end of the live render it starts. */
        double changeAndWait()
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            bitDepth = bitDepth == 24 ? 16 : 24;
            dialog->setProperty (PropertyId (RenderPropertyIds::sampleSize).getDisplayText(), juce::String (bitDepth) + "-bit");
            pumpUntil ([this] { return dialog->getNumRendersStarted() > rendersSeen; }, 600000, 2);
            rendersSeen = dialog->getNumRendersStarted();
            startedAfter = fervaline_bench::secondsSince (start);
            pumpUntil ([this] { return isIdle(); }, 600000, 2);
            return fervaline_bench::secondsSince (start);
        }

        juce::File folder;
        SelectableClass::Registrations registrations;
        Project::Ptr project;
        std::unique_ptr<Edit> edit;
        std::unique_ptr<RenderRequest> request;
        juce::Component::SafePointer<GeneralExporter> dialog;
        int bitDepth = 24, rendersSeen = 1;
        double startedAfter = 0;
    };

    std::unique_ptr<Setup> setup;
}

static void liveRenderAfterAnOptionChange (benchmark::State& state)
{
    if (setup == nullptr)
        setup = std::make_unique<Setup>();

    double total = 0, wait = 0;

    for (auto _ : state)
    {
        total = setup->changeAndWait();
        wait = setup->startedAfter;
    }

    auto ref = setup->folder.getChildFile ("ref");
    auto sox = [&] (const juce::String& extension, const juce::String& channels)
    {
        return fervaline_bench::bestSecondsOf (3, [&]
        {
            runQuietly ({ "sox", "-n", "-r", "44100", "-b", "24", "-c", channels, ref.getFullPathName() + extension,
                          "synth", juce::String (editSeconds), "sine", "440" });
        });
    };

    const auto soxWav = sox (".wav", "1"), soxFlac = sox (".flac", "1"), soxStereo = sox (".wav", "2");
    const auto render = total - wait;

    state.counters["turnaround_s"] = total;
    state.counters["wait_s"] = wait;
    state.counters["render_s"] = render;
    state.counters["sox_wav_s"] = soxWav;
    state.counters["sox_flac_s"] = soxFlac;
    state.counters["sox_stereo_wav_s"] = soxStereo;
    state.counters["render_over_sox_wav"] = soxWav > 0 ? render / soxWav : 0.0;
    state.counters["render_over_sox_stereo_wav"] = soxStereo > 0 ? render / soxStereo : 0.0;
    state.counters["file_frames_ok"] = setup->request->options->getDestinationFile().getSize() > (juce::int64) (editSeconds * 44100 * 2 * 2) ? 1.0 : 0.0;
}

BENCHMARK (liveRenderAfterAnOptionChange)->Iterations (3)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // As in the application: a display without a window manager gives X errors (WM_STATE is
    // missing) that would end the program otherwise.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    return fervaline_bench::runBenchmarksOnEdits (argc, argv, [] { setup = nullptr; });
}
