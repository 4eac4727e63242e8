#include <fervaline_engine/plugins/fervaline_FilterAudioNode.h>
#include <fervaline_engine/plugins/fervaline_RackFilterTypeList.h>
#include "fervaline_engine/model/tracks/fervaline_RoutingTestSupport.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/model/tracks/fervaline_CreateAudioNodeParams.h"
#include "fervaline_engine/playback/fervaline_EditPlaybackContext.h"
#include <fervaline_engine/audio_files/fervaline_AudioFileCache.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include "fervaline_engine/playback/fervaline_TransportControl.h"
#include "fervaline_engine/playback/audionodes/fervaline_BufferingAudioNode.h"
#include "fervaline_engine/playback/audionodes/fervaline_CombiningAudioNode.h"
#include "fervaline_engine/playback/audionodes/fervaline_FadeInOutAudioNode.h"
#include "fervaline_engine/playback/audionodes/fervaline_LiveMidiInjectingAudioNode.h"
#include "fervaline_engine/playback/audionodes/fervaline_MixerAudioNode.h"
#include "fervaline_engine/playback/audionodes/fervaline_PlayHeadAudioNode.h"
#include "fervaline_engine/playback/audionodes/fervaline_SidechainSendAudioNode.h"
#include "fervaline_engine/playback/audionodes/fervaline_TrackMutingAudioNode.h"
#include "fervaline_engine/playback/audionodes/fervaline_WaveAudioNode.h"
#include "fervaline_engine/playback/fervaline_SharedLevelMeasurer.h"
#include "fervaline_engine/playback/fervaline_PlayHead.h"

#include "fervaline_engine/utilities/fervaline_GlobalFunctions.h"
#include "fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h"
#include "fervaline_engine/playback/devices/fervaline_WaveInputDevice.h"
#include "fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h"
#include "fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h"
#include "support/fervaline_LogCapture.h"
#include "audionodes/fervaline_TestNodes.h"

#include <cmath>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <thread>

namespace fervaline_test
{

namespace fe = fervaline_engine;

/** A node tree as text: "Mute(Mixer(...))". */
static juce::String describePlaybackNodeTree (fe::AudioNode* n)
{
    // Builders return no node when there is nothing to play, so a null root is a normal result
    // here and the expected strings spell it out as null.
    if (n == nullptr)
        return "null";

    if (auto* m = dynamic_cast<fe::MixerAudioNode*> (n))
    {
        juce::StringArray parts;

        // Inputs are written in the mixer's own order, so an expected string pins the order in
        // which tracks are mixed as well as their number.
        for (int i = 0; i < m->getNumInputs(); ++i)
            parts.add (describePlaybackNodeTree (m->getInput (i)));

        return "Mixer(" + parts.joinIntoString (", ") + ")";
    }

    // The plug-in behind the node is not named: a volume and an aux send in a row both read as
    // Filter(Filter(...)).
    if (auto* f = dynamic_cast<fe::FilterAudioNode*> (n))
        return "Filter(" + describePlaybackNodeTree (f->getInput()) + ")";

    // A combining node ends the walk, so a track's clips read as one word however many there are.
    if (dynamic_cast<fe::CombiningAudioNode*> (n) != nullptr)  return "Clips";
    if (dynamic_cast<fe::WaveAudioNode*> (n) != nullptr)       return "Wave";

    if (auto* s = dynamic_cast<fe::SingleInputAudioNode*> (n))
    {
        // The name kept by a single-input node that none of the casts below recognises. An
        // unexpected wrapper then shows up in the failure text and the walk still goes on into its
        // input.
        juce::String name = "Wrap";

        if (dynamic_cast<fe::TrackMutingAudioNode*> (n) != nullptr)             name = "Mute";
        else if (dynamic_cast<fe::PlayHeadAudioNode*> (n) != nullptr)           name = "PlayHead";
        else if (dynamic_cast<fe::LiveMidiInjectingAudioNode*> (n) != nullptr)  name = "Midi";
        else if (dynamic_cast<fe::BufferingAudioNode*> (n) != nullptr)          name = "Buffer";
        else if (dynamic_cast<fe::SidechainSendAudioNode*> (n) != nullptr)      name = "Send";
        else if (dynamic_cast<fe::FadeInOutAudioNode*> (n) != nullptr)          name = "Fade";

        return name + "(" + describePlaybackNodeTree (s->getInput()) + ")";
    }

    // Reached by a node that is neither a mixer nor a known leaf nor a single-input node; what it
    // may hold is not walked.
    return "?";
}

//==============================================================================
class TrackNodeChainTest  : public RoutingTest
{
protected:
    // Builds the chain of one track without a device or a context around it, describes it and
    // deletes it again on return. A track that is neither an audio nor a folder track, or a null
    // one, leaves the node empty and gives "null".
    juce::String chainOf (fe::Track* t, bool forRendering, bool includePlugins = true)
    {
        fe::CreateAudioNodeParams params;
        params.forRendering = forRendering;
        params.includePlugins = includePlugins;

        std::unique_ptr<fe::AudioNode> node;

        if (auto* a = dynamic_cast<fe::AudioTrack*> (t))
            node.reset (a->createAudioNode (params));
        else if (auto* f = dynamic_cast<fe::FolderTrack*> (t))
            node.reset (f->createAudioNode (params));

        return describePlaybackNodeTree (node.get());
    }
};

// Each case opens an Edit and compares the chain of one track. With clips and an input track, the
// live chain mixes Mute(Midi(PlayHead(Clips))) with the other track's Mute(Mixer()) inside an
// outer Mute; when rendering, the Mute directly around the clips is gone and the outer one stays.
TEST_F (TrackNodeChainTest, ChainShapesFollowClipsInputTracksAndPurpose)
{
    // A clip without notes is enough, because the chain's shape depends on a clip being there and
    // not on what it holds.
    const juce::String clip ("<CLIP type=\"midi\" start=\"0\" length=\"4\"/>");

    struct Case
    {
        const char* name;
        juce::String body;
        // The name of the track whose chain is built; the other tracks of the body matter just
        // through what they feed into it.
        const char* track;
        bool forRendering, includePlugins;
        // Above 1 a live chain gets a Buffer around it. The cases with 2 show what prevents that:
        // rendering, an input track, an aux send or an aux return. An input track can still be
        // buffered itself, as in Mute(Mixer(Buffer(Mute(Mixer())))).
        int bufferMultiplier;
        const char* expected;
    };

    const Case cases[] =
    {
        { "no clips, nothing feeding", audioTrackXml ("a", "Speakers"), "a", false, true, 1, "Mute(Mixer())" },
        { "no clips, no plug-ins: no muting", audioTrackXml ("a", "Speakers"), "a", false, false, 1, "Mixer()" },
        { "no clips, one input track", audioTrackXml ("a", "Speakers") + audioTrackXml ("b", "track 1"),
          "a", false, true, 1, "Mute(Mixer(Mute(Mixer())))" },
        { "clips, live", audioTrackXml ("a", "Speakers", {}, clip), "a", false, true, 1, "Mute(Midi(PlayHead(Clips)))" },
        { "clips with an input track, live", audioTrackXml ("a", "Speakers", {}, clip) + audioTrackXml ("b", "track 1"),
          "a", false, true, 1, "Mute(Mixer(Mute(Midi(PlayHead(Clips))), Mute(Mixer())))" },
        { "clips with an input track, rendering", audioTrackXml ("a", "Speakers", {}, clip) + audioTrackXml ("b", "track 1"),
          "a", true, true, 1, "Mute(Mixer(Midi(PlayHead(Clips)), Mute(Mixer())))" },
        { "buffering above multiplier 1", audioTrackXml ("a", "Speakers"), "a", false, true, 2, "Buffer(Mute(Mixer()))" },
        { "no buffering when rendering", audioTrackXml ("a", "Speakers"), "a", true, true, 2, "Mute(Mixer())" },
        { "no buffering with an input track", audioTrackXml ("a", "Speakers") + audioTrackXml ("b", "track 1"),
          "a", false, true, 2, "Mute(Mixer(Buffer(Mute(Mixer()))))" },
        { "a plain plug-in is buffered", audioTrackXml ("a", "Speakers", {}, "<FILTER type=\"volume\"/>"),
          "a", false, true, 2, "Buffer(Mute(Filter(Mixer())))" },
        { "no buffering with an aux send", audioTrackXml ("a", "Speakers", {}, "<FILTER type=\"volume\"/><FILTER type=\"auxsend\"/>"),
          "a", false, true, 2, "Mute(Filter(Filter(Mixer())))" },
        { "no buffering with an aux return", audioTrackXml ("a", "Speakers", {}, "<FILTER type=\"auxreturn\"/>"),
          "a", false, true, 2, "Mute(Filter(Mixer()))" },
        { "a plain folder gives null", folderXml ("f", false, audioTrackXml ("a", "Speakers")), "f", false, true, 1, "null" },
        { "a plain folder gives null when rendering", folderXml ("f", false, audioTrackXml ("a", "Speakers")), "f", true, true, 1, "null" },
        { "an empty submix gives null", folderXml ("f", true, {}), "f", false, true, 1, "null" },
        { "a submix of a plain sub-folder mixes its two tracks",
          folderXml ("f", true, folderXml ("g", false, audioTrackXml ("a", "Speakers") + audioTrackXml ("b", "Speakers"))),
          "f", false, true, 1, "Mute(Filter(Mixer(Mute(Mixer()), Mute(Mixer()))))" },
        { "a submix holds its sub-submix and its own track",
          folderXml ("f", true, folderXml ("g", true, audioTrackXml ("a", "Speakers")) + audioTrackXml ("b", "Speakers")),
          "f", true, true, 1, "Mute(Filter(Mixer(Mute(Filter(Mixer(Mute(Mixer())))), Mute(Mixer()))))" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set before the chain is built, since the chain takes its Buffer node or goes without one
        // at that moment.
        devices->setInternalBufferMultiplier (c.bufferMultiplier);
        openWith (c.body);
        EXPECT_EQ (chainOf (anyTrack (c.track), c.forRendering, c.includePlugins), juce::String (c.expected));
        // chainOf has deleted its nodes by now, so none of them outlives the Edit it was built
        // from.
        edit.reset();
    }

    // The multiplier is held by the device manager and not by the Edit, so closing the Edit does
    // not undo it.
    devices->setInternalBufferMultiplier (1);
}

// A track's chain contains the chains of the tracks that feed it. If a loop stayed in the routing,
// building either track would lead back to itself without an end.
TEST_F (TrackNodeChainTest, ARoutingLoopWrittenByHandNeverRecurses)
{
    // a -> b -> a, by number and by id: the first one wins on load, so b has no destination
    // and only a feeds b.
    const juce::String loops[] =
    {
        audioTrackXml ("a", "track 2") + audioTrackXml ("b", "track 1"),
        "<TRACK mediaId=\"1234/a\"><OUTPUTDEVICES><DEVICE name=\"track 2\" destTrackId=\"1234/b\"/></OUTPUTDEVICES></TRACK>"
        "<TRACK mediaId=\"1234/b\"><OUTPUTDEVICES><DEVICE name=\"track 1\" destTrackId=\"1234/a\"/></OUTPUTDEVICES></TRACK>",
    };

    for (auto& body : loops)
    {
        SCOPED_TRACE (body);
        openWith (body);
        EXPECT_EQ (chainOf (audio ("a"), false), "Mute(Mixer())");
        // The chain of a sits inside that of b, once: the outer Mute(Mixer()) is b, the inner one
        // a.
        EXPECT_EQ (chainOf (audio ("b"), false), "Mute(Mixer(Mute(Mixer())))");
        edit.reset();
    }
}

//==============================================================================
class EditPlaybackContextTest  : public RoutingTest
{
protected:
    // Opens with no load flags. An Edit opened with Edit::noPlayback gives a context that does not
    // register with the device manager, so the playback tests need this way of opening.
    std::unique_ptr<fe::Edit> openPlayable (const juce::String& body)
    {
        return openEdit ("<EDIT>" + body + "</EDIT>", projectNumber, 0);
    }

    // Asks for a device's graph directly, with no context involved. Tracks without clips therefore
    // still appear in the text, while a context purges them from the graphs it keeps.
    juce::String graphFor (fe::OutputDevice& d, fe::EditPlaybackContext::NodeWrapper w = {})
    {
        std::unique_ptr<fe::AudioNode> node (fe::createPlaybackAudioNode (edit->getViewState(), d, false, w));
        return describePlaybackNodeTree (node.get());
    }

    // Describes the graph an output instance holds now, without taking it over. "no instance"
    // keeps a device the context has no output for apart from one whose graph is null.
    static juce::String graphOf (fe::OutputDeviceInstance* out)
    {
        return out != nullptr ? describePlaybackNodeTree (out->getAudioNode()) : "no instance";
    }

    /** A short wave file, or an empty one, in the Edit's temporary folder. */
    static juce::File writeFreezeFile (fe::Edit& e, const fe::OutputDevice& d, double seconds)
    {
        // The name is the link between the file and the graph: nothing passes the path on, so it
        // has to be built from the Edit's and the device's ids just as playback looks it up.
        auto f = e.getTempDirectory (true).getChildFile ("freeze_" + e.getProjectItemID().toFileNameString()
                                                           + "_" + d.getDeviceID() + ".wav");
        // A JUCE file stream opened on an existing file starts at its end, so an older freeze file
        // has to go first or the new data would be appended to it.
        f.deleteFile();
        juce::WavAudioFormat wav;
        // The writer owns the stream and completes the file when it is destroyed, which happens
        // before the caller gets the path back.
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (f), 44100.0, 2, 16, {}, 0));
        // 0.1 s gives 4410 samples and 0.0 s gives none, which leaves a valid wave file without
        // audio. The lower limit keeps a negative length from becoming a negative sample count.
        juce::AudioBuffer<float> b (2, juce::jmax (0, (int) (seconds * 44100.0)));
        // A new AudioBuffer's samples are not initialised, so silence has to be written
        // explicitly.
        b.clear();
        w->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
        return f;
    }
};

// Reading one case: with b sent to "track 1", the speakers give
// Filter(Mixer(Mute(Mixer(Mute(Mixer()))))). The outer Filter and Mixer belong to the device's
// graph, the next Mute(Mixer(...)) is track a and the innermost is b, which does not appear a
// second time beside a.
TEST_F (EditPlaybackContextTest, GraphsFollowWhatIsRoutedToEachDevice)
{
    struct Case
    {
        const char* name;
        juce::String body;
        // The expected graphs of the two enabled outputs, an audio and a MIDI one. A track sent to
        // a device that does not exist shows up in neither, and a device that receives nothing has
        // null.
        const char* speakers;
        const char* synth;
    };

    const Case cases[] =
    {
        { "nothing routed: no graph", audioTrackXml ("a", "Headphones"), "null", "null" },
        { "a missing device", audioTrackXml ("a", "Unplugged Card") + audioTrackXml ("b", "Speakers"),
          "Filter(Mixer(Mute(Mixer())))", "null" },
        { "one track to each device", audioTrackXml ("a", "Speakers") + audioTrackXml ("b", "Synth Port"),
          "Filter(Mixer(Mute(Mixer())))", "Filter(Mixer(Mute(Mixer())))" },
        { "a track feeding another plays inside it", audioTrackXml ("a", "Speakers") + audioTrackXml ("b", "track 1"),
          "Filter(Mixer(Mute(Mixer(Mute(Mixer())))))", "null" },
        { "a track that does not process is left out",
          audioTrackXml ("a", "Speakers", "process=\"0\"") + audioTrackXml ("b", "Speakers"), "Filter(Mixer(Mute(Mixer())))", "null" },
        { "a submix plays its tracks, they add nothing on their own",
          folderXml ("f", true, audioTrackXml ("a", "Speakers") + audioTrackXml ("b", "Speakers")),
          "Filter(Mixer(Mute(Filter(Mixer(Mute(Mixer()), Mute(Mixer()))))))", "null" },
        { "a plain folder's tracks play on their own",
          folderXml ("f", false, audioTrackXml ("a", "Speakers")), "Filter(Mixer(Mute(Mixer())))", "null" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        edit = openPlayable (c.body);
        EXPECT_EQ (graphFor (*speakers), juce::String (c.speakers));
        EXPECT_EQ (graphFor (*synth), juce::String (c.synth));

        // The context builds the same graphs for its instances (purged of what plays nothing:
        // these tracks have no clips) and none for a disabled device.
        fe::EditPlaybackContext context (edit->getViewState());
        context.createAudioNodes (0.0, false);
        EXPECT_TRUE (context.areGraphsBuilt());
        // Just the presence of a graph is compared, because the purge changes its shape: where
        // graphFor gives Filter(Mixer(Mute(Mixer()))), the context keeps Filter(Mixer()).
        EXPECT_EQ (context.getOutputInstanceFor (*speakers)->getAudioNode() == nullptr, juce::String (c.speakers) == "null");
        EXPECT_EQ (context.getOutputInstanceFor (*synth)->getAudioNode() == nullptr, juce::String (c.synth) == "null");
        // This holds in the first case too, where a track is routed to the headphones: a route
        // does not make an instance for a disabled device.
        EXPECT_EQ (context.getOutputInstanceFor (*headphones), nullptr);
        edit.reset();
    }
}

TEST_F (EditPlaybackContextTest, MasterSectionWrapsAudioAndMidiGraphs)
{
    edit = openPlayable (audioTrackXml ("a", "Speakers") + audioTrackXml ("b", "Synth Port"));
    // A fade length above zero is what puts the Fade node at the top of both graphs.
    edit->masterFadeIn = 1.0;

    int wrapped = 0;
    auto countingWrapper = [&wrapped] (fe::AudioNode* n) { ++wrapped; return n; };
    // A wrapper takes over the node it is handed and returns the one to go on with. This one
    // deletes its node and returns nothing, so the builder has to cope with a null result.
    auto wrapAway = [] (fe::AudioNode* n) { delete n; return (fe::AudioNode*) nullptr; };

    EXPECT_EQ (graphFor (*speakers, countingWrapper), "Fade(Filter(Mixer(Mute(Mixer()))))");
    EXPECT_EQ (graphFor (*synth, countingWrapper), "Fade(Filter(Mixer(Mute(Mixer()))))");
    EXPECT_EQ (wrapped, 2);     // the MIDI output's graph passes the wrapper too
    EXPECT_EQ (graphFor (*speakers, wrapAway), "null");     // no fades around nothing

    fe::EditPlaybackContext context (edit->getViewState());
    context.setNodeWrapper (countingWrapper);
    context.createAudioNodes (0.0, false);
    // The two graphFor calls made it 2; the context adds one call for the speakers and one for the
    // synth. The call with wrapAway does not count.
    EXPECT_EQ (wrapped, 4);
    // Track a has no clips, so its Mute(Mixer()) is purged, while the master section around the
    // now empty mixer stays.
    EXPECT_EQ (graphOf (context.getOutputInstanceFor (*speakers)), "Fade(Filter(Mixer()))");

    context.clearNodes();
    EXPECT_FALSE (context.areGraphsBuilt());
    EXPECT_EQ (context.getOutputInstanceFor (*speakers)->getAudioNode(), nullptr);
}

// Both kinds of Edit get a shared measurer and render the same tone, so the preview flag is the
// one difference. The ordinary Edit is the counter-check that the measurer is not fed merely
// because it is set.
TEST_F (EditPlaybackContextTest, APreviewEditsGraphFeedsTheMeterItShares)
{
    for (bool isPreview : { false, true })
    {
        SCOPED_TRACE (isPreview ? "a preview Edit" : "an ordinary Edit");
        edit = openPlayable (audioTrackXml ("a", "Speakers"));
        edit->isPreviewEdit = isPreview;

        fe::SharedLevelMeasurer::Ptr measurer = new fe::SharedLevelMeasurer();
        edit->setSharedLevelMeasurer (measurer);
        fe::LevelMeasurer::Client meter;
        measurer->addClient (meter);

        // The master section's output becomes a steady tone: 0.5 + i / 1024 in each block.
        auto tone = [] (fe::AudioNode* n) { delete n; return (fe::AudioNode*) new ConstantNode (0.5f); };
        std::unique_ptr<fe::AudioNode> graph (fe::createPlaybackAudioNode (edit->getViewState(), *speakers, false, tone));
        ASSERT_NE (graph, nullptr);

        constexpr int blockSize = 64;
        fe::PlayHead playHead;
        // The prepare info holds pointers to this array and to the play head, so both are locals
        // that last until the rendering is over.
        juce::Array<fe::AudioNode*> roots { graph.get() };
        fe::NodePrepareInfo info;
        info.sampleRate = 44100.0;
        info.blockSizeSamples = blockSize;
        info.rootNodes = &roots;
        info.playHead = &playHead;
        graph->prepareAudioNodeToPlay (info);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::Array<juce::MidiMessage> midi;

        for (int block = 0; block < 3; ++block)
        {
            fe::NodeRenderContext rc;
            rc.playHead = &playHead;
            // Blocks join without a gap: block 1 runs from 64/44100 to 128/44100 s, about 1.45 to
            // 2.90 ms.
            rc.streamTime = { block * blockSize / 44100.0, (block + 1) * blockSize / 44100.0 };
            rc.destBuffer = &buffer;
            rc.bufferNumSamples = blockSize;
            rc.midiBuffer = &midi;
            // Each block is first announced to the graph and then rendered, both with the same
            // context, as the nodes may set themselves up for the block in the first call.
            graph->prepareForNextBlock (rc);
            // The buffer is cleared neither at the start nor between blocks, so the graph has to
            // be rendered over its contents and not added to them.
            graph->renderOver (rc);
        }

        graph->releaseResources();
        // The tone rises within a block, so its peak is the last sample: 0.5 + 63/1024 = 0.5615,
        // which is about -5.0 dB.
        const auto expectedDb = juce::Decibels::gainToDecibels (0.5f + (blockSize - 1) / 1024.0f);

        for (int c = 0; c < 2; ++c)
        {
            if (isPreview)
                EXPECT_NEAR (meter.levels[c].levelDb.load(), expectedDb, 0.05f);
            else
                EXPECT_LT (meter.levels[c].levelDb.load(), -99.0f) << "nothing feeds the meter";
        }

        // The meter is a local of this pass and must leave the measurer before it goes out of
        // scope. The graph then goes before the Edit it was built from.
        measurer->removeClient (meter);
        graph.reset();
        edit.reset();
    }
}

// The clip starts with a source that does not lead to the new file. Setting the file is the sole
// change made after that, so it has to bring about the graph rebuild by itself.
TEST_F (EditPlaybackContextTest, ARepointedClipPlaysItsNewFileWithoutAnotherChange)
{
    auto found = appDataFolder.getChildFile ("found.wav");
    {
        // The inner scope destroys the writer and so completes the file before a clip is pointed
        // at it.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (found), 44100.0, 2, 16, {}, 0));
        juce::AudioBuffer<float> b (2, 44100);
        b.clear();
        w->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    }

    edit = openPlayable (audioTrackXml ("a", "Speakers", {}, "<CLIP type=\"wave\" name=\"lost\" start=\"0\" length=\"1\" "
                                                         "mediaId=\"1234/c\" source=\"1234/99\"/>"));
    auto& transport = edit->getTransport();
    transport.makeContextIfNeeded();
    // Lets the first build finish. A rebuild still pending here would pick up the new file as
    // well, and the test could then pass without the change having asked for one.
    ASSERT_TRUE (pumpUntil ([&] { return ! edit->isGraphRebuildPending(); }));

    // Looks up the context, the instance and the graph anew at each call, since a rebuild replaces
    // the graph and a kept node pointer would go stale. Where one of them is missing the list is
    // simply empty.
    auto playedFiles = [&]
    {
        struct Files  : public fe::AudioNode::Visitor
        {
            void visit (fe::AudioNode* n) override
            {
                if (auto* w = dynamic_cast<fe::WaveAudioNode*> (n))
                    files.add (w->getFile().getFile());
            }

            juce::Array<juce::File> files;
        } visitor;

        if (auto* context = transport.getCurrentPlaybackContext())
            if (auto* out = context->getOutputInstanceFor (*speakers))
                if (auto* node = out->getAudioNode())
                    node->visitNodes (visitor);

        return visitor.files;
    };

    // Shows that the file is not in the graph beforehand, so finding it later can be put down to
    // the repointed clip.
    ASSERT_FALSE (playedFiles().contains (found));

    auto* clip = audio ("a")->getClips().getFirst();
    ASSERT_NE (clip, nullptr);
    clip->setSourceFile (found, false);

    EXPECT_TRUE (pumpUntil ([&] { return playedFiles().contains (found); }));
}

// A graph's first blocks run on the real-time thread, which plays silence where a file is not
// mapped yet: the clips' files are mapped where the graph starts before it is swapped in, on a
// first build as on a rebuild somewhere else.
TEST_F (EditPlaybackContextTest, ANewGraphFindsItsClipsFramesMappedWhereItStarts)
{
    auto& cache = fe::AudioFileManager::getInstance().getCache();
    // The cache belongs to the process-wide file manager. Its smallest size gives small blocks, so
    // that two start times within a six-second file fall into blocks far enough apart.
    cache.setCacheSizeSamples (fe::AudioFileCache::minCacheSizeSamples);   // 48000-frame blocks
    auto source = appDataFolder.getChildFile ("long.wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (source), 44100.0, 2, 16, {}, 0));
        // 6 s are 264600 frames, so both start positions lie well inside the file.
        juce::AudioBuffer<float> b (2, 6 * 44100);
        b.clear();
        w->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
    }

    edit = openPlayable (audioTrackXml ("a", "Speakers", {}, "<CLIP type=\"wave\" name=\"c\" start=\"0\" length=\"6\" "
                                                         "mediaId=\"1234/c\" source=\"1234/99\"/>"));
    auto* clip = audio ("a")->getClips().getFirst();
    ASSERT_NE (clip, nullptr);
    clip->setSourceFile (source, false);

    // One context serves both passes: the first buildAndStart has no graph to replace, the second
    // replaces the one from the first pass.
    fe::EditPlaybackContext context (edit->getViewState());

    // Blocks 2 and then 4: the first graph's reader, never rendered, maps blocks 2 and 3 only.
    for (auto start : { 2.5, 4.5 })
    {
        SCOPED_TRACE (start);
        context.buildAndStart (start);
        // 2.5 s is frame 110250, in block 2 (96000 to 143999); 4.5 s is frame 198450, in block 4
        // (192000 to 239999). No messages are pumped in between, so the mapping must be done by
        // the time buildAndStart returns.
        EXPECT_TRUE (cache.isFrameMapped (fe::AudioFile (source), (juce::int64) (start * 44100.0)))
            << "the graph plays before its clip's frames are mapped";
    }

    // The graph and its file readers go before the shared cache gets its usual size back.
    context.clearNodes();
    cache.setCacheSizeSamples (fe::AudioFileCache::defaultCacheSizeSamples);
}

TEST_F (EditPlaybackContextTest, FrozenTracksAddTheDeviceFreezeFilesOnce)
{
    edit = openPlayable (audioTrackXml ("a", "Speakers") + audioTrackXml ("b", "Speakers") + audioTrackXml ("c", "Synth Port"));
    writeFreezeFile (*edit, *speakers, 0.1);
    writeFreezeFile (*edit, *synth, 0.0);    // empty: adds nothing

    // Frozen after the files exist: an Edit that loads frozen tracks without files unfreezes them.
    for (auto* id : { "a", "b", "c" })
        audio (id)->state.setProperty (fe::IDs::frozen, true, nullptr);

    // Guards the premise: had the tracks been unfrozen again, the graphs below would show plain
    // track chains.
    ASSERT_TRUE (audio ("a")->isFrozen (fe::Track::groupFreeze));

    // Two frozen tracks play to the speakers, yet there is one Wave: the freeze file belongs to
    // the device and already holds both. Neither track adds a Mute(Mixer()) of its own.
    EXPECT_EQ (graphFor (*speakers), "Filter(Mixer(PlayHead(Mute(Wave))))");
    // Track c is frozen and its device's file has no samples, so nothing is left to play and the
    // whole graph is null.
    EXPECT_EQ (graphFor (*synth), "null");
}

TEST_F (EditPlaybackContextTest, RegistersOnlyWhenTheEditCanPlay)
{
    {
        edit = openEdit ("<EDIT/>", projectNumber, fe::Edit::noPlayback);
        fe::EditPlaybackContext context (edit->getViewState());
        EXPECT_FALSE (context.isRegisteredWithDeviceManager());
        edit.reset();
    }

    edit = openPlayable ({});
    fe::EditPlaybackContext context (edit->getViewState());
    EXPECT_TRUE (context.isRegisteredWithDeviceManager());
}

TEST_F (EditPlaybackContextTest, BlocksAdvanceTheStreamTimeWithoutOutputs)
{
    // Must come before the context is made, so that it has no output instances at all and the
    // block below does nothing but its bookkeeping.
    devices->clearAllDevices();
    edit = openPlayable (audioTrackXml ("a", "Speakers"));
    fe::EditPlaybackContext context (edit->getViewState());
    context.buildAndStart (0.0);

    EXPECT_EQ (context.getNumWaveOutputs() + context.getNumMidiOutputs(), 0);
    // The context holds a player token from buildAndStart until clearNodes, even with no output to
    // play to.
    EXPECT_TRUE (context.hasPlayerToken());

    float* noOutputs[1] = { nullptr };
    // The outputs are a valid array with a channel count of 0, and 441 frames match the 0.01 s of
    // the range at 44.1 kHz.
    context.fillNextAudioBlock ({ 2.0, 2.01 }, noOutputs, 0, 441);
    // The play head takes the start of the block's range as its stream time, not the end.
    EXPECT_DOUBLE_EQ (context.getPlayHead().getCurrentStreamTime(), 2.0);

    context.clearNodes();
    EXPECT_FALSE (context.hasPlayerToken());
}

// No track has an input here, which is the first reason to fail. With an assigned input that heard
// nothing the message is a different one, as the recording tests below show.
TEST_F (EditPlaybackContextTest, RetrospectiveRecordWithoutAssignedInputsFails)
{
    edit = openPlayable ({});
    fe::EditPlaybackContext context (edit->getViewState());
    auto r = context.applyRetrospectiveRecord();
    EXPECT_TRUE (r.failed());
    EXPECT_EQ (r.getErrorMessage(), "Unable to perform retrospective record, no inputs are assigned to a track");
}

//==============================================================================
TEST (PlayHeadFollower, AlignsWithTheTargetAndNeverGivesNaNForAZeroLengthRange)
{
    struct Case
    {
        const char* name;
        double ownStart, ownEnd;
        bool ownLooped;
        // With period 2, x = fmod (4.5, 2) = 0.5 and y = -1.5. The zero-length range keeps -1.5;
        // the loop 0..4 finds y below -0.6 and moves on by one period to 0.5. With period 0, fmod
        // would give NaN, so the plain difference 5.5 - 1 = 4.5 is expected.
        double period, expected;
    };

    // Target at 5.5 s, offset 1: x = fmod (4.5, period), y = x - period.
    const Case cases[] =
    {
        { "zero-length range", 3.0, 3.0, false, 2.0, -1.5 },
        { "zero period", 0.0, 10.0, true, 0.0, 4.5 },
        { "looping 0..4, y below -0.6 wraps forward", 0.0, 4.0, true, 2.0, 0.5 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fe::PlayHead target, own;
        target.play (5.5, 100.0, false);
        own.play (c.ownStart, c.ownEnd, c.ownLooped);

        fe::PlayHeadFollower follower;
        follower.start (1.0, c.period);
        EXPECT_TRUE (follower.followBlock (own, target, juce::Time::currentTimeMillis() + 1000));

        // The position is read back through the play head's own mapping from stream time to edit
        // time, which is what followBlock adjusts.
        const auto pos = own.streamTimeToEditTime (own.getCurrentStreamTime());
        // Checked separately so that a failure names NaN as the cause and not just a difference in
        // position.
        EXPECT_FALSE (std::isnan (pos));
        EXPECT_NEAR (pos, c.expected, 1.0e-9);
    }
}

TEST (PlayHeadFollower, DropsTheLinkWhenTheTargetStops)
{
    fe::PlayHead target, own;
    target.play (5.5, 100.0, false);
    own.play (0.0, 100.0, false);

    fe::PlayHeadFollower follower;
    follower.start (0.0, 4.0);
    const auto later = juce::Time::currentTimeMillis() + 1000;
    EXPECT_TRUE (follower.followBlock (own, target, later));
    EXPECT_TRUE (follower.followBlock (own, target, later));     // moving on: kept

    target.stop();
    // The return value tells the caller whether the link still holds; a context following another
    // one ends its link at this point.
    EXPECT_FALSE (follower.followBlock (own, target, later));
}

} // namespace fervaline_test

//==============================================================================
namespace fervaline_test
{

TEST_F (EditPlaybackContextTest, WaveOutputsCopyClampAndMixDownToTheirChannels)
{
    edit = openPlayable ({});
    fe::EditPlaybackContext context (edit->getViewState());

    struct Case
    {
        const char* name;
        // Indexes of the device channels the output writes to, with -1 for a side that is not
        // used. An index past the device's last channel is skipped: for the pair 2 and 3 on three
        // channels, channel 2 still gets its signal.
        int left, right;
        float value;
        bool withNode;
        // The node's tone rises by i / 1024 over the block, so sample 0 carries exactly the given
        // value. The mono case expects 0.25 from two channels of 0.25, so the mix-down is not a
        // plain sum.
        float expected[3];     // sample 0 of the three device channels
    };

    const Case cases[] =
    {
        { "pair",                    0,  1, 0.25f, true,  { 0.25f, 0.25f, 0.0f } },
        { "clamped to 3",            0,  1, 5.0f,  true,  { 3.0f, 3.0f, 0.0f } },
        { "mono output mixes down",  2, -1, 0.25f, true,  { 0.0f, 0.0f, 0.25f } },
        { "right channel alone",    -1,  1, 0.25f, true,  { 0.0f, 0.25f, 0.0f } },
        { "pair beyond the device",  2,  3, 0.25f, true,  { 0.0f, 0.0f, 0.25f } },
        { "no graph: silence",       0,  1, 0.25f, false, { 0.0f, 0.0f, 0.0f } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fe::WaveOutputDevice device ("Out", "JACK", c.left, c.right);
        // The device is a local that the device manager does not know, so its instance is made by
        // hand for this context and prepared before the block.
        auto made = device.createInstance (&context, &context.getEdit(), nullptr, nullptr, nullptr);
        auto& instance = *made;
        instance.prepareToPlay (64, 16);

        if (c.withNode)
            instance.replaceAudioNode (std::make_unique<ConstantNode> (c.value));

        juce::AudioBuffer<float> out (3, 64);
        // Channels the output leaves alone must read 0, and a new buffer has no defined contents.
        out.clear();
        instance.fillNextAudioBlock (context.getPlayHead(), { 0.0, 64.0 / 44100.0 }, out.getArrayOfWritePointers(), 3, 64);

        for (int ch = 0; ch < 3; ++ch)
            EXPECT_FLOAT_EQ (out.getSample (ch, 0), c.expected[ch]) << "channel " << ch;
    }
}

// The wanted level is 0 without a token, 1 for high priority and 2 for realtime. Each case creates
// a token, looks at the priority of a second thread and then checks that everything is back to
// normal once the token is gone.
TEST_F (EditPlaybackContextTest, PlayerTokensRaiseTheProcessPriorityWhileTheyExist)
{
    struct Case { const char* name; bool useRealtime, suppressed; int expected; };

    const Case cases[] =
    {
        { "high by default",            false, false, 1 },
        { "realtime when asked",        true,  false, 2 },
        { "realtime can be suppressed", true,  true,  1 },
    };

    EXPECT_EQ (fe::PlayerToken::getWantedPriorityLevel(), 0);

    // Another thread of the process shows the process's priority; the calling one stays normal.
    std::atomic<pid_t> otherTid { 0 };
    std::atomic<bool> finish { false };
    // Linux keeps priority and scheduling policy per thread, so the kernel's thread id is needed
    // to query this one. The thread just sleeps until it is told to finish.
    std::thread other ([&] { otherTid = (pid_t) syscall (SYS_gettid); while (! finish) juce::Thread::sleep (5); });
    // The id stays 0 until the thread has run, and 0 would make the queries below describe the
    // calling thread instead.
    ASSERT_TRUE (pumpUntil ([&] { return otherTid.load() != 0; }, 2000));

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fe::GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::useRealtime, c.useRealtime);
        LogCapture log;

        {
            // Declared before the token, so it is destroyed after it and the suppression covers
            // the token's whole life.
            std::unique_ptr<fe::PlayerToken::ScopedRealtimeSuppression> suppression;

            if (c.suppressed)
                suppression = std::make_unique<fe::PlayerToken::ScopedRealtimeSuppression>();

            fe::PlayerToken token;
            EXPECT_EQ (fe::PlayerToken::getWantedPriorityLevel(), c.expected);

            // Where the system refuses, a line says so and the priority stays normal.
            const bool raised = c.expected == 2 ? sched_getscheduler (otherTid) == SCHED_RR
                                                : getpriority (PRIO_PROCESS, (id_t) otherTid.load()) == -10;
            // Level 2 looks for the SCHED_RR policy, level 1 for a nice value of -10. Both usually
            // need rights a test run may lack, so a logged refusal counts as well.
            EXPECT_TRUE (raised || log.contains ("refused by the system")) << log.getLines().joinIntoString ("\n");
            EXPECT_EQ (sched_getscheduler (0), SCHED_OTHER);
            EXPECT_EQ (getpriority (PRIO_PROCESS, 0), 0);
        }

        // The inner scope has destroyed the token, so the level and the other thread's priority
        // and policy must be back where they began before the next case starts.
        EXPECT_EQ (fe::PlayerToken::getWantedPriorityLevel(), 0);
        EXPECT_EQ (getpriority (PRIO_PROCESS, (id_t) otherTid.load()), 0);
        EXPECT_EQ (sched_getscheduler (otherTid), SCHED_OTHER);
    }

    // Has to come before the join, which would otherwise wait for a loop that does not end.
    finish = true;
    other.join();

    // The setting is global and would otherwise carry over into whatever creates a token next.
    fe::GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::useRealtime, false);
}

} // namespace fervaline_test

//==============================================================================
namespace fervaline_test
{

TEST_F (EditPlaybackContextTest, ADeviceListRebuildBringsInstancesAndGraphsBack)
{
    edit = openPlayable (audioTrackXml ("a", "Speakers") + audioTrackXml ("b", "Synth Port"));
    fe::EditPlaybackContext context (edit->getViewState());
    context.buildAndStart (0.0);
    ASSERT_NE (context.getOutputInstanceFor (*speakers)->getAudioNode(), nullptr);

    // A device change while graphs exist: the instances follow the devices, the graphs are
    // made again at once.
    context.releaseDeviceList();
    EXPECT_EQ (context.getNumWaveOutputs() + context.getNumMidiOutputs(), 0);
    // Releasing the list drops the instances but remembers that graphs were built, and that is why
    // rebuildDeviceList makes them again without a further call.
    EXPECT_TRUE (context.areGraphsBuilt());
    // The change is made while the context holds no instances, so the rebuild sees the new state
    // and leaves the speakers out.
    speakers->setEnabled (false);
    context.rebuildDeviceList();

    EXPECT_EQ (context.getOutputInstanceFor (*speakers), nullptr);
    ASSERT_NE (context.getOutputInstanceFor (*synth), nullptr);
    EXPECT_NE (context.getOutputInstanceFor (*synth)->getAudioNode(), nullptr);

    // The device manager's rebuild forgets the graphs: the Edit's transport builds them when it
    // plays again.
    {
        // The context loses its instances when the scope begins and gets them back when it ends;
        // the device is enabled again in between.
        fe::ContextDeviceListRebuildScope rebuild (*devices);
        EXPECT_EQ (context.getNumWaveOutputs() + context.getNumMidiOutputs(), 0);
        speakers->setEnabled (true);
    }

    ASSERT_NE (context.getOutputInstanceFor (*speakers), nullptr);
    // The instance is back without a graph. This is the difference from releaseDeviceList and
    // rebuildDeviceList called on the context itself, which restored the graph above.
    EXPECT_EQ (context.getOutputInstanceFor (*speakers)->getAudioNode(), nullptr);
    EXPECT_FALSE (context.areGraphsBuilt());
}

TEST_F (EditPlaybackContextTest, AFollowingContextDropsTheLinkWhenTheTargetStops)
{
    edit = openPlayable ({});
    auto other = openEdit ("<EDIT/>", projectNumber + 1, 0);
    // Locals are destroyed in reverse order: the follower, which was given the leader's address,
    // then the leader, then the leader's Edit.
    fe::EditPlaybackContext leader (other->getViewState()), follower (edit->getViewState());

    leader.getPlayHead().play (3.0, 100.0, false);
    follower.getPlayHead().play (0.0, 8.0, true);
    // Offset 0 and period 4: with the leader at 3.0, x is 3 and y is -1, which wraps forward to
    // 3.0 inside the follower's loop 0..8.
    follower.followContext (&leader, 0.0, 4.0);
    ASSERT_TRUE (follower.isFollowing());

    float* none[1] = { nullptr };
    follower.fillNextAudioBlock ({ 0.0, 0.01 }, none, 0, 441);
    EXPECT_TRUE (follower.isFollowing());
    EXPECT_NEAR (follower.getPlayHead().getPosition(), 3.0, 1.0e-6);    // lined up with the leader's cycle

    leader.getPlayHead().stop();
    // The leader's stop is noticed by the follower's next block, not at the moment of the stop.
    follower.fillNextAudioBlock ({ 0.01, 0.02 }, none, 0, 441);
    EXPECT_FALSE (follower.isFollowing());
}

TEST_F (EditPlaybackContextTest, InputDevicesAreCountedWaveFirst)
{
    devices->addWaveInputDevice (std::make_unique<fe::WaveInputDevice> ("w1", "Mic", fe::InputDevice::waveDevice));
    devices->addMidiInputDevice (std::make_unique<fe::PhysicalMidiInputDevice> ("Keys", 0));

    // Wave and MIDI inputs share one index range: the wave input is 0, the MIDI input 1, and an
    // index outside the range gives null.
    EXPECT_EQ (fe::countInputDevices (*devices), 2);
    EXPECT_EQ (fe::inputDeviceAt (*devices, 0)->getName(), "Mic");
    EXPECT_EQ (fe::inputDeviceAt (*devices, 1)->getName(), "Keys");
    EXPECT_EQ (fe::inputDeviceAt (*devices, 2), nullptr);
    EXPECT_EQ (fe::inputDeviceAt (*devices, -1), nullptr);
}

} // namespace fervaline_test

//==============================================================================
namespace fervaline_test
{

/** An input that records as the test says and counts what the context asks of it. */
struct PlaybackContextTestInput  : public fe::InputDeviceInstance
{
    using fe::InputDeviceInstance::InputDeviceInstance;

    bool isRecording() const override           { return recording; }
    bool isRecordingActive() const override     { return armed; }

    // An empty string means the input is ready; other text is the error the user gets to see. The
    // call is counted in both cases.
    juce::String prepareToRecord (double, double, double, int, bool) override
    {
        ++prepares;
        return failWith;
    }

    void startRecording() override              { recording = true; ++starts; }
    void abortRecording() override              { ++aborts; }
    void stop() override                        { recording = false; ++stops; }

    void applyLastRecordingToEdit (juce::Range<double> r, bool, juce::Range<double> marks, bool discard,
                                   fe::SelectionManager*) override
    {
        // Kept as received, so a test can compare the ranges and the discard flag the context
        // handed over.
        recorded = r;
        markRange = marks;
        discarded = discard;
    }

    bool applyRetrospectiveRecord (fe::SelectionManager*) override  { return heardSomething; }

    // An input is armed unless a test says otherwise; a disarmed one is not started when recording
    // begins.
    bool armed = true, recording = false, heardSomething = false, discarded = false;
    juce::String failWith;
    int prepares = 0, starts = 0, aborts = 0, stops = 0;
    juce::Range<double> recorded, markRange;
};

// Adds a wave and a MIDI input to the devices and gives a context the counting inputs in place of
// real ones. The order in SetUp matters: the devices come first, then the Edit whose track names
// Mic as its input, then the context.
class EditPlaybackContextRecordingTest  : public EditPlaybackContextTest
{
protected:
    // The MIDI input device is given this object's address, so it has to last as long as that
    // device uses it.
    fe::LoopbackMidiPortBackend midiInPorts { { "Keys" }, {} };

    void SetUp() override
    {
        EditPlaybackContextTest::SetUp();
        // Stands in for the application, so that a message box ends up in a list the test can
        // read. TearDown puts the earlier services back.
        previousServices = fe::ApplicationServices::setInstance (&services);

        mic = devices->addWaveInputDevice (std::make_unique<fe::WaveInputDevice> ("in1", "Mic", fe::InputDevice::waveDevice));
        keys = devices->addMidiInputDevice (std::make_unique<fe::PhysicalMidiInputDevice> ("Keys", 0, &midiInPorts));
        mic->setEnabled (true);
        keys->setEnabled (true);
        edit = openPlayable (audioTrackXml ("a", "Speakers", "inputDevice=\"Mic\""));
        context = std::make_unique<fe::EditPlaybackContext> (edit->getViewState());

        auto w = std::make_unique<PlaybackContextTestInput> (*mic, *context);
        auto m = std::make_unique<PlaybackContextTestInput> (*keys, *context);
        // The context takes ownership of both inputs; these plain pointers are valid until
        // TearDown resets it.
        wave = w.get();
        midi = m.get();
        context->addWaveInputInstance (std::move (w));
        context->addMidiInputInstance (std::move (m));
    }

    void TearDown() override
    {
        // The context goes first, because its input instances refer to the devices and because it
        // may still use the services that are replaced next.
        context.reset();
        fe::ApplicationServices::setInstance (previousServices);
        EditPlaybackContextTest::TearDown();
    }

    fe::HeadlessApplicationServices services;
    fe::ApplicationServices* previousServices = nullptr;
    fe::WaveInputDevice* mic = nullptr;
    fe::MidiInputDevice* keys = nullptr;
    std::unique_ptr<fe::EditPlaybackContext> context;
    PlaybackContextTestInput* wave = nullptr;
    PlaybackContextTestInput* midi = nullptr;
};

TEST_F (EditPlaybackContextRecordingTest, AnInputThatCannotPrepareAbortsEveryTake)
{
    // Also shows that the context made no input instances of its own, so the counts below cover
    // every input it can ask.
    EXPECT_EQ (context->getAllInputs(), (juce::Array<fe::InputDeviceInstance*> { wave, midi }));
    EXPECT_EQ (context->getInputFor (keys), midi);

    midi->failWith = "Disk full";
    wave->armed = true;

    EXPECT_FALSE (context->buildAndBeginRecording (0.0, 0.0));
    EXPECT_EQ (wave->prepares, 1);      // wave inputs are prepared first, the failing MIDI one after
    EXPECT_EQ (midi->prepares, 1);
    // The wave input had prepared without trouble and is aborted all the same: one failure ends
    // the take for both, and neither gets started.
    EXPECT_EQ (wave->aborts + midi->aborts, 2);
    EXPECT_EQ (wave->starts + midi->starts, 0);

    ASSERT_TRUE (deliverPendingMessages());    // the message box is posted
    const auto shown = services.getShownItems();
    // An assertion and not an expectation, since the lines below index into the list.
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].kind, "warning");
    EXPECT_EQ (shown[0].title, "Record Error");
    EXPECT_EQ (shown[0].text, "Disk full");

    // Once it can, both record; an input that is not armed is left alone.
    midi->failWith = {};
    midi->armed = false;
    // The counters run on from the failed attempt, where no input was started, so one start of the
    // wave input comes from this call.
    EXPECT_TRUE (context->beginRecording (0.0, 0.0));
    EXPECT_EQ (wave->starts, 1);
    EXPECT_EQ (midi->starts, 0);
    EXPECT_TRUE (context->hasPlayerToken());
}

TEST_F (EditPlaybackContextRecordingTest, FinishingHandsEachInputItsTakeAndTheMarkedRange)
{
    // The marks are set the wrong way round on purpose: in at 8 and out at 2 must reach the inputs
    // as the range 2 to 8.
    edit->getViewState().markIn = 8.0;
    edit->getViewState().markOut = 2.0;
    ASSERT_TRUE (context->buildAndBeginRecording (0.0, 0.0));

    context->recordingFinished ({ 1.0, 5.0 }, true);

    for (auto* in : { wave, midi })
    {
        EXPECT_EQ (in->stops, 1);
        EXPECT_EQ (in->recorded, juce::Range<double> (1.0, 5.0));
        EXPECT_EQ (in->markRange, juce::Range<double> (2.0, 8.0));
        EXPECT_TRUE (in->discarded);
    }
}

// There are two hurdles: some input must have a target track, and some input must have heard
// something. The fixture clears the first, so the message here is that of the second.
TEST_F (EditPlaybackContextRecordingTest, RetrospectiveRecordNeedsAnInputThatHeardSomething)
{
    // Mic is track a's input, so an input has a target track.
    auto r = context->applyRetrospectiveRecord();
    EXPECT_TRUE (r.failed());
    EXPECT_EQ (r.getErrorMessage(), "Unable to perform retrospective record, all input buffers are empty");

    // One input with something in its buffer is enough, even though the track is assigned to the
    // other one.
    midi->heardSomething = true;
    EXPECT_TRUE (context->applyRetrospectiveRecord().wasOk());
}

TEST_F (EditPlaybackContextTest, StoppingEndsTheNotesStillQueuedForTheirTime)
{
    // A long note at 0.15 s on the synth, rendered in one 0.2 s block: its note-on waits in the
    // dispatcher's queue for its time.
    edit = openPlayable (audioTrackXml ("a", "Synth Port", {},
                                        "<CLIP type=\"midi\" start=\"0\" length=\"4\"><MIDISEQUENCE>"
                                        "<NOTE p=\"60\" v=\"100\" b=\"0.3\" l=\"6\"/></MIDISEQUENCE></CLIP>"));

    // Decides whether the stop comes straight after the block, with the note-on still queued, or
    // once the note-on has been seen at the port. At 120 bpm the note lasts 3 s, so its own
    // note-off lies far ahead and the one seen here must come from the stop.
    struct Case { const char* name; bool stopBeforeTheNoteIsDue; };

    for (auto c : { Case { "stopped while the note-on waits", true }, Case { "stopped once it sounds", false } })
    {
        SCOPED_TRACE (c.name);
        // The ports outlive each pass and keep what was sent, so the first case's note would
        // otherwise count in the second.
        midiPorts.clearSentMessages();

        fe::EditPlaybackContext context (edit->getViewState());
        ASSERT_NE (context.getOutputInstanceFor (*synth), nullptr);
        context.getPlayHead().play (0.0, 10.0, false);
        context.buildAndStart (0.0);
        EXPECT_TRUE (context.getMidiDispatcher().isDispatching());

        // 8820 frames are the 0.2 s of the range at 44.1 kHz. The block hands over the note-on
        // early, stamped for 0.15 s, and the call returns before that time has come.
        context.fillNextAudioBlock ({ 0.0, 0.2 }, nullptr, 0, 8820);

        int noteOns = 0;
        juce::String last;

        // Starts from zero at each call because the port returns everything sent so far. The last
        // message that starts or ends notes is kept as text, so other controller messages sent at
        // the stop do not hide it.
        auto readSent = [&]
        {
            noteOns = 0;
            last = {};

            for (auto& m : midiPorts.getSentMessages ("Synth Port"))
            {
                if (m.isNoteOn())
                    ++noteOns;

                if (m.isNoteOnOrOff() || m.isAllNotesOff())
                    last = m.getDescription();
            }
        };

        if (! c.stopBeforeTheNoteIsDue)
            EXPECT_TRUE (pumpUntil ([&] { readSent(); return noteOns > 0; }));

        // This is the stop. It comes right after the block in the first case, so the dispatcher
        // has to deal with a note it has not sent yet.
        context.clearNodes();

        // The note-on went out either way, and nothing left it sounding.
        EXPECT_TRUE (pumpUntil ([&] { readSent(); return noteOns > 0 && ! last.startsWith ("Note on"); }));
        pumpFor (50);       // fixed: no further note may go out
        readSent();

        // Exactly one: the queued note-on is neither dropped by the stop nor sent again after it.
        EXPECT_EQ (noteOns, 1);
        EXPECT_FALSE (last.startsWith ("Note on")) << last;
    }
}

// The rack list is changed after the graph was built and no rebuild is asked for, so the context
// has to keep its copy of the list up to date by other means than building graphs.
TEST_F (EditPlaybackContextTest, EachBlockMarksTheRacksOfTheContextsOwnCopyOfTheList)
{
    devices->clearAllDevices();
    edit = openPlayable ({});
    fe::EditPlaybackContext context (edit->getViewState());
    context.buildAndStart (0.0);
    float* noOutputs[1] = { nullptr };

    // A rack that joins after the graph was built is marked; one that left is not.
    auto rack = edit->getRackList().addNewRack();
    context.fillNextAudioBlock ({ 0.0, 0.01 }, noOutputs, 0, 441);
    EXPECT_TRUE (rack->renderPending);

    // The local reference keeps the rack alive after it has left the list, so its flag can still
    // be read.
    edit->getRackList().removeRackType (rack.get());
    // The first block left the flag set. Clearing it by hand makes sure that a set flag after the
    // next block could come from that block alone.
    rack->renderPending = false;
    context.fillNextAudioBlock ({ 0.01, 0.02 }, noOutputs, 0, 441);
    EXPECT_FALSE (rack->renderPending);

    context.clearNodes();
}

} // namespace fervaline_test
