// Renders an Edit of one clip per input file (each on its own track, with its own gain and pan)
// to one 24-bit WAV through the engine's Renderer, as the user's export does; an output named
// .ogg is rendered as a closing Edit tab renders its preview (Ogg Vorbis at the preview quality,
// 44.1 kHz). Timed from outside by scripts/bench-render (hyperfine, beside ecasound, sox and
// bench_RenderPlainLoop) and scripts/bench-preview (beside sox and oggenc).
//
//   bench_RenderEdit <folder of WAVs> <output.wav or .ogg> [block size, default 512]
//                    [processors, default 1] [effects, default 0]
//
// Processors above 1 start the mixer threads, as the device manager does for the processors the
// user lets audio use; 1 renders on the job's thread alone, as the peers do. Effects 1 puts the
// equaliser (four bands on) and the compressor on every track.

#include "fervaline_BenchRenderEdit.h"
#include "ui/mainwindow/EditPreviewRenderJob.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/model/edit/fervaline_Edit.h>
#include <fervaline_engine/model/export/fervaline_RendererContext.h>
#include <fervaline_engine/selection/fervaline_SelectableUpdateTimer.h>
#include <fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <iostream>
#include <memory>

using namespace fervaline_engine;

namespace
{
    /** Delivers what the loaded Edit posted: the queue is first in, first out, so once a marker
        posted after it arrives, so has everything before it. */
    void deliverPendingMessages()
    {
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });

        while (! delivered->load())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
}

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: bench_RenderEdit <folder of WAVs> <output.wav> [block size] [processors] [effects]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto launched = juce::Time::getMillisecondCounterHiRes();
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto inputs = cwd.getChildFile (argv[1]), output = cwd.getChildFile (argv[2]);
    const int blockSize = argc > 3 ? juce::String (argv[3]).getIntValue() : 512;
    const int processors = argc > 4 ? juce::String (argv[4]).getIntValue() : 1;
    const bool withEffects = argc > 5 && juce::String (argv[5]).getIntValue() != 0;
    const bool asPreview = output.hasFileExtension ("ogg");

    juce::TemporaryFile scratch ("fervaline-render-bench");
    const auto work = scratch.getFile();
    work.createDirectory();
    ::setenv ("FERVALINE_APPDATA", work.getChildFile ("appdata").getFullPathName().toRawUTF8(), 1);
    SelectableUpdateTimer::getInstance();
    GlobalFunctions::setSettingValue (SettingKeys::cpu, processors);
    MixerAudioNode::updateNumCPUs (GlobalFunctions::getNumberOfCPUsToUse());

    auto benchEdit = render_bench::writeBenchEdit (work, render_bench::getInputs (inputs), withEffects);

    if (benchEdit.project == nullptr)
    {
        std::cerr << "no project or no inputs\n";
        return 1;
    }

    auto project = benchEdit.project;
    const auto editFile = benchEdit.editFile;
    const auto longest = benchEdit.longestSeconds;

    int exitCode = 0;

    {
        Edit edit (Edit::noPlayback, nullptr, 1, ProjectItemID (77, project->getProjectId()), editFile);
        deliverPendingMessages();

        auto p = asPreview ? EditPreviewRenderJob::getRenderParameters (edit, output, blockSize) : Renderer::Parameters();

        if (! asPreview)
        {
            p.edit = &edit;
            p.tracksToRender.setRange (0, edit.getTotalNumTracks(), true);
            p.outputFile = output;
            p.outputFormat = AudioFileFormatManager::getInstance().getWavFormat();
            p.bitDepth = 24;
            p.blockSize = blockSize;
            p.sampleRate = 48000.0;
        }

        p.timeRange = { 0.0, longest };

        const auto start = juce::Time::getMillisecondCounterHiRes();
        Renderer::render ("Bench render", p);
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

        const auto preRollBlocks = Renderer::RenderTask::RendererContext::getPreRollBlockCount (p.sampleRate, blockSize);
        std::cerr << "set-up " << start - launched << " ms, render " << elapsed << " ms (" << preRollBlocks
                  << " pre-roll blocks)\n";

        if (! output.existsAsFile())
            exitCode = 1;
    }

    project = nullptr;
    MixerAudioNode::updateNumCPUs (1);
    return exitCode;
}
