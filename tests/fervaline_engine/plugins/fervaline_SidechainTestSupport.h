/*
 * Supplies a recording probe plug-in and a fixture that renders whole track chains without a
 * playback device. A test writes tracks as edit text, opens them, builds one root node per audio
 * track and renders blocks; the results are then read from the probes or from one output buffer
 * per track. Roots, root list, outputs and position belong together and are renewed by each build.
 * The graph has to be released before the edit it was made from, and opening new tracks and
 * tearing down both keep that order.
 */
#pragma once

#include "../model/edit/fervaline_EditFileTestFixture.h"
#include "fervaline_engine/audio_files/fervaline_AudioFileManager.h"
#include "fervaline_engine/model/tracks/fervaline_AudioTrack.h"
#include "fervaline_engine/model/tracks/fervaline_CreateAudioNodeParams.h"
#include "fervaline_engine/playback/audionodes/fervaline_AudioNode.h"
#include "fervaline_engine/playback/fervaline_PlayHead.h"
#include "fervaline_engine/plugins/fervaline_AudioFilter.h"
#include "fervaline_engine/plugins/fervaline_FilterManager.h"
#include "fervaline_engine/utilities/fervaline_Identifiers.h"

#include <complex>
#include <vector>

namespace fervaline_test
{

//==============================================================================
/**
    A plug-in with the input and output counts its node names ("numIns", "numOuts"), which keeps
    what each block brought it: the channel count, and the samples of every channel in order.
*/
class SidechainProbeFilter  : public fervaline_engine::AudioFilter
{
public:
    // The base class is constructed first, so the state can be read here. The counts are fixed for
    // the life of the filter: later edits of the two properties do not reach it. A node without
    // them gets two inputs and two outputs.
    explicit SidechainProbeFilter (const fervaline_engine::FilterCreationInfo& info)
        : AudioFilter (info),
          numIns (state.getProperty ("numIns", 2)),
          numOuts (state.getProperty ("numOuts", 2))
    {
    }

    static constexpr const char* typeName = "sidechainProbe";

    juce::String getName() const override               { return typeName; }
    juce::String getPluginType() const override         { return typeName; }
    juce::String getDescription() override              { return typeName; }
    bool requiresFixedBlockSize() const override        { return false; }
    // Reads the state on each call, and an absent property converts to false, so a probe is
    // available unless its node says otherwise.
    bool isUnavailable() const override                 { return state["unavailable"]; }
    void initialiseFilter (const fervaline_engine::NodePrepareInfo&) override {}
    void deinitialiseFilter() override                  {}

    // The probe tells its channel counts through the length of these lists. Either pointer may be
    // null when the caller wants only one side.
    void getChannelNames (juce::StringArray* ins, juce::StringArray* outs) const override
    {
        for (int i = 0; i < numIns && ins != nullptr; ++i)    ins->add ("in " + juce::String (i));
        for (int i = 0; i < numOuts && outs != nullptr; ++i)  outs->add ("out " + juce::String (i));
    }

    void applyToBuffer (const fervaline_engine::NodeRenderContext& rc) override
    {
        if (rc.destBuffer == nullptr)
            return;

        auto& b = *rc.destBuffer;
        // One entry per rendered block, recorded before the output count is set below, so it shows
        // the buffer as it came in.
        channelCounts.push_back (b.getNumChannels());

        // The list only grows. A channel that first appears in a later block starts there without
        // padding, so indices agree between channels only while the channel count stays the same.
        if ((int) heard.size() < b.getNumChannels())
            heard.resize ((size_t) b.getNumChannels());

        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < rc.bufferNumSamples; ++i)
                heard[(size_t) c].push_back (b.getSample (c, rc.bufferStartSample + i));

        // Samples pass through untouched; only the width changes. With numOuts 1, what follows in
        // the chain receives a single channel from the plug-in.
        rc.setNumChannels (numOuts);
    }

    const int numIns, numOuts;
    std::vector<int> channelCounts;
    std::vector<std::vector<float>> heard;
};

struct SidechainProbeFilterType  : public fervaline_engine::FilterManager::BuiltInType
{
    SidechainProbeFilterType()  : BuiltInType (SidechainProbeFilter::typeName) {}

    fervaline_engine::AudioFilter::Ptr create (const fervaline_engine::FilterCreationInfo& info) override
    {
        // The counted pointer that is returned takes over ownership of the new filter.
        return new SidechainProbeFilter (info);
    }
};

//==============================================================================
/**
    Edits of audio tracks playing sox-made tones, whose track chains are built and rendered as
    the playback context does: every track's chain is a root, prepared with the list of roots,
    and each block renders every root into its own buffer.
*/
class SidechainTest  : public EditFileTest
{
protected:
    // The same rate as the files from makeTone, so levels and frequencies are measured without any
    // rate conversion.
    static constexpr double rate = 44100.0;
    static constexpr int blockSize = 512;

    void SetUp() override
    {
        EditFileTest::SetUp();
        fervaline_engine::FilterManager::resetForTests();
        // Must be registered before an edit is opened, since the FILTER nodes in its text are
        // turned into plug-ins by their type name.
        fervaline_engine::FilterManager::getInstance()->addBuiltInType (std::make_unique<SidechainProbeFilterType>());
        project = makeListedProject ("Sidechain");
    }

    void TearDown() override
    {
        // Nodes go first, then the edit they were built from, then the project, and the shared
        // managers last, so that nothing is left in them for the next test.
        releaseGraph();
        edit = nullptr;
        project = nullptr;
        fervaline_engine::AudioFileManager::getInstance().clearFiles();
        fervaline_engine::FilterManager::resetForTests();
        EditFileTest::TearDown();
    }

    /** A 44.1 kHz stereo 16-bit file of 3 s made by sox's synth, listed as a project item. */
    fervaline_engine::ProjectItem::Ptr makeTone (const juce::String& name, const juce::StringArray& synth)
    {
        auto f = project->getDirectory().getChildFile (name + ".wav");
        // The caller's arguments follow the length: { "sine", "440", "gain", "-6" } ends up as
        // "synth 3 sine 440 gain -6". Three seconds are 132300 samples, so a render that must hear
        // the tone throughout has to stay within 258 blocks.
        juce::StringArray args { "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", f.getFullPathName(), "synth", "3" };
        args.addArray (synth);
        int exitCode = -1;
        runProgram (args, exitCode, 20000);
        // A function that returns a value cannot use ASSERT, so a failure of sox is recorded and
        // the helper goes on.
        EXPECT_EQ (exitCode, 0) << args.joinIntoString (" ");
        return project->createNewItem (f, "wave", name, {}, 5, false);
    }

    /** A track text with a clip of the item over the first 3 s and the body (plug-ins). */
    static juce::String trackText (int number, const juce::String& name, const fervaline_engine::ProjectItem::Ptr& item,
                                   const juce::String& body = {})
    {
        juce::String clip;

        if (item != nullptr)
            clip = "<CLIP type=\"wave\" name=\"" + name + "\" start=\"0\" length=\"3\" source=\"" + item->getID().toString() + "\"/>";

        // The number becomes the second half of the track's id: track 2 is "1/2", the form a
        // plug-in's sidechainSourceID uses to name it.
        return "<TRACK mediaId=\"1/" + juce::String (number) + "\" name=\"" + name + "\">" + clip + body + "</TRACK>";
    }

    void openTracks (const juce::String& tracks)
    {
        // The old graph and edit are gone before the file is rewritten, so pointers to tracks or
        // plug-ins taken earlier are invalid after this call.
        releaseGraph();
        edit = nullptr;
        auto f = project->getDirectory().getChildFile ("song.fervalineedit");
        f.replaceWithText ("<EDIT>" + tracks + "</EDIT>");
        edit = std::make_unique<fervaline_engine::Edit> (fervaline_engine::Edit::noPlayback, nullptr, 1,
                                                         fervaline_engine::ProjectItemID (77, project->getProjectId()), f);
    }

    fervaline_engine::AudioTrack* track (int index) const   { return collectAudioTracks (*edit)[index]; }

    /** Builds every audio track's chain as a root and prepares them together. */
    void buildGraph()
    {
        releaseGraph();

        for (auto* t : collectAudioTracks (*edit))
        {
            fervaline_engine::CreateAudioNodeParams params;
            params.forRendering = true;
            roots.push_back (std::unique_ptr<fervaline_engine::AudioNode> (t->createAudioNode (params)));
        }

        // The list is complete before the first root is prepared, because a receiving node in one
        // track looks for its sending node among the roots of the others.
        rootList.clearQuick();

        for (auto& r : roots)
            rootList.add (r.get());

        playHead.playSection (0.0, 1000.0);
        fervaline_engine::NodePrepareInfo info;
        info.sampleRate = rate;
        info.blockSizeSamples = blockSize;
        // Points at a member, as does the play head below, so both outlive this local structure.
        info.rootNodes = &rootList;
        info.playHead = &playHead;

        for (auto* r : rootList)
            r->prepareAudioNodeToPlay (info);

        outputs.clear();

        // One empty buffer per root, so an index means the same track in roots, outputs and
        // track().
        for (size_t i = 0; i < roots.size(); ++i)
            outputs.emplace_back (2, 0);

        position = 0;
    }

    void releaseGraph()
    {
        // Resources are released while the nodes still exist. Afterwards both lists are empty, the
        // raw pointers included, so a second call does nothing.
        for (auto& r : roots)
            if (r != nullptr)
                r->releaseResources();

        roots.clear();
        rootList.clearQuick();
    }

    /** Renders the blocks; each root's output is appended to its track's buffer in `outputs`. */
    void render (int numBlocks)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::Array<juce::MidiMessage> midi;

        for (int b = 0; b < numBlocks; ++b)
        {
            fervaline_engine::NodeRenderContext rc;
            rc.playHead = &playHead;
            rc.bufferNumSamples = blockSize;
            rc.midiBuffer = &midi;
            // Times are in seconds: the second block runs from 512 / 44100 = 0.0116 to 0.0232.
            // Only the first block after a build reports a jump; further calls of render continue
            // where the last one stopped.
            rc.streamTime = { position / rate, (position + blockSize) / rate };
            rc.continuity = position == 0 ? fervaline_engine::NodeRenderContext::positionJumped
                                          : fervaline_engine::NodeRenderContext::blockContinuous;
            rc.isRendering = true;

            // Every root is readied for the block before any is rendered, since rendering one
            // track may draw on another.
            for (auto* r : rootList)
                if (r != nullptr)
                    r->prepareForNextBlock (rc);

            for (size_t i = 0; i < roots.size(); ++i)
            {
                auto& out = outputs[i];
                const int at = out.getNumSamples();
                // Lengthens the buffer by one block, keeping what is there and zeroing the new
                // part.
                out.setSize (2, at + blockSize, true, true);
                // Rendering may leave the block with another number of channels, so it is brought
                // back to two for each root. The copy below takes only channels that exist; the
                // others stay zero in the output.
                block.setSize (2, blockSize, false, false, true);
                block.clear();
                midi.clearQuick();

                if (roots[i] != nullptr)
                {
                    auto perRoot = rc;
                    perRoot.destBuffer = &block;
                    roots[i]->renderOver (perRoot);
                }

                for (int c = 0; c < juce::jmin (2, block.getNumChannels()); ++c)
                    out.copyFrom (c, at, block, c, 0, blockSize);
            }

            position += blockSize;
        }
    }

    /** The level (dB) of a frequency in the samples from the index on, so that a sine of
        amplitude a reads 20 log10 (a): a DFT under a Hann window, which keeps a tone hundreds of
        hertz away out of the reading. */
    static double levelDb (const std::vector<float>& samples, size_t from, double frequency)
    {
        std::complex<double> sum;
        double windowSum = 0.0;
        // A start at or beyond the end leaves nothing to measure and gives -240 instead of
        // wrapping round in the unsigned subtraction.
        const auto n = samples.size() > from ? samples.size() - from : 0;

        for (size_t i = 0; i < n; ++i)
        {
            const auto w = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (double) i / (double) n);
            windowSum += w;
            sum += w * (double) samples[from + i] * std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency * (double) i / rate);
        }

        // A real sine puts half its amplitude at the positive frequency, hence the factor 2;
        // dividing by the window's sum removes the window's own gain. Amplitude 0.5 gives |sum| =
        // 0.25 * windowSum and so -6.02 dB. The small constant keeps the logarithm finite and
        // makes pure silence read -240.
        return windowSum > 0.0 ? 20.0 * std::log10 (2.0 * std::abs (sum) / windowSum + 1.0e-12) : -240.0;
    }

    static std::vector<float> samplesOf (const juce::AudioBuffer<float>& b, int channel)
    {
        return std::vector<float> (b.getReadPointer (channel), b.getReadPointer (channel) + b.getNumSamples());
    }

    /** The RMS of a channel from the sample on. */
    static double rms (const juce::AudioBuffer<float>& b, int channel, int from)
    {
        return b.getRMSLevel (channel, from, b.getNumSamples() - from);
    }

    fervaline_engine::Project::Ptr project;
    std::unique_ptr<fervaline_engine::Edit> edit;
    std::vector<std::unique_ptr<fervaline_engine::AudioNode>> roots;
    // Borrowed pointers to the nodes in roots, in the same order; valid only until the graph is
    // released.
    juce::Array<fervaline_engine::AudioNode*> rootList;
    std::vector<juce::AudioBuffer<float>> outputs;
    fervaline_engine::PlayHead playHead;
    // Counted in samples from the last build.
    juce::int64 position = 0;
};

} // namespace fervaline_test
