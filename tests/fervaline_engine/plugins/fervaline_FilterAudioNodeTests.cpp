/*
 * Runs the nodes that wrap a filter in the audio graph and checks what reaches the filter and what
 * comes out. A test source feeds a node, the node calls a test filter, and the filter records its
 * blocks, MIDI counts, resets and parameter values for the test to read. Plain nodes hand over the
 * whole block, while fine-grain nodes cut it into slices so that automation moves in smaller
 * steps. Nodes are prepared before they render, and the raw pointers kept to sources are used only
 * while their node is alive.
 */
#include "fervaline_FilterChainTestSupport.h"
#include "fervaline_engine/plugins/fervaline_LevelMeterFilter.h"

using namespace fervaline_engine;

namespace fervaline_test
{

class FilterAudioNodeTest  : public FilterChainTest
{
protected:
    // The base fixture is set up first; the empty Edit is there because filters are created
    // against one.
    void SetUp() override
    {
        FilterChainTest::SetUp();
        edit = openEdit ("<EDIT/>");
    }

    /** Renders blocks from stream time 0 and returns the rendered audio of channel 0. */
    static std::vector<float> renderBlocks (AudioNode& node, PlayHead& ph, double rate, int block, int numBlocks)
    {
        std::vector<float> out;
        // One buffer serves all blocks and is not cleared between them, so anything renderOver
        // fails to overwrite shows up in the next block's output.
        juce::AudioBuffer<float> buffer (2, block);

        for (int b = 0; b < numBlocks; ++b)
        {
            NodeRenderContext rc;
            rc.playHead = &ph;
            rc.destBuffer = &buffer;
            rc.bufferNumSamples = block;
            rc.streamTime = { b * block / rate, (b + 1) * block / rate };
            // The first block counts as a jump and the rest follow on, as in normal playback from
            // a new position.
            rc.continuity = b == 0 ? NodeRenderContext::positionJumped : NodeRenderContext::blockContinuous;
            node.renderOver (rc);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        }

        return out;
    }

    // Finds the first sample above half scale, so small residues do not count as the impulse.
    // Returns -1 if there is none.
    static int firstNonZero (const std::vector<float>& v)
    {
        for (size_t i = 0; i < v.size(); ++i)
            if (std::abs (v[i]) > 0.5f)
                return (int) i;

        return -1;
    }

    /** Gives the plug-in a curve, so its automation is active. */
    static void automate (AudioFilter& f)
    {
        // Uses the filter's first parameter if it has one, and creates one only for a filter
        // without parameters.
        auto* p = f.getNumAutomatableParameters() > 0 ? f.getAutomatableParameter (0)
                                                     : f.createParameter ("gain", "Gain", { 0.0f, 1.0f });
        // One point is a constant, which needs no table: two make the automation active.
        p->getCurve().addPoint (0.0, 0.5f, 0.0f);
        p->getCurve().addPoint (1.0, 1.0f, 0.0f);
        f.updateInterpolatedPoints();
    }
};

TEST_F (FilterAudioNodeTest, LatencyIsCompensatedSoTheImpulseStaysInLineWithADryPath)
{
    constexpr double rate = 48000.0;

    // At 48 kHz the latencies are 0, 10 and 100 ms. The source is prepared that much later in
    // time, so an impulse at 1 s enters the filter early by the latency and leaves it at sample
    // 48000. A hundred blocks give 51200 samples, enough to contain it.
    for (int n : { 0, 480, 4800 })
    {
        SCOPED_TRACE (n);
        auto filter = ChainTestFilter::create (*edit);
        filter->latencySamples = n;

        auto* source = new ChainTestSource();
        source->impulseTime = 1.0;
        FilterAudioNode node (source, filter, false);
        node.prepareAudioNodeToPlay (prepareInfo (rate, 512, &playHead));

        EXPECT_DOUBLE_EQ (node.getInputDelaySeconds(), n / rate);
        EXPECT_DOUBLE_EQ (source->startTimes.back(), n / rate);   // prepared later by the latency

        EXPECT_EQ (firstNonZero (renderBlocks (node, playHead, rate, 512, 100)), 48000);
        node.releaseResources();
    }

    // The reference path: the same source with no node around it puts its impulse on the same
    // sample.
    ChainTestSource dry;
    dry.impulseTime = 1.0;
    EXPECT_EQ (firstNonZero (renderBlocks (dry, playHead, rate, 512, 100)), 48000);
}

TEST_F (FilterAudioNodeTest, BypassPassesTheInputAndJumpsResetEvenWhenBypassed)
{
    struct Case { bool enabled, frozen, rendering, runs; };
    // The filter runs if it is enabled and not frozen, or if it is enabled and the block is an
    // offline render. Rendering lifts a freeze but does not turn a disabled filter on.
    const Case cases[] = { { true,  false, false, true },
                           { false, false, false, false },
                           { true,  true,  false, false },
                           { true,  true,  true,  true },
                           { false, true,  true,  false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (int (c.enabled)) + juce::String (int (c.frozen)) + juce::String (int (c.rendering)));
        auto filter = ChainTestFilter::create (*edit);
        filter->gain = 2.0f;
        filter->setEnabled (c.enabled);
        filter->state.setProperty (IDs::frozen, c.frozen, nullptr);

        auto* source = new ChainTestSource();
        source->level = 0.25f;
        FilterAudioNode node (source, filter, false);
        node.prepareAudioNodeToPlay (prepareInfo (48000.0, 64, &playHead));
        // Set after preparing, so that the zero expected of a bypassed filter must come from the
        // block itself. The reset count is taken at this point for the same reason.
        filter->averageProcessMs = 5.0;
        auto resetsBefore = filter->resets;

        juce::AudioBuffer<float> out (2, 64);
        NodeRenderContext rc;
        rc.playHead = &playHead;
        rc.destBuffer = &out;
        rc.bufferNumSamples = 64;
        rc.streamTime = { 0.0, 64 / 48000.0 };
        rc.continuity = NodeRenderContext::positionJumped;
        rc.isRendering = c.rendering;
        node.renderOver (rc);

        // The source gives 0.25 and the gain is 2, so 0.5 means the filter ran and 0.25 that the
        // input was passed on.
        EXPECT_FLOAT_EQ (out.getSample (1, 10), c.runs ? 0.5f : 0.25f);
        EXPECT_EQ (filter->blocks.size(), c.runs ? 1u : 0u);
        // The jump resets the filter once whether or not it runs, so a bypassed filter keeps no
        // old sound for when it is switched back on.
        EXPECT_EQ (filter->resets, resetsBefore + 1);

        if (! c.runs)
            EXPECT_EQ (filter->averageProcessMs.load(), 0.0);

        // Adding: a bypassed node adds the input as it is.
        out.clear();
        rc.continuity = NodeRenderContext::blockContinuous;
        node.renderAdding (rc);
        EXPECT_FLOAT_EQ (out.getSample (0, 3), c.runs ? 0.5f : 0.25f);
    }
}

TEST_F (FilterAudioNodeTest, SwitchesFlippedWhileTheAudioThreadRendersTakeEffectWithoutARace)
{
    constexpr int block = 64;
    auto filter = ChainTestFilter::create (*edit);
    filter->gain = 0.5f;
    // The number of blocks is open-ended here, so the filter and the source keep no records of
    // them.
    filter->logging = false;
    auto meter = edit->getPluginCache().getOrCreateFilterFor (LevelMeterFilter::createState());
    ASSERT_NE (meter, nullptr);

    auto* source = new ChainTestSource();
    source->level = 1.0f;
    source->noteTime = 0.0;
    source->logging = false;
    // The source feeds the filter and the filter feeds the meter, so the audio thread also reads
    // the meter's showMidi switch while it is being flipped.
    FilterAudioNode node (new FilterAudioNode (source, filter, false), meter, false);
    node.prepareAudioNodeToPlay (prepareInfo (48000.0, block, &playHead));

    juce::AudioBuffer<float> buffer (2, block);
    juce::Array<juce::MidiMessage> midi;
    midi.ensureStorageAllocated (16);

    // Works on the shared buffer and MIDI list, so one thread at a time may call it: the audio
    // thread until it is joined, and this one after that.
    auto renderBlock = [&] (double start) -> float
    {
        NodeRenderContext rc;
        rc.playHead = &playHead;
        rc.destBuffer = &buffer;
        rc.bufferNumSamples = block;
        rc.midiBuffer = &midi;
        rc.streamTime = { start, start + block / 48000.0 };
        node.renderOver (rc);
        return buffer.getSample (0, 0);
    };

    // The audio thread renders on while the message thread flips the switches, as a user does.
    std::atomic<bool> done { false };
    std::atomic<int> rendered { 0 };

    std::thread audioThread ([&]
    {
        for (int b = 0; ! done; ++b)
        {
            renderBlock (b * block / 48000.0);
            ++rendered;
        }
    });

    // Waits for some blocks to be rendered, so that the flips below really overlap with rendering.
    ASSERT_TRUE (pumpUntil ([&] { return rendered > 10; }));

    for (int i = 0; i < 300; ++i)
    {
        // The periods of 2 and 3 go through all four pairs of enabled and frozen every six turns.
        // Nothing is asserted here; a race would show in a race detector, and the settled states
        // are checked after the join.
        filter->setEnabled (i % 2 == 0);
        filter->state.setProperty (IDs::frozen, i % 3 == 0, nullptr);
        meter->state.setProperty (IDs::showMidi, i % 2 == 1, nullptr);
    }

    done = true;
    // Must come before the cases below, which render through the same node and buffer.
    audioThread.join();

    struct Case { bool enabled, frozen; float expected; };
    const Case cases[] = { { true, false, 0.5f }, { false, false, 1.0f }, { true, true, 1.0f }, { true, false, 0.5f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.enabled) + " " + juce::String ((int) c.frozen));
        filter->setEnabled (c.enabled);
        filter->state.setProperty (IDs::frozen, c.frozen, nullptr);
        EXPECT_FLOAT_EQ (renderBlock (0.0), c.expected);
    }

    node.releaseResources();
}

TEST_F (FilterAudioNodeTest, ClampOutputHoldsThreeAndAMissingInputGivesSilence)
{
    auto filter = ChainTestFilter::create (*edit);
    filter->gain = 100.0f;

    auto* source = new ChainTestSource();
    source->level = -0.5f;
    FilterAudioNode node (source, filter, false);
    node.prepareAudioNodeToPlay (prepareInfo (48000.0, 32, &playHead));

    // Unclamped, -0.5 x 100 gives -50. It shows that the filter really goes past the limit, so the
    // -3 below is the clamp's work.
    EXPECT_FLOAT_EQ (renderBlocks (node, playHead, 48000.0, 32, 1)[5], -50.0f);   // the control
    filter->clampOutput = true;
    EXPECT_FLOAT_EQ (renderBlocks (node, playHead, 48000.0, 32, 1)[5], -3.0f);

    FilterAudioNode noInput (nullptr, ChainTestFilter::create (*edit), false);
    noInput.prepareAudioNodeToPlay (prepareInfo (48000.0, 32, &playHead));
    juce::AudioBuffer<float> out (2, 32);
    out.clear();
    // Old content in the buffer: with no input the node has to write silence over it and not just
    // leave the block alone.
    juce::FloatVectorOperations::fill (out.getWritePointer (0), 1.0f, 32);
    NodeRenderContext rc;
    rc.destBuffer = &out;
    rc.bufferNumSamples = 32;
    rc.streamTime = { 0.0, 32 / 48000.0 };
    noInput.renderOver (rc);
    EXPECT_EQ (out.getMagnitude (0, 32), 0.0f);
}

TEST_F (FilterAudioNodeTest, FineGrainNodesRunSlicesOfTheRatesSize)
{
    struct Case { double rate; int block; std::vector<int> sizes; };
    // A slice is 128 samples for each whole multiple of 44.1 kHz. 96 kHz is 2.18 times that rate,
    // giving 2 x 128 = 256, and 192 kHz is 4.35 times, giving 512. The last slice takes what is
    // left: 300 = 128 + 128 + 44.
    const Case cases[] = { { 96000.0, 512, { 256, 256 } },
                           { 44100.0, 300, { 128, 128, 44 } },
                           { 48000.0, 100, { 100 } },
                           { 192000.0, 1024, { 512, 512 } } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        auto filter = ChainTestFilter::create (*edit);
        FineGrainFilterAudioNode node (new ChainTestSource(), filter, false);
        node.prepareAudioNodeToPlay (prepareInfo (c.rate, c.block, &playHead));
        renderBlocks (node, playHead, c.rate, c.block, 1);

        ASSERT_EQ (filter->blocks.size(), c.sizes.size());
        int start = 0;

        for (size_t i = 0; i < c.sizes.size(); ++i)
        {
            EXPECT_EQ (filter->blocks[i].numSamples, c.sizes[i]);
            // The slices follow each other without gaps in the buffer and in stream time: the
            // second one at 96 kHz starts at sample 256 and at 256 / 96000 s.
            EXPECT_EQ (filter->blocks[i].start, start);
            EXPECT_NEAR (filter->blocks[i].streamStart, start / c.rate, 1e-9);
            start += c.sizes[i];
        }
    }

    struct RateCase { double rate; int slice; };
    // Zero, negative and NaN rates fall back to one unit of 128, and a huge rate stops at 64
    // units, or 8192 samples.
    const RateCase rates[] = { { 44100.0, 128 }, { 88200.0, 256 }, { 132300.0, 384 }, { 176400.0, 512 },
                               { 0.0, 128 }, { std::nan (""), 128 }, { -48000.0, 128 }, { 1.0e300, 128 * 64 } };

    for (auto& r : rates)
        EXPECT_EQ (FineGrainFilterAudioNode::getSliceSizeFor (r.rate), r.slice) << r.rate;
}

TEST_F (FilterAudioNodeTest, MidiIsSplitIntoSlicesAndMergedBackAtBlockTimes)
{
    constexpr double rate = 44100.0;
    auto filter = ChainTestFilter::create (*edit);
    auto* source = new ChainTestSource();
    // A message exactly on a boundary belongs to the slice that starts there, at time 0 of that
    // slice, and not to the end of the one before.
    source->noteTime = 128 / rate;   // the start of the second slice
    FineGrainFilterAudioNode node (source, filter, false);
    node.prepareAudioNodeToPlay (prepareInfo (rate, 300, &playHead));

    juce::AudioBuffer<float> out (2, 300);
    juce::Array<juce::MidiMessage> midi;
    NodeRenderContext rc;
    rc.playHead = &playHead;
    rc.destBuffer = &out;
    rc.bufferNumSamples = 300;
    rc.midiBuffer = &midi;
    rc.streamTime = { 0.0, 300 / rate };
    node.renderOver (rc);

    ASSERT_EQ (filter->blocks.size(), 3u);
    EXPECT_EQ (filter->blocks[0].numMidi, 0);
    EXPECT_EQ (filter->blocks[1].numMidi, 1);
    EXPECT_NEAR (filter->blocks[1].firstMidiTime, 0.0, 1e-9);
    EXPECT_EQ (filter->blocks[2].numMidi, 0);

    ASSERT_EQ (midi.size(), 1);
    EXPECT_TRUE (midi[0].isNoteOn());
    // The filter saw slice time, but the caller gets the message back at its time within the
    // block.
    EXPECT_NEAR (midi[0].getTimeStamp(), 128 / rate, 1e-9);

    // A message at the very end of the block is not lost.
    source->noteTime = 300 / rate;
    filter->blocks.clear();
    node.renderOver (rc);
    // Still one message: the second render replaces the list's content and does not add to it.
    ASSERT_EQ (midi.size(), 1);
    // At sample 300 the message lies on the end of the last slice, which has no successor, so this
    // slice takes it.
    EXPECT_EQ (filter->blocks[2].numMidi, 1);
}

TEST_F (FilterAudioNodeTest, APartOfABlockSlicesItsMidiFromThePartsOwnStart)
{
    // The second part of a block split at a loop end: its MIDI is stamped from the block's start.
    constexpr double rate = 44100.0;
    constexpr double offset = 200 / rate;
    auto filter = ChainTestFilter::create (*edit);
    auto* source = new ChainTestSource();
    // In the block's own times this is sample 328. The offset of 200 has to come off before
    // slicing to reach 128, the start of the second slice; left in, the message would lie beyond
    // all 300 samples of the part.
    source->noteTime = offset + 128 / rate;   // the start of the part's second slice
    FineGrainFilterAudioNode node (source, filter, false);
    node.prepareAudioNodeToPlay (prepareInfo (rate, 300, &playHead));

    juce::AudioBuffer<float> out (2, 300);
    juce::Array<juce::MidiMessage> midi;
    NodeRenderContext rc;
    rc.playHead = &playHead;
    rc.destBuffer = &out;
    rc.bufferNumSamples = 300;
    rc.midiBuffer = &midi;
    rc.midiBufferOffset = offset;
    rc.streamTime = { 0.0, 300 / rate };
    node.renderOver (rc);

    ASSERT_EQ (filter->blocks.size(), 3u);
    EXPECT_EQ (filter->blocks[0].numMidi, 0);
    EXPECT_EQ (filter->blocks[1].numMidi, 1);
    EXPECT_NEAR (filter->blocks[1].firstMidiTime, 0.0, 1e-9);
    EXPECT_EQ (filter->blocks[2].numMidi, 0);

    ASSERT_EQ (midi.size(), 1);
    EXPECT_NEAR (midi[0].getTimeStamp(), offset + 128 / rate, 1e-9) << "back in the block's own times";
}

TEST_F (FilterAudioNodeTest, AutomatedPluginsGetFineGrainNodesUnlessTheChainNeedsWholeBlocks)
{
    edit = openEdit ("<EDIT><MASTERFILTERS><FILTER type=\"chaintest\"/><FILTER type=\"chaintest\"/>"
                     "</MASTERFILTERS></EDIT>");
    auto filters = edit->getMasterPluginList().getFilters();
    auto* first = filters[0];

    auto isFineGrain = [] (AudioNode* n) { return dynamic_cast<FineGrainFilterAudioNode*> (n) != nullptr; };

    // The node type is chosen when the node is created, so automation added later takes effect
    // with the next node made.
    std::unique_ptr<AudioNode> plain (first->createAudioNode (new ChainTestSource(), false));
    EXPECT_FALSE (isFineGrain (plain.get()));   // no automation yet

    automate (*first);
    std::unique_ptr<AudioNode> fine (first->createAudioNode (new ChainTestSource(), false));
    EXPECT_TRUE (isFineGrain (fine.get()));

    // The second filter is the one that asks for whole blocks, yet the automated first filter
    // loses its slices too: the choice is made for the whole chain.
    dynamic_cast<ChainTestFilter*> (filters[1])->fixedBlocks = true;
    std::unique_ptr<AudioNode> chain (edit->getMasterPluginList().createAudioNode (new ChainTestSource(), false));

    // Walks the finished chain and remembers whether it met any fine-grain node.
    struct Finder  : public AudioNode::Visitor
    {
        void visit (AudioNode* n) override  { anyFineGrain = anyFineGrain || dynamic_cast<FineGrainFilterAudioNode*> (n) != nullptr; }
        bool anyFineGrain = false;
    } finder;

    chain->visitNodes (finder);
    EXPECT_FALSE (finder.anyFineGrain);
}

TEST_F (FilterAudioNodeTest, ChainsWidenIntoTheirRoomKeepingContent)
{
    auto filter = ChainTestFilter::create (*edit);
    // Makes the filter ask for four channels although the caller's buffer has two.
    filter->widenTo = 4;

    auto* source = new ChainTestSource();
    source->level = 0.75f;
    FilterAudioNode node (source, filter, false);
    node.prepareAudioNodeToPlay (prepareInfo (48000.0, 64, &playHead));

    juce::AudioBuffer<float> out (2, 80);
    NodeRenderContext rc;
    rc.playHead = &playHead;
    rc.destBuffer = &out;
    // The block starts inside the buffer and fills it to the end, 16 + 64 = 80, so samples 16 and
    // 79 checked below are its first and last.
    rc.bufferStartSample = 16;
    rc.bufferNumSamples = 64;
    rc.streamTime = { 0.0, 64 / 48000.0 };
    node.renderOver (rc);

    EXPECT_TRUE (filter->widened);
    EXPECT_EQ (out.getNumChannels(), 2);   // the caller's buffer is untouched in shape
    EXPECT_FLOAT_EQ (out.getSample (1, 16), 0.75f);
    EXPECT_FLOAT_EQ (out.getSample (0, 79), 0.75f);

    // Without room a buffer can only shrink (the control).
    juce::AudioBuffer<float> plain (2, 8);
    // With no room to take channels from, widening is refused and reported as false.
    EXPECT_FALSE (ChannelRoom::setNumChannels (plain, nullptr, 4));
    EXPECT_TRUE (ChannelRoom::setNumChannels (plain, nullptr, 1));
    EXPECT_EQ (plain.getNumChannels(), 1);
}

TEST_F (FilterAudioNodeTest, AutomationFollowsTheBlockAndTheCpuAverageMoves)
{
    constexpr double rate = 44100.0;
    auto filter = ChainTestFilter::create (*edit);
    auto* p = filter->createParameter ("gain", "Gain", { 0.0f, 1.0f });
    // The curve rises from 0 to 1 in one second, so a parameter's value equals the time in seconds
    // it was read at.
    p->getCurve().addPoint (0.0, 0.0f, 0.0f);
    p->getCurve().addPoint (1.0, 1.0f, 0.0f);
    filter->updateInterpolatedPoints();

    FineGrainFilterAudioNode node (new ChainTestSource(), filter, false);
    node.prepareAudioNodeToPlay (prepareInfo (rate, 512, &playHead));

    auto renderAt = [&] (double start)
    {
        // Clears the filter's record so that the checks see the slices of this block only.
        filter->blocks.clear();
        juce::AudioBuffer<float> out (2, 512);
        NodeRenderContext rc;
        rc.playHead = &playHead;
        rc.destBuffer = &out;
        rc.bufferNumSamples = 512;
        rc.streamTime = { start, start + 512 / rate };
        node.renderOver (rc);
    };

    // Playing: each slice brings the parameters to the end of its own range.
    playHead.play (0.0, 100.0, false);
    renderAt (0.5);
    ASSERT_EQ (filter->blocks.size(), 4u);

    // The playing path steps through the curve's table, sampled every 10 ms: each slice takes the
    // entry at its own end, so the last slice of this block (past 0.51 s) moves on alone.
    for (size_t i = 0; i < 4; ++i)
    {
        auto sliceEnd = 0.5 + (double) (i + 1) * 128 / rate;
        // The slices end at 0.5029, 0.5058, 0.5087 and 0.5116 s. Rounded down to 10 ms, the first
        // three read 0.50 and the last 0.51.
        EXPECT_NEAR (filter->blocks[i].firstParameterValue, std::floor (sliceEnd * 100.0) / 100.0, 1.0e-4) << i;
    }

    EXPECT_GT (filter->blocks[3].firstParameterValue, filter->blocks[0].firstParameterValue);

    // Stopped: the parameters sit at the play head's position, whatever the block's time.
    playHead.stop();
    playHead.setPosition (0.25);
    // The block's time of 0.75 s differs from the head's 0.25 s, so the value shows which of the
    // two was used.
    renderAt (0.75);
    EXPECT_NEAR (filter->blocks.back().firstParameterValue, 0.25, 1.0e-3);

    // A trivial block can take less than the clock's step: a few blocks show the average move.
    filter->averageProcessMs = 0.0;
    filter->gain = 1.0f;

    // Stops at the first block that moves the average, and gives up after 200.
    for (int i = 0; i < 200 && filter->averageProcessMs.load() == 0.0; ++i)
        renderAt (0.1);

    EXPECT_GT (filter->averageProcessMs.load(), 0.0);
}

TEST_F (FilterAudioNodeTest, BadRatesAndEmptyBlocksDoNotBreakTheNodes)
{
    for (double rate : { 0.0, std::nan ("") })
    {
        auto filter = ChainTestFilter::create (*edit);
        automate (*filter);
        FineGrainFilterAudioNode node (new ChainTestSource(), filter, true);
        node.prepareAudioNodeToPlay (prepareInfo (rate, 64, &playHead));
        // Without a usable rate the slice falls back to 128 samples.
        EXPECT_EQ (node.getSliceSize(), 128);

        juce::AudioBuffer<float> out (2, 64);
        juce::Array<juce::MidiMessage> midi;
        midi.add (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));
        NodeRenderContext rc;
        rc.playHead = &playHead;
        rc.destBuffer = &out;
        rc.midiBuffer = &midi;
        rc.bufferNumSamples = 0;
        node.renderOver (rc);
        // An empty block still calls the filter once, so the waiting MIDI has a call to go with.
        EXPECT_EQ (filter->blocks.size(), 1u);

        rc.bufferNumSamples = 64;
        // The stream range is empty although there are 64 samples, so dividing by its length could
        // give a NaN; the output must stay finite.
        rc.streamTime = { 0.0, 0.0 };
        node.renderOver (rc);
        EXPECT_TRUE (std::isfinite (out.getSample (0, 0)));
    }
}

} // namespace fervaline_test
