/*
 * Checks how aux sends and returns carry audio across a bus. A send adds its input, scaled by its
 * level, to the return with the same bus number, which plays it one block later. The send also
 * passes its own input on one block late and reports that as latency, so the direct and the
 * returned signal stay in step. The tests play blocks by hand through buffers that are overwritten
 * in place, after initialise has linked the plug-ins through a shared list of root nodes. Levels
 * are kept as fader positions, so gains are converted on the way in and out.
 */
#include "fervaline_MixEffectTestSupport.h"
#include "fervaline_engine/plugins/fervaline_AuxReturnFilter.h"
#include "fervaline_engine/plugins/fervaline_AuxSendFilter.h"
#include "fervaline_engine/plugins/fervaline_FilterAudioNode.h"
#include "fervaline_engine/model/edit/fervaline_Edit.h"
#include "fervaline_engine/utilities/fervaline_LevelHelpers.h"

using fervaline_engine::AuxReturnFilter;
using fervaline_engine::AuxSendFilter;
namespace fxids = fervaline_engine::IDs;
namespace fe = fervaline_engine;

/** Sends and returns played block by block as a graph plays them: every return's
    prepareForNextBlock first, then the sends, then the returns. The returns stand in a graph of
    their own, which the sends visit when they are initialised. */
class AuxSendReturnTest  : public fervaline_test::MixEffectTest
{
protected:
    // One block at this rate is 64 / 48000 s, about 1.33 ms, which is the latency a send is
    // expected to report.
    static constexpr int blockSize = 64;
    static constexpr double rate = 48000.0;

    // The state holds a fader position and not decibels: 0 dB is stored as about 0.740818.
    juce::ReferenceCountedObjectPtr<AuxSendFilter> makeSend (int bus, float gainDb = 0.0f)
    {
        return makeEffect<AuxSendFilter> ("auxsend", { { fxids::busNum, bus },
                                                       { fxids::auxSendSliderPos, fe::decibelsToFaderPosition (gainDb) } });
    }

    juce::ReferenceCountedObjectPtr<AuxReturnFilter> makeReturn (int bus)
    {
        return makeEffect<AuxReturnFilter> ("auxreturn", { { fxids::busNum, bus } });
    }

    /** Puts the returns in the graph and initialises every plug-in with it. */
    void initialise (const juce::Array<fe::AudioFilter*>& sends, const juce::Array<AuxReturnFilter*>& returns)
    {
        for (auto* r : returns)
            roots.add (new fe::FilterAudioNode (nullptr, r, false));

        // The info only points at rootPointers, so the list has to be filled before the first
        // baseClassInitialise below.
        fe::NodePrepareInfo info;
        info.sampleRate = rate;
        info.blockSizeSamples = blockSize;
        info.rootNodes = &rootPointers;

        for (auto* n : roots)
            rootPointers.add (n);

        // The returns come first, so that they are ready by the time a send looks for them in the
        // graph.
        for (auto* r : returns)
            r->baseClassInitialise (info);

        for (auto* s : sends)
            s->baseClassInitialise (info);
    }

    // The plain pointers go before the nodes they refer to, and the nodes before the base fixture
    // is torn down.
    void TearDown() override
    {
        // The nodes de-initialise the returns they initialised.
        rootPointers.clear();
        roots.clear();
        MixEffectTest::TearDown();
    }

    // The context refers to the caller's buffer and does not copy it, so the plug-in's output
    // replaces what was in it.
    static fe::NodeRenderContext contextFor (juce::AudioBuffer<float>& b, int start = 0, int num = blockSize)
    {
        fe::NodeRenderContext rc;
        rc.destBuffer = &b;
        rc.bufferStartSample = start;
        rc.bufferNumSamples = num;
        return rc;
    }

    /** A block of a constant value per channel. */
    static juce::AudioBuffer<float> constant (std::initializer_list<float> values, int num = blockSize)
    {
        juce::AudioBuffer<float> b ((int) values.size(), num);
        int c = 0;

        for (auto v : values)
            juce::FloatVectorOperations::fill (b.getWritePointer (c++), v, num);

        return b;
    }

    /** A block of ramps that differ per block and channel, so that a block played late or twice shows. */
    static juce::AudioBuffer<float> ramp (int block, int channels = 2)
    {
        // Sample 5 of channel 1 in block 2 is (2000 + 100 + 5) * 0.0001 = 0.2105. Samples stay
        // below 100 and the two channels below 1000, so no two positions share a value.
        juce::AudioBuffer<float> b (channels, blockSize);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < blockSize; ++i)
                b.setSample (c, i, (float) (block * 1000 + c * 100 + i) * 1.0e-4f);

        return b;
    }

    // Owns the nodes; rootPointers lists the same ones without owning them, in the form the
    // prepare info takes.
    juce::OwnedArray<fe::AudioNode> roots;
    juce::Array<fe::AudioNode*> rootPointers;
};

//==============================================================================
TEST_F (AuxSendReturnTest, TwoSendsOnABusSumInItsReturnOneBlockLaterAndPassTheirInputOneBlockLate)
{
    auto a = makeSend (3, 0.0f), b = makeSend (3, -6.0f);
    auto ret = makeReturn (3), otherBus = makeReturn (4);
    ASSERT_TRUE (a != nullptr && ret != nullptr) << "\"auxsend\" and \"auxreturn\" must be registered";
    initialise ({ a.get(), b.get() }, { ret.get(), otherBus.get() });

    EXPECT_DOUBLE_EQ (a->getLatencySeconds(), blockSize / rate);
    const float gainB = fe::decibelsToGain (-6.0f);

    for (int block = 0; block < 4; ++block)
    {
        SCOPED_TRACE ("block " + juce::String (block));
        // The second send plays ten blocks ahead in the ramp, so the two inputs can be told apart
        // in the sum.
        auto inA = ramp (block), inB = ramp (block + 10);
        auto outA = inA, outB = inB;
        auto returned = constant ({ 0.5f, 0.5f }), other = constant ({ 0.0f, 0.0f });   // the return's own input stays

        // Both returns have to be switched to the new block before a send adds to them, or what
        // was added in the last block would not be kept apart from what comes in now.
        for (auto* r : { ret.get(), otherBus.get() })
            r->prepareForNextBlock (contextFor (returned));

        a->applyToBuffer (contextFor (outA));
        b->applyToBuffer (contextFor (outB));
        ret->applyToBuffer (contextFor (returned));
        otherBus->applyToBuffer (contextFor (other));

        for (int c = 0; c < 2; ++c)
        {
            for (int i : { 0, 17, blockSize - 1 })
            {
                const float prevA = block == 0 ? 0.0f : ramp (block - 1).getSample (c, i);
                const float prevB = block == 0 ? 0.0f : ramp (block + 9).getSample (c, i);

                EXPECT_FLOAT_EQ (outA.getSample (c, i), prevA);
                EXPECT_FLOAT_EQ (outB.getSample (c, i), prevB);
                // In block 1, sample 17 of channel 0 is 0.5 + 0.0017 + 1.0017 * 0.501, about
                // 1.0037: the return's own input, then both sends from the block before, the
                // second at -6 dB.
                EXPECT_NEAR (returned.getSample (c, i), 0.5f + prevA + prevB * gainB, 1.0e-6f);
                EXPECT_EQ (other.getSample (c, i), 0.0f);
            }
        }
    }
}

TEST_F (AuxSendReturnTest, ASendWithoutAReturnDelaysByOneBlockAndAReturnOutsideItsGraphIsIgnored)
{
    auto send = makeSend (0);
    auto loose = makeReturn (0);   // never initialised: what reaches it is dropped
    initialise ({ send.get() }, {});

    // The delay is reported even with no return on the bus, so a send's timing does not depend on
    // whether one is found.
    EXPECT_DOUBLE_EQ (send->getLatencySeconds(), blockSize / rate);

    auto first = ramp (0), second = ramp (1);
    send->applyToBuffer (contextFor (first));
    send->applyToBuffer (contextFor (second));
    EXPECT_EQ (first.getMagnitude (0, blockSize), 0.0f);
    EXPECT_FLOAT_EQ (second.getSample (1, 5), ramp (0).getSample (1, 5));

    auto source = ramp (2), played = constant ({ 0.25f, 0.25f });
    // Had this been accepted, sample 3 would play as 0.25 + 0.2003 instead of the return's own
    // 0.25.
    loose->addToReturnBuffer (source, 0, blockSize, 1.0f);
    loose->prepareForNextBlock (contextFor (played));
    loose->applyToBuffer (contextFor (played));
    EXPECT_EQ (played.getSample (0, 3), 0.25f);
}

TEST_F (AuxSendReturnTest, MonoAndStereoMeetOnTheBus)
{
    struct Case { const char* name; int sendChannels, returnChannels; float sent[2]; float expected[2]; };
    // A mono send reaches both sides at full level. On a mono chain the two sides are added and
    // not averaged: 0.3 + 0.1 = 0.4. The second number of a mono entry is never read.
    const Case cases[] = {
        { "mono send into a stereo return",   1, 2, { 0.3f, 0.0f }, { 0.3f, 0.3f } },
        { "stereo send into a stereo return", 2, 2, { 0.3f, 0.1f }, { 0.3f, 0.1f } },
        { "stereo bus on a mono chain",       2, 1, { 0.3f, 0.1f }, { 0.4f, 0.0f } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Without a fresh graph the return of the previous case, also on bus 1, would still be
        // there for the send to find.
        roots.clear();
        rootPointers.clear();
        auto send = makeSend (1);
        auto ret = makeReturn (1);
        initialise ({ send.get() }, { ret.get() });

        // The first block only fills the bus; what was sent can be heard in the second.
        for (int block = 0; block < 2; ++block)
        {
            auto in = c.sendChannels == 1 ? constant ({ c.sent[0] }) : constant ({ c.sent[0], c.sent[1] });
            auto out = c.returnChannels == 1 ? constant ({ 0.0f }) : constant ({ 0.0f, 0.0f });
            ret->prepareForNextBlock (contextFor (out));
            send->applyToBuffer (contextFor (in));
            ret->applyToBuffer (contextFor (out));

            if (block == 1)
                for (int ch = 0; ch < c.returnChannels; ++ch)
                    EXPECT_FLOAT_EQ (out.getSample (ch, 10), c.expected[ch]) << "channel " << ch;
        }
    }
}

TEST_F (AuxSendReturnTest, ALevelChangeRampsOneBlockFromTheOldGainToTheNew)
{
    auto send = makeSend (2, 0.0f);
    auto ret = makeReturn (2);
    initialise ({ send.get() }, { ret.get() });

    juce::Array<juce::AudioBuffer<float>> played;

    for (int block = 0; block < 4; ++block)
    {
        // Changed before block 1 is sent, so the ramp is in that block's audio and is heard from
        // the return in block 2.
        if (block == 1)
            send->setGainDb (-6.0f);

        auto in = constant ({ 1.0f, 1.0f }), out = constant ({ 0.0f, 0.0f });
        ret->prepareForNextBlock (contextFor (out));
        send->applyToBuffer (contextFor (in));
        ret->applyToBuffer (contextFor (out));
        // The array takes a copy, so each block is kept after out goes away.
        played.add (out);
    }

    const float g = fe::decibelsToGain (-6.0f);
    EXPECT_FLOAT_EQ (played[1].getSample (0, 0), 1.0f);                       // block 0 at 0 dB
    EXPECT_FLOAT_EQ (played[2].getSample (0, 0), 1.0f);                       // block 1 ramps from 1 ...
    // Halfway through the ramp the gain is the mean of the two levels, (1 + 0.501) / 2 or about
    // 0.75.
    EXPECT_NEAR (played[2].getSample (1, blockSize / 2), (1.0f + g) / 2, 0.01f);
    EXPECT_LT (played[2].getSample (0, blockSize - 1), 1.0f);
    // The last sample is still short of the target: 63 of 64 equal steps would give about 0.509
    // against 0.501. The next block starts exactly on g, so there is no jump between them.
    EXPECT_GT (played[2].getSample (0, blockSize - 1), g);                    // ... towards g
    EXPECT_FLOAT_EQ (played[3].getSample (0, 0), g);                          // then holds it
    EXPECT_FLOAT_EQ (played[3].getSample (1, blockSize - 1), g);
}

TEST_F (AuxSendReturnTest, MuteRestoresTheLevelAndQuietLevelsCountAsMuted)
{
    auto send = makeSend (0, -7.5f);
    ASSERT_NE (send, nullptr);

    send->setMute (true);
    EXPECT_TRUE (send->isMuted());
    // Muting moves the fader itself to 0, so the earlier level has to be remembered elsewhere for
    // the unmute to bring it back.
    EXPECT_EQ (send->sendLevel->getCurrentValue(), 0.0f);
    send->setMute (false);
    EXPECT_NEAR (send->getGainDb(), -7.5f, 1.0e-4f);

    // Unmuted without a mute: back at 0 dB.
    auto fresh = makeSend (0, -100.0f);
    fresh->setMute (false);
    EXPECT_NEAR (fresh->getGainDb(), 0.0f, 1.0e-4f);

    struct Case { float position; bool muted; };
    // Muted is judged from the fader position, with the limit between 0.00823 and 0.0085. The last
    // entry is 0 dB.
    const Case cases[] = { { 0.0f, true }, { 0.00823f, true }, { 0.0085f, false }, { 0.740818f, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        send->sliderPos = c.position;
        EXPECT_EQ (send->isMuted(), c.muted);
    }

    EXPECT_EQ (send->sendLevel->valueToString (0.740818f), "+0.00 dB");
    EXPECT_EQ (send->sendLevel->valueToString (0.0f), "-INF dB");
    // Text is read as decibels, but the result is a fader position.
    EXPECT_NEAR (send->sendLevel->stringToValue ("-6 dB"), fe::decibelsToFaderPosition (-6.0f), 1.0e-6f);
}

TEST_F (AuxSendReturnTest, BusNamesComeFromTheEditAndBusNumbersFromAFileAreHeldToTheBuses)
{
    // Bus numbers count from 0 in the state and from 1 in the names, so bus 0 is shown as #1.
    edit->setAuxBusName (0, "Drums");
    auto names = fe::getAuxBusNames (*edit);
    ASSERT_EQ (names.size(), 16);
    EXPECT_EQ (names[0], "Bus #1 (Drums)");
    EXPECT_EQ (names[15], "Bus #16");

    struct Case { int bus; const char* sendName; const char* sendShort; const char* returnName; const char* returnShort; };
    // Numbers out of range go to the nearest bus: 40 becomes 15, shown as #16, and -3 becomes 0,
    // which carries the name Drums.
    const Case cases[] = {
        { 0,  "S:Drums",      "S:Drums", "R:Drums",        "R:Drums" },
        { 4,  "Aux Send #5",  "Send:5",  "Aux Return #5",  "Ret:5" },
        { 40, "Aux Send #16", "Send:16", "Aux Return #16", "Ret:16" },
        { -3, "S:Drums",      "S:Drums", "R:Drums",        "R:Drums" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.bus);
        auto send = makeSend (c.bus);
        auto ret = makeReturn (c.bus);
        EXPECT_EQ (send->getName(), c.sendName);
        // The length passed in does not cut the text: "S:Drums" comes back whole although 4 was
        // asked for.
        EXPECT_EQ (send->getShortName (4), c.sendShort);
        EXPECT_EQ (ret->getName(), c.returnName);
        EXPECT_EQ (ret->getShortName (4), c.returnShort);
        // Here a named bus gives only its name, unlike the list above, which shows "Bus #1
        // (Drums)".
        EXPECT_EQ (send->getBusName(), c.bus == 4 ? "Bus #5" : (c.bus == 40 ? "Bus #16" : "Drums"));
    }
}
