#pragma once

#include "../edit/fervaline_EditFileTestFixture.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/playback/audionodes/fervaline_AudioNode.h>
#include <fervaline_engine/playback/fervaline_PlayHead.h>

namespace fervaline_test
{

//==============================================================================
/** An Edit of audio tracks in a listed project whose items are sox-made files. */
class WaveClipEditTest  : public EditFileTest
{
protected:
    void SetUp() override
    {
        EditFileTest::SetUp();
        project = makeListedProject ("Waves");
    }

    void TearDown() override
    {
        edit = nullptr;
        project = nullptr;
        fervaline_engine::AudioFileManager::getInstance().clearFiles();
        EditFileTest::TearDown();
    }

    /** A file made by sox from the format options (44.1 kHz stereo 16-bit unless they say
        otherwise) and the effect, listed as a project item. */
    fervaline_engine::ProjectItem::Ptr makeItem (const juce::String& name, const juce::StringArray& effect,
                                                 const juce::StringArray& format = {}, const juce::String& extension = ".wav")
    {
        auto f = project->getDirectory().getChildFile (name + extension);
        juce::StringArray args { "-n" };

        for (auto [option, value] : { std::pair { "-r", "44100" }, std::pair { "-c", "2" }, std::pair { "-b", "16" } })
            if (! format.contains (option))
                args.addArray ({ option, value });

        args.addArray (format);
        args.add (f.getFullPathName());
        args.addArray (effect);
        EXPECT_TRUE (runSox (args)) << args.joinIntoString (" ");
        return project->createNewItem (f, "wave", name, {}, 5, false);
    }

    /** Opens an Edit whose track (or tracks, for several TRACK texts) holds the clips. */
    fervaline_engine::WaveAudioClip* open (const juce::String& tracks, int flags = fervaline_engine::Edit::noPlayback)
    {
        edit = nullptr;
        auto file = project->getDirectory().getChildFile ("song.fervalineedit");
        file.replaceWithText ("<EDIT>" + tracks + "</EDIT>");
        edit = std::make_unique<fervaline_engine::Edit> (flags, nullptr, 1,
                                                        fervaline_engine::ProjectItemID (77, project->getProjectId()), file);
        track = collectAudioTracks (*edit)[0];
        return track != nullptr ? dynamic_cast<fervaline_engine::WaveAudioClip*> (track->getClips()[0]) : nullptr;
    }

    /** The CLIP text of a clip of the item with the attributes. */
    static juce::String clipOf (const fervaline_engine::ProjectItem::Ptr& item, const juce::String& attributes,
                                const juce::String& children = {})
    {
        return "<CLIP type=\"wave\" name=\"c\" source=\"" + item->getID().toString() + "\" " + attributes + ">"
               + children + "</CLIP>";
    }

    fervaline_engine::Project::Ptr project;
    std::unique_ptr<fervaline_engine::Edit> edit;
    fervaline_engine::AudioTrack* track = nullptr;
};

//==============================================================================
/** An Edit of one audio track whose clips play a sox-made tone unless they say otherwise. */
class WaveClipTest  : public WaveClipEditTest
{
protected:
    void SetUp() override
    {
        WaveClipEditTest::SetUp();
        tone = makeItem ("tone", { "synth", "2", "sine", "1000" });
    }

    void TearDown() override
    {
        tone = nullptr;
        WaveClipEditTest::TearDown();
    }

    /** A clip of the tone, from 1 s and 1.5 s long unless the attributes say otherwise. */
    fervaline_engine::WaveAudioClip* openClip (juce::String attributes, const juce::String& children = {})
    {
        if (! attributes.contains ("start="))   attributes << " start=\"1\"";
        if (! attributes.contains ("length="))  attributes << " length=\"1.5\"";

        return open ("<TRACK mediaId=\"1/1\">" + clipOf (tone, attributes, children) + "</TRACK>");
    }

    static juce::String take (const fervaline_engine::ProjectItem::Ptr& item, bool comp = false)
    {
        return "<TAKE mediaId=\"" + item->getID().toString() + "\"" + (comp ? " isComp=\"1\"" : "") + "/>";
    }

    fervaline_engine::ProjectItem::Ptr tone;
};

//==============================================================================
/** Renders a node from edit time 0 block by block, as the playback graph would. */
struct ClipNodeRenderer
{
    static constexpr double defaultRate = 44100.0;
    static constexpr int defaultBlockSize = 441;

    explicit ClipNodeRenderer (fervaline_engine::AudioNode& n, double sampleRate = defaultRate, int size = defaultBlockSize)
        : node (n), rate (sampleRate), blockSize (size), block (2, size)
    {
        playHead.playSection (0.0, 1000.0);
        fervaline_engine::NodePrepareInfo info;
        info.sampleRate = rate;
        info.blockSizeSamples = blockSize;
        info.playHead = &playHead;
        node.prepareAudioNodeToPlay (info);
    }

    ~ClipNodeRenderer()     { node.releaseResources(); }

    /** The next block, continuing from the last. */
    const juce::AudioBuffer<float>& next()
    {
        block.clear();
        fervaline_engine::NodeRenderContext rc;
        rc.playHead = &playHead;
        rc.destBuffer = &block;
        rc.bufferNumSamples = blockSize;
        rc.streamTime = { position / rate, (position + blockSize) / rate };
        rc.continuity = position == 0 || jumped ? 0 : fervaline_engine::NodeRenderContext::blockContinuous;
        rc.isRendering = true;
        jumped = false;
        node.prepareForNextBlock (rc);
        node.renderOver (rc);
        position += blockSize;
        return block;
    }

    /** Makes the next block start at another time, as a jump of the play head would. */
    void jumpTo (juce::int64 sample)     { position = sample; jumped = true; }

    /** The next blocks joined, numSamples long (channel 0 of each block). */
    juce::AudioBuffer<float> render (int numSamples)
    {
        juce::AudioBuffer<float> out (2, numSamples);

        for (int done = 0; done < numSamples; done += blockSize)
        {
            auto& b = next();
            auto num = juce::jmin (blockSize, numSamples - done);

            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, done, b, c, 0, num);
        }

        return out;
    }

    fervaline_engine::AudioNode& node;
    const double rate;
    const int blockSize;
    fervaline_engine::PlayHead playHead;
    juce::AudioBuffer<float> block;
    juce::int64 position = 0;
    bool jumped = false;
};

inline juce::AudioBuffer<float> readWaveFile (const juce::File& f)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> r (formats.createReaderFor (f));

    if (r == nullptr)
        return {};

    juce::AudioBuffer<float> b ((int) r->numChannels, (int) r->lengthInSamples);
    r->read (&b, 0, (int) r->lengthInSamples, 0, true, true);
    return b;
}

} // namespace fervaline_test
