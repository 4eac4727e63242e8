/*
 * Checks the chain of audio nodes a wave clip builds for playback, and what the clip does when its
 * file or an ARA reader is absent. Clips are opened from XML attribute text, createAudioNode
 * builds the chain, and the tests unwrap it from the outside in: an optional fade node, an
 * optional speed ramp node, then the node that reads the file. One test renders the chain block by
 * block and compares it with the source samples while the clip's gain and mute change. The ARA
 * tests rely on the captured log and the list of shown items, so those are cleared or installed
 * just before the call under test.
 */
#include "fervaline_WaveClipTestSupport.h"

#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/tracks/fervaline_CreateAudioNodeParams.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileManager.h>
#include <fervaline_engine/playback/audionodes/fervaline_FadeInOutAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_SpeedRampAudioNode.h>
#include <fervaline_engine/playback/audionodes/fervaline_SubSampleWaveAudioNode.h>

using namespace fervaline_engine;

namespace
{
    using fervaline_test::ClipNodeRenderer;
    using fervaline_test::readWaveFile;
    using fervaline_test::WaveClipTest;
}

//==============================================================================
TEST_F (WaveClipTest, NodeChainFollowsFadesRampsAndStretching)
{
    // The fade and ramp ranges are compared only if that node turns up in the chain, so cases that
    // expect no such node leave them empty.
    struct Case
    {
        const char* name;
        const char* attributes;
        bool expectFade, expectRamp, expectSubSample;
        juce::Range<double> rampIn, rampOut, fadeIn, fadeOut;   // edit times; the clip spans 1 .. 2.5
        double offset, speed;
    };

    // With length 4 the clip spans 1 to 5. A ramped 2 s fade-in gives a speed ramp over 1 to 3, a
    // gain fade of just 0.003 s and an empty fade-out at 5. A ramped 0.002 s fade-out is shorter
    // than that, so ramp and gain fade share 2.5 - 0.002 = 2.498 to 2.5. At speed 1.5 the proxy is
    // read from 0 at speed 1, while the source is read from 0.5 at speed 1.5.
    const Case cases[] =
    {
        { "no fades", "offset=\"0.25\"", false, false, false, {}, {}, {}, {}, 0.25, 1.0 },
        { "level fades", "fadeIn=\"0.5\" fadeOut=\"0.25\"", true, false, false,
          {}, {}, { 1.0, 1.5 }, { 2.25, 2.5 }, 0.0, 1.0 },
        { "ramped fade-in 2 s", "length=\"4\" fadeIn=\"2\" fadeInBehaviour=\"1\"", true, true, true,
          { 1.0, 3.0 }, {}, { 1.0, 1.003 }, { 5.0, 5.0 }, 0.0, 1.0 },
        { "ramped fade-out 0.002", "fadeOut=\"0.002\" fadeOutBehaviour=\"1\"", true, true, true,
          {}, { 2.498, 2.5 }, { 1.0, 1.0 }, { 2.498, 2.5 }, 0.0, 1.0 },
        { "speed 1.5 mode 6 plays the proxy", "offset=\"0.5\" speed=\"1.5\" elastiqueMode=\"6\"", false, false, false,
          {}, {}, {}, {}, 0.0, 1.0 },
        { "speed 1.5 mode 0 resamples the source", "offset=\"0.5\" speed=\"1.5\" elastiqueMode=\"0\"", false, false, false,
          {}, {}, {}, {}, 0.5, 1.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* clip = openClip (c.attributes);
        ASSERT_NE (clip, nullptr);

        CreateAudioNodeParams params;
        std::unique_ptr<AudioNode> node (clip->createAudioNode (params));
        ASSERT_NE (node, nullptr);

        // The unique_ptr keeps the whole chain alive, and this raw pointer steps inwards through
        // it.
        auto* current = node.get();

        // The order of the two casts is part of the test: the fade has to wrap the ramp. With the
        // ramp outside, this cast would fail and the else branch would report it.
        if (auto* fade = dynamic_cast<FadeInOutAudioNode*> (current))
        {
            EXPECT_TRUE (c.expectFade);
            EXPECT_NEAR (fade->getFadeInRange().getStart(), c.fadeIn.getStart(), 1.0e-9);
            EXPECT_NEAR (fade->getFadeInRange().getEnd(), c.fadeIn.getEnd(), 1.0e-9);
            EXPECT_NEAR (fade->getFadeOutRange().getStart(), c.fadeOut.getStart(), 1.0e-9);
            EXPECT_NEAR (fade->getFadeOutRange().getEnd(), c.fadeOut.getEnd(), 1.0e-9);
            current = fade->getInput();
        }
        else
        {
            EXPECT_FALSE (c.expectFade);
        }

        if (auto* ramp = dynamic_cast<SpeedRampAudioNode*> (current))
        {
            EXPECT_TRUE (c.expectRamp);
            // An exact comparison works here because 1.0 and 1.0 + 2.0 have exact binary values.
            // The fade-out times come from 2.5 - 0.002, which has none, so they get a tolerance.
            EXPECT_EQ (ramp->getRampInRange(), c.rampIn);
            EXPECT_NEAR (ramp->getRampOutRange().getStart(), c.rampOut.getStart(), 1.0e-9);
            EXPECT_NEAR (ramp->getRampOutRange().getEnd(), c.rampOut.getEnd(), 1.0e-9);
            current = ramp->getInput();
        }
        else
        {
            EXPECT_FALSE (c.expectRamp);
        }

        auto* wave = dynamic_cast<WaveAudioNode*> (current);
        ASSERT_NE (wave, nullptr);
        // Both casts look at the same node, so in the ramped cases it must be a WaveAudioNode and
        // a SubSampleWaveAudioNode at once.
        EXPECT_EQ (dynamic_cast<SubSampleWaveAudioNode*> (current) != nullptr, c.expectSubSample);
        EXPECT_EQ (wave->getFile(), clip->getPlaybackFile());
        EXPECT_DOUBLE_EQ (wave->getOffset(), c.offset);
        EXPECT_DOUBLE_EQ (wave->getSpeedRatio(), c.speed);
        EXPECT_TRUE (wave->getLoopRange().isEmpty());
    }
}

TEST_F (WaveClipTest, MissingFilesStillGiveANodeAndArmTheUpdate)
{
    // A stretched clip whose proxy is not there yet: the node plays silence until it is.
    auto* clip = openClip ("speed=\"1.5\" elastiqueMode=\"6\"");
    ASSERT_NE (clip, nullptr);
    tone->getSourceFile().deleteFile();
    AudioFileManager::getInstance().clearFiles();
    clip->setUsesProxy (true);
    // Shows that nothing was pending beforehand, so the check after createAudioNode proves that
    // building the node armed the update.
    ASSERT_FALSE (clip->isUpdatePending());

    CreateAudioNodeParams params;
    std::unique_ptr<AudioNode> node (clip->createAudioNode (params));
    EXPECT_NE (node, nullptr);
    EXPECT_TRUE (clip->isUpdatePending());

    // A clip without any source plays nothing through this path.
    auto* none = open ("<TRACK mediaId=\"1/1\"><CLIP type=\"wave\" name=\"c\" start=\"0\" length=\"1\"/></TRACK>");
    ASSERT_NE (none, nullptr);
    // The temporary unique_ptr owns whatever comes back, so a node returned by mistake is still
    // deleted.
    EXPECT_EQ (std::unique_ptr<AudioNode> (none->createAudioNode (params)), nullptr);
}

TEST_F (WaveClipTest, Mode5WithoutAnAraReaderPlaysTheProxyAndSaysWhy)
{
    auto* clip = openClip ("speed=\"1.5\" elastiqueMode=\"5\"");
    ASSERT_NE (clip, nullptr);
    // Drops anything shown while the clip was opened, because the test looks at the first item in
    // the list.
    services.clearShownItems();

    // Has to exist before the node is built, since the error lines are written during that call.
    fervaline_test::LogCapture log;
    CreateAudioNodeParams params;
    std::unique_ptr<AudioNode> node (clip->createAudioNode (params));

    auto* wave = dynamic_cast<WaveAudioNode*> (node.get());
    ASSERT_NE (wave, nullptr);
    // Offset 0 and speed 1 are the values the proxy case of the chain test expects, although the
    // clip itself has speed 1.5.
    EXPECT_DOUBLE_EQ (wave->getOffset(), 0.0);
    EXPECT_DOUBLE_EQ (wave->getSpeedRatio(), 1.0);
    EXPECT_EQ (std::unique_ptr<AudioNode> (clip->createMelodyneAudioNode()), nullptr);   // no ARA reader

    EXPECT_TRUE (log.contains ("*** ERROR: Failed setting up ARA for audio clip!"));
    EXPECT_TRUE (log.contains ("*** ERROR: No ARA-compatible plugins were found!"));

    auto shown = services.getShownItems();
    ASSERT_FALSE (shown.empty());
    EXPECT_EQ (shown.front().kind, "bubble");
    EXPECT_TRUE (shown.front().text.startsWith ("This audio clip is setup with Melodyne's time-stretching"));

    // Other modes never try (and never complain).
    auto* plain = openClip ("");
    // The bubble from the mode 5 clip is still listed, so it has to go before the list can be
    // expected to be empty.
    services.clearShownItems();
    EXPECT_FALSE (plain->setupARA (*edit, false));
    EXPECT_TRUE (services.getShownItems().empty());
}

TEST_F (WaveClipTest, ChainPlaysTheFileAtTheLiveGainWithoutARebuild)
{
    // Starting at 0 with no offset and no stretching makes a render position equal to the sample
    // index in the source. The fade-out begins at 1 - 0.1 = 0.9 s, and the blocks compared at full
    // level have to lie before it.
    auto* clip = openClip ("start=\"0\" length=\"1\" gain=\"-6\" fadeOut=\"0.1\"");
    ASSERT_NE (clip, nullptr);
    auto source = readWaveFile (tone->getSourceFile());
    ASSERT_GT (source.getNumSamples(), 44100);

    CreateAudioNodeParams params;
    std::unique_ptr<AudioNode> node (clip->createAudioNode (params));
    ASSERT_NE (node, nullptr);
    ClipNodeRenderer renderer (*node);

    auto expectBlockAtGain = [&] (float gain, const char* what)
    {
        SCOPED_TRACE (what);
        // Read before next(), which moves the position on to the following block.
        auto start = (int) renderer.position;
        auto& block = renderer.next();
        float worst = 0.0f;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
                worst = juce::jmax (worst, std::abs (block.getSample (ch, i) - gain * source.getSample (ch, start + i)));

        EXPECT_LT (worst, 1.0e-4f);

        // Without this a silent block from a silent source would pass. At -6 dB the gain is about
        // 0.501, so the peak has to exceed about 0.05. A muted block has gain 0 and skips the
        // check.
        if (gain > 0.0f)
            EXPECT_GT (block.getMagnitude (0, block.getNumSamples()), 0.1f * gain);
    };

    // Pan law: at the centre both sides play the gain itself.
    auto minus6 = juce::Decibels::decibelsToGain (-6.0f);

    // The first block fades in from silence, as after any jump.
    renderer.next();

    for (int b = 0; b < 20; ++b)
        expectBlockAtGain (minus6, "before");

    clip->setGainDB (0.0f);
    // The same node has to play the new gain from the first sample of the next block, as a gradual
    // change would exceed the tolerance.
    expectBlockAtGain (1.0f, "after a gain change");

    clip->setMuted (true);
    expectBlockAtGain (0.0f, "muted");
    clip->setMuted (false);

    // The fade-out brings the last block of the clip down to silence.
    while (renderer.position < 44100 - renderer.blockSize)
        renderer.next();

    // The loop stops with the position between 44100 - blockSize and 44099, so this block's last
    // sample is at or beyond the clip's last one, 44099.
    auto& last = renderer.next();
    EXPECT_LT (std::abs (last.getSample (0, last.getNumSamples() - 1)), 0.01f);
}

TEST_F (WaveClipTest, ANestedAraSetupAnswersFalse)
{
    auto* clip = openClip ("elastiqueMode=\"5\"");
    ASSERT_NE (clip, nullptr);

    /** Calls setupARA again from inside the outer call (which logs its failure). */
    struct ReenteringLogger  : public juce::Logger
    {
        void logMessage (const juce::String&) override
        {
            // The counter lets just the first message call setupARA again. Otherwise a nested call
            // that logged something would recurse without end.
            if (nestedCalls++ == 0)
                nestedResult = clip->setupARA (*edit, false);
        }

        WaveAudioClip* clip = nullptr;
        Edit* edit = nullptr;
        int nestedCalls = 0;
        // Starts as true, so finding false afterwards proves that the nested call ran and gave
        // that answer.
        bool nestedResult = true;
    } logger;

    // Both pointers are set before the logger is installed, because logMessage uses them on the
    // first message.
    logger.clip = clip;
    logger.edit = edit.get();
    auto* previous = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger (&logger);
    auto outer = clip->setupARA (*edit, false);
    // The previous logger goes back before the checks, as this one is a local object that must not
    // stay installed after the test ends.
    juce::Logger::setCurrentLogger (previous);

    // The outer call's two error lines only: the nested call returned before doing anything.
    EXPECT_FALSE (outer);
    // A nested call that got as far as logging would push this count above 2.
    EXPECT_EQ (logger.nestedCalls, 2);
    EXPECT_FALSE (logger.nestedResult);
}
