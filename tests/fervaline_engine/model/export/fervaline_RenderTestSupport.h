#pragma once

#include "../edit/fervaline_EditFileTestFixture.h"

#include <fervaline_engine/model/export/fervaline_RenderTask.h>
#include <fervaline_engine/model/export/fervaline_RendererContext.h>
#include <fervaline_engine/model/export/fervaline_RenderingGraph.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/playback/audionodes/fervaline_AudioNode.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

#include <functional>

namespace fervaline_test
{

//==============================================================================
/** A render source whose level is a function of the block's stream time (which a render makes
    its edit time), and which notes what every block asked of it. */
class RenderProbeNode  : public fervaline_engine::AudioNode
{
public:
    struct Block
    {
        juce::Range<double> streamTime;
        bool playing = false;
        double position = 0.0;
    };

    RenderProbeNode (std::function<float (double time)> levelAt, int channels = 2)
        : level (std::move (levelAt)), numChannels (channels) {}

    void getNodeProperties (fervaline_engine::NodeProperties& p) override
    {
        p.hasAudio = true;
        p.numberOfChannels = juce::jmax (p.numberOfChannels, numChannels);
    }

    void prepareAudioNodeToPlay (const fervaline_engine::NodePrepareInfo& info) override { prepared = info; }
    bool purgeSubNodes (bool keepAudio, bool) override      { return keepAudio; }
    void releaseResources() override                        { ++releases; }
    void visitNodes (Visitor& v) override                   { v.visit (this); }
    bool isReadyToRender() override                         { return true; }

    void renderOver (const fervaline_engine::NodeRenderContext& rc) override
    {
        blocks.push_back ({ rc.streamTime, rc.playHead->isPlaying(), rc.playHead->getPosition() });

        for (int i = 0; i < rc.bufferNumSamples; ++i)
        {
            const auto v = level (rc.streamTime.getStart() + i / prepared.sampleRate);

            for (int c = 0; c < rc.destBuffer->getNumChannels(); ++c)
                rc.destBuffer->setSample (c, rc.bufferStartSample + i, v);
        }
    }

    void renderAdding (const fervaline_engine::NodeRenderContext& rc) override   { renderAddingUsingRenderOver (rc); }

    std::function<float (double)> level;
    int numChannels;
    fervaline_engine::NodePrepareInfo prepared;
    std::vector<Block> blocks;
    int releases = 0;
};

//==============================================================================
/** Scratch Edits and sox-made sources in a listed project; renders run through the headless
    services (a thread of their own, the message loop dispatched meanwhile). */
class RenderTest  : public EditFileTest
{
protected:
    void TearDown() override
    {
        edit = nullptr;
        project = nullptr;
        fervaline_engine::AudioFileManager::getInstance().clearFiles();
        EditFileTest::TearDown();
    }

    /** A project item of a sox-made file ("sox -n <args before> file <args after>"). */
    fervaline_engine::ProjectItemID makeSource (const juce::String& name, const juce::StringArray& format,
                                                const juce::StringArray& effects)
    {
        if (project == nullptr)
            project = makeListedProject ("Renders");

        auto f = project->getDirectory().getChildFile (name);
        juce::StringArray args { "sox", "-n" };
        args.addArray (format);
        args.add (f.getFullPathName());
        args.addArray (effects);
        int exitCode = -1;
        runProgram (args, exitCode, 20000);
        EXPECT_EQ (exitCode, 0) << args.joinIntoString (" ");
        auto item = project->createNewItem (f, "wave", name, {}, 5, false);
        return item != nullptr ? item->getID() : fervaline_engine::ProjectItemID();
    }

    /** Opens an Edit of the project (master at 0 dB) with the given tracks. */
    void openEditWith (const juce::String& body, const juce::String& tempo = {})
    {
        if (project == nullptr)
            project = makeListedProject ("Renders");

        auto editFile = project->getDirectory().getChildFile ("song.fervalineedit");
        editFile.replaceWithText ("<EDIT><MASTERVOLUME><FILTER type=\"volume\" volume=\""
                                  + juce::String (fervaline_engine::decibelsToFaderPosition (0.0f), 7)
                                  + "\"/></MASTERVOLUME>" + tempo + body + "</EDIT>");
        edit = nullptr;
        edit = std::make_unique<fervaline_engine::Edit> (fervaline_engine::Edit::noPlayback, nullptr, 1,
                                                         fervaline_engine::ProjectItemID (77, project->getProjectId()),
                                                         editFile);

        // The tempo sections and the clips' timing settle on the message loop.
        pumpFor (50);
    }

    /** A wave clip XML of a source item. */
    static juce::String waveClip (fervaline_engine::ProjectItemID source, double start, double length,
                                  const juce::String& extra = {})
    {
        return "<CLIP type=\"wave\" name=\"c\" start=\"" + juce::String (start) + "\" length=\"" + juce::String (length)
                + "\" source=\"" + source.toString() + "\" " + extra + "/>";
    }

    fervaline_engine::Renderer::Parameters audioParams (const juce::File& destination, juce::Range<double> range) const
    {
        fervaline_engine::Renderer::Parameters p;
        p.edit = edit.get();
        p.outputFile = destination;
        p.outputFormat = fervaline_engine::AudioFileFormatManager::getInstance().getWavFormat();
        p.bitDepth = 24;
        p.blockSize = 512;
        p.sampleRate = 44100.0;
        p.timeRange = range;

        if (edit != nullptr)
            p.tracksToRender.setRange (0, edit->getTotalNumTracks(), true);

        return p;
    }

    /** Runs a task over a graph to its end on the calling (message) thread. */
    static void runOnThisThread (fervaline_engine::Renderer::RenderTask& task)
    {
        while (task.runJob() == juce::ThreadPoolJob::jobNeedsRunningAgain)
        {}
    }

    /** soxi's answer for one option ("-r", "-c", "-b", "-s"), or empty. */
    static juce::String soxi (const juce::File& f, const juce::String& option)
    {
        int exitCode = -1;
        auto text = runProgram ({ "soxi", option, f.getFullPathName() }, exitCode, 20000).trim();
        return exitCode == 0 ? text : juce::String();
    }

    juce::File out (const juce::String& name) const      { return folder.getChildFile ("out").getChildFile (name); }

    /** Renders the Edit's tracks over the range into the out file of that name, as a mix-down
        does, expecting it to succeed. */
    juce::File renderTracks (const juce::String& name, juce::Range<double> range)
    {
        auto f = out (name);
        auto p = audioParams (f, range);
        fervaline_engine::CreateAudioNodeParams options;
        options.allowedTracks = &p.tracksToRender;
        fervaline_engine::Renderer::RenderTask task (name, p, fervaline_engine::createRenderingAudioNode (options, *edit, false));
        EXPECT_TRUE (services.runTaskWithProgressBar (task));
        EXPECT_TRUE (task.errorMessage.isEmpty()) << task.errorMessage;
        return f;
    }

    fervaline_engine::Project::Ptr project;
    std::unique_ptr<fervaline_engine::Edit> edit;
};

} // namespace fervaline_test
