/*
 * Exercises clip effect chains end to end: it opens Edits whose clips carry an EFFECTS list, lets
 * the engine render them, and compares the results with files made by the sox command-line tool or
 * with the source itself. The fixture turns effect XML into an open clip, pumps messages until the
 * clip plays its render, and builds the matching reference. Render jobs are also run directly,
 * outside a clip, to check copying, failure and block handling. Timing tests count effectsChanged
 * callbacks while messages are pumped, because re-rendering is delayed and driven from the message
 * thread. Tests that expect no change or no difference are often paired with a control that must
 * show one.
 */
#include "fervaline_WaveClipTestSupport.h"

#include <fervaline_engine/model/clips/fervaline_ClipEffects.h>
#include <fervaline_engine/model/clips/fervaline_ClipEffectRenderJobs.h>
#include <fervaline_engine/model/clips/fervaline_LevelClipEffects.h>
#include <fervaline_engine/model/clips/fervaline_SampleClipEffects.h>
#include <fervaline_engine/model/clips/fervaline_FilterEffect.h>
#include <fervaline_engine/playback/audionodes/fervaline_WaveAudioNode.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>
#include <fervaline_engine/utilities/fervaline_Identifiers.h>
#include "../../plugins/vst/fervaline_TestPluginBundles.h"
#include "support/fervaline_UnwritableFolder.h"
#include "support/fervaline_LogCapture.h"

#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/plugins/fervaline_PluginWindowState.h>

using namespace fervaline_engine;

namespace
{
    using fervaline_test::readWaveFile;

    /** The largest difference between two files' samples, in 16-bit steps (sox stats' view). */
    double maxDifferenceInSteps (const juce::File& a, const juce::File& b)
    {
        auto x = readWaveFile (a), y = readWaveFile (b);

        // A different channel count or length gives a value far above the tolerances used here, so
        // EXPECT_LE fails instead of comparing only the overlap. The same value satisfies an
        // EXPECT_GT control, as when a mono render is held against its stereo source.
        if (x.getNumChannels() != y.getNumChannels() || x.getNumSamples() != y.getNumSamples())
            return 1.0e9;

        double worst = 0.0;

        // Samples are read as floats where full scale is 1.0, so one 16-bit step is 1/32768. A
        // difference of 0.00006 gives about 1.97 steps, which is over the usual limit of 1. The
        // peak over all channels is kept, not an average, so one wrong sample is enough to fail.
        for (int ch = 0; ch < x.getNumChannels(); ++ch)
            for (int i = 0; i < x.getNumSamples(); ++i)
                worst = std::max (worst, std::abs ((double) x.getSample (ch, i) - y.getSample (ch, i)) * 32768.0);

        return worst;
    }

    class ClipEffectsTest  : public fervaline_test::WaveClipEditTest
    {
    protected:
        /** A clip at 0 of the item, as long as the item, with the EFFECT texts as its chain. */
        WaveAudioClip* openWithEffects (const ProjectItem::Ptr& item, const juce::String& effects, double length,
                                        const juce::String& attributes = {})
        {
            // The EFFECTS element goes in as the clip's child text, while attributes are appended
            // inside the clip's own tag after start and length, so they must be written as
            // name="value" pairs.
            return open ("<TRACK mediaId=\"1/1\">"
                         + clipOf (item, "start=\"0\" length=\"" + juce::String (length) + "\" " + attributes,
                                   "<EFFECTS>" + effects + "</EFFECTS>")
                         + "</TRACK>");
        }

        /** Waits until the clip plays its finished render; the render's file. */
        juce::File waitForRender (WaveAudioClip* clip)
        {
            // EXPECT is used because gtest's ASSERT macros need a function that returns void.
            // After a timeout the helper therefore still returns whatever file the clip plays, and
            // the failure is recorded here.
            EXPECT_TRUE (fervaline_test::pumpUntil ([clip]
            {
                // All three conditions are needed: no job is running, the playback file can be
                // read (its sample rate is known), and its name marks it as a render. Without the
                // name test, a clip still playing its source would count as finished.
                return clip->getCurrentRenderJob() == nullptr && clip->getPlaybackFile().getSampleRate() > 0.0
                        && clip->getPlaybackFile().getFile().getFileName().startsWith ("render_");
            }, 30000)) << "the clip's effect render did not finish";
            EXPECT_FALSE (clip->hasRenderFailed());
            return clip->getPlaybackFile().getFile();
        }

        juce::File sox (const ProjectItem::Ptr& item, const juce::String& name, const juce::StringArray& effects)
        {
            // The last run writes name.wav in the project folder, so a second call with the same
            // name replaces the earlier reference.
            auto f = project->getDirectory().getChildFile (name + ".wav");
            // "|" splits the effects into runs through 16-bit files, as the chain's steps write them.
            auto input = item->getSourceFile();
            // Joining first and splitting afterwards lets one flat list hold several runs: {
            // "gain", "-n", "0", "|", "reverse" } becomes "gain -n 0 " and " reverse". An empty
            // list gives no runs and writes no file, so callers need at least one effect.
            auto runs = juce::StringArray::fromTokens (effects.joinIntoString (" "), "|", "");

            for (int i = 0; i < runs.size(); ++i)
            {
                // With two runs and the name "ref", the first writes ref0.wav and the second reads
                // it and writes ref.wav.
                auto out = i == runs.size() - 1 ? f : project->getDirectory().getChildFile (name + juce::String (i) + ".wav");
                // -D turns off sox's dither, which would otherwise add random noise when writing
                // 16-bit files and spoil a comparison made to within one step.
                juce::StringArray args { "-D", input.getFullPathName(), out.getFullPathName() };
                // sox takes each word as a separate argument. The run is trimmed and blanks are
                // dropped so that the spaces around "|" do not become empty arguments.
                args.addTokens (runs[i].trim(), " ", "");
                args.removeEmptyStrings();
                EXPECT_TRUE (fervaline_test::runSox (args)) << args.joinIntoString (" ");
                input = out;
            }

            return f;
        }

        // The names are read from the live effect objects in chain order, so index i is the i-th
        // effect at the time of the call. Take a new list after each change to compare before and
        // after.
        juce::StringArray fileNames (ClipEffects& list)
        {
            juce::StringArray names;

            for (auto* e : list.objects)
                names.add (e->getDestinationFile().getFile().getFileName());

            return names;
        }
    };
}

//==============================================================================
TEST_F (ClipEffectsTest, TypeNamesReadAsTheTableSaysAndUnknownTypesAreLeftOut)
{
    EXPECT_EQ (ClipEffect::typeFromName (""), ClipEffect::EffectType::none);
    EXPECT_EQ (ClipEffect::typeFromName ("Reverse"), ClipEffect::EffectType::none);     // names are case-sensitive
    EXPECT_EQ (ClipEffect::typeFromName ("tapeStartStop"), ClipEffect::EffectType::tapeStartStop);
    EXPECT_TRUE (ClipEffect::typeToName (ClipEffect::EffectType::none).isVoid());
    // 12 is one above the largest ID expected in the menu below, so this covers a value outside
    // the list as opposed to none.
    EXPECT_TRUE (ClipEffect::typeToName ((ClipEffect::EffectType) 12).isVoid());
    EXPECT_TRUE (ClipEffect::create (ClipEffect::EffectType::none)[IDs::type].isVoid());
    EXPECT_EQ (ClipEffect::create (ClipEffect::EffectType::filter)[IDs::type].toString(), "filter");

    juce::PopupMenu menu;
    ClipEffect::addEffectTypesToMenu (menu);
    juce::Array<int> ids;

    // Entries such as separators have an item ID of 0 and cannot be chosen, so they are left out
    // of the comparison.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID != 0)
            ids.add (it.getItem().itemID);

    // The order matters as well as the content: the IDs 1 to 11 each appear once, in the order the
    // menu shows them and not in numeric order.
    EXPECT_EQ (ids, (juce::Array<int> { 1, 2, 4, 5, 3, 6, 11, 9, 7, 8, 10 }));

    // An unknown type makes no effect; the one after it reads the clip's source.
    auto noise = makeItem ("noise", { "synth", "0.5", "whitenoise" });
    auto* clip = openWithEffects (noise, "<EFFECT type=\"bogus\"/><EFFECT type=\"invert\"/>", 0.5);
    ASSERT_NE (clip->getClipEffects(), nullptr);
    // Two EFFECT elements but one object: the state keeps an entry for which no effect exists, so
    // indexes into the state and into objects need not agree when a type is unknown.
    ASSERT_EQ (clip->getClipEffects()->objects.size(), 1);
    EXPECT_EQ (clip->getClipEffects()->objects[0]->getSourceFile().getFile(), noise->getSourceFile());
}

TEST_F (ClipEffectsTest, FileNamesFollowTheEffectsBeforeThemTheirPlaceAndTheClip)
{
    auto noise = makeItem ("noise", { "synth", "0.5", "whitenoise" });
    // The three effects share a type and differ only in level, so their names must come from
    // settings and place, not from the type.
    const juce::String chain = "<EFFECT type=\"normalise\" level=\"-1\"/><EFFECT type=\"normalise\" level=\"-2\"/>"
                               "<EFFECT type=\"normalise\" level=\"-3\"/>";
    // Both clips use the same source and the same chain. They differ in start and name, and the
    // text replacement renames the second from "c" to "d".
    auto* clip = open ("<TRACK mediaId=\"1/1\">"
                       + clipOf (noise, "start=\"0\" length=\"0.5\"", "<EFFECTS>" + chain + "</EFFECTS>")
                       + juce::String (clipOf (noise, "start=\"1\" length=\"0.5\"", "<EFFECTS>" + chain + "</EFFECTS>"))
                            .replace ("name=\"c\"", "name=\"d\"")
                       + "</TRACK>");
    auto& list = *clip->getClipEffects();
    auto* other = dynamic_cast<WaveAudioClip*> (track->getClips()[1]);
    ASSERT_NE (other, nullptr);

    const auto before = fileNames (list);
    EXPECT_TRUE (before[0].startsWith ("clip_" + clip->itemID.toFileNameString() + "_")) << before[0];
    auto distinct = before;
    // false asks for a case-sensitive comparison. Three names left means none was repeated within
    // the chain.
    distinct.removeDuplicates (false);
    EXPECT_EQ (distinct.size(), 3);

    // Two clips with one chain use files of their own.
    const auto others = fileNames (*other->getClipEffects());
    for (int i = 0; i < 3; ++i)
        EXPECT_NE (others[i], before[i]);

    // Changing the third renames only the third.
    list.state.getChild (2).setProperty (IDs::level, -4.0, nullptr);
    // No messages are pumped in this test, so the effects are invalidated by hand before the names
    // are read again.
    list.invalidateAllEffects();
    auto changed = fileNames (list);
    EXPECT_EQ (changed[0], before[0]);
    EXPECT_EQ (changed[1], before[1]);
    EXPECT_NE (changed[2], before[2]);

    // Moving the second to the front renames all three.
    list.state.moveChild (1, 0, nullptr);
    auto moved = fileNames (list);

    // The levels now run -2, -1, -4. The last effect has neither changed nor moved, yet its name
    // must change because the effects before it did. Using contains also rules out an effect
    // carrying its old name to its new place.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (changed.contains (moved[i])) << moved[i];

    // The chain's hash is the last effect's, and the clip's hash takes it in.
    EXPECT_EQ (list.getHash(), list.objects.getLast()->getHash());
    // The clip combines the chain's hash with the source file's by XOR, so changing either one
    // gives the clip a new hash.
    EXPECT_EQ (clip->getHash(), list.getHash() ^ AudioFile (noise->getSourceFile()).getHash());
}

TEST_F (ClipEffectsTest, MovingAClipKeepsFadeFilesAndChangingItsSpeedDropsThem)
{
    auto noise = makeItem ("noise", { "synth", "2", "whitenoise" });
    auto* clip = openWithEffects (noise, "<EFFECT type=\"fadeInOut\" fadeIn=\"0.5\" fadeOut=\"0.5\"/>", 2.0);
    auto& list = *clip->getClipEffects();
    const auto before = fileNames (list)[0];

    clip->state.setProperty (IDs::start, 3.0, nullptr);
    // The condition is never true, so this pumps messages for the full 50 ms and gives a late
    // reaction to the move time to arrive.
    fervaline_test::pumpUntil ([] { return false; }, 50);   // the watcher's asynchronous part, if any
    // Invalidating forces the name to be worked out again. Otherwise an equal name might only show
    // that nothing had been recalculated.
    list.invalidateAllEffects();
    EXPECT_EQ (fileNames (list)[0], before);

    clip->state.setProperty (IDs::speed, 2.0, nullptr);
    // Here nothing is invalidated by hand: the change of speed has to reach the effects through
    // the clip's own watching, so the test waits for the name to change.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return fileNames (list)[0] != before; }));
}

//==============================================================================
TEST_F (ClipEffectsTest, RenderedChainsMatchSox)
{
    // Half volume leaves headroom, so normalising makes a visible difference. The loud item is
    // already at 0 dB, which tests fades on samples at full scale.
    auto noise = makeItem ("noise", { "synth", "1.3", "whitenoise", "vol", "0.5" });
    auto loud = makeItem ("loud", { "synth", "1.3", "whitenoise", "gain", "-n", "0" });
    auto mono = makeItem ("monoNoise", { "synth", "1.3", "whitenoise", "vol", "0.5" }, { "-c", "1" });

    struct Case
    {
        const char* name;
        // A pointer to one of the three local items above, which outlive the table.
        ProjectItem::Ptr* item;
        juce::String effects;
        juce::StringArray soxEffects;   // empty: the source itself
        // One step leaves room for the two programs to round differently when writing 16-bit
        // samples.
        double toleranceInSteps = 1.0;
    };

    // In the sox fades, "t" is a linear slope and "-0" means the end of the audio, so the fade-out
    // finishes on the last sample. The mono mix takes half of each channel: 0.4 and 0.2 give 0.3.
    // A channels value of 7 fits no channel of a stereo file and must give that same mix. In the
    // chain, "|" forces a 16-bit file after the gain, where the engine's first step also ends.
    const Case cases[] =
    {
        { "fade",          &noise, "<EFFECT type=\"fadeInOut\" fadeIn=\"0.4\" fadeOut=\"0.3\"/>", { "fade", "t", "0.4", "-0", "0.3" } },
        { "fade loud",     &loud,  "<EFFECT type=\"fadeInOut\" fadeIn=\"0.2\" fadeOut=\"0.2\"/>", { "fade", "t", "0.2", "-0", "0.2" } },
        { "reverse",       &noise, "<EFFECT type=\"reverse\"/>",                                  { "reverse" } },
        { "normalise",     &noise, "<EFFECT type=\"normalise\"/>",                                { "gain", "-n", "0" } },
        { "mono mix",      &noise, "<EFFECT type=\"makeMono\"/>",                                 { "remix", "1v0.5,2v0.5" } },
        { "mono right",    &noise, "<EFFECT type=\"makeMono\" channels=\"2\"/>",                  { "remix", "2" } },
        { "mono, odd mode",&noise, "<EFFECT type=\"makeMono\" channels=\"7\"/>",                  { "remix", "1v0.5,2v0.5" } },
        { "mono of mono",  &mono,  "<EFFECT type=\"makeMono\" channels=\"2\"/>",                  {} },
        { "invert twice",  &noise, "<EFFECT type=\"invert\"/><EFFECT type=\"invert\"/>",          {} },
        { "volume at 0 dB",&noise, "<EFFECT type=\"volume\"/>",                                   {} },
        { "chain",         &noise, "<EFFECT type=\"normalise\"/><EFFECT type=\"reverse\"/>"
                                   "<EFFECT type=\"fadeInOut\" fadeIn=\"0.2\" fadeOut=\"0.2\"/>", { "gain", "-n", "0", "|", "reverse", "fade", "t", "0.2", "-0", "0.2" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& item = *c.item;
        auto* clip = openWithEffects (item, c.effects, 1.3);
        ASSERT_NE (clip->getClipEffects(), nullptr);
        clip->startUpdateTimer();
        auto render = waitForRender (clip);

        // An empty sox list means the chain must give the source back, so the source serves as its
        // own reference.
        auto reference = c.soxEffects.isEmpty() ? item->getSourceFile() : sox (item, "ref", c.soxEffects);
        EXPECT_LE (maxDifferenceInSteps (render, reference), c.toleranceInSteps);

        // The control: the unprocessed source differs, unless the effect gives it back.
        if (! c.soxEffects.isEmpty())
        {
            // Without this, a chain that did nothing would go unnoticed wherever the reference
            // happened to be close to the source.
            EXPECT_GT (maxDifferenceInSteps (render, item->getSourceFile()), 1.0);
        }
    }
}

TEST_F (ClipEffectsTest, AChangedChainRendersOnceAfterTheLastEditAndNotWhileHeld)
{
    auto noise = makeItem ("noise", { "synth", "0.5", "whitenoise" });
    auto* clip = openWithEffects (noise, "<EFFECT type=\"normalise\"/>", 0.5);
    auto& list = *clip->getClipEffects();

    struct Counter  : public ClipEffects::Listener
    {
        void effectsChanged() override  { ++changes; }
        int changes = 0;
    } counter;

    list.addListener (&counter);

    {
        // The hold lasts until the end of this block. Its destructor releases it, and only then
        // may the delayed re-render go ahead.
        ClipEffects::RenderHold hold (list);

        for (auto level : { -1.0, -2.0, -3.0 })
            list.state.getChild (0).setProperty (IDs::level, level, &edit->getUndoManager());

        // Waiting three times the delay shows that the hold is what stops the callback, not a
        // timer that has yet to run out. The pump returns early if a callback does arrive.
        fervaline_test::pumpUntil ([&] { return counter.changes > 0; }, 3 * ClipEffects::rerenderDelayMs);
        EXPECT_EQ (counter.changes, 0) << "re-rendered while a hold was taken";
    }

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return counter.changes > 0; }));
    // A second callback gets two more delay periods to show itself, so the count of 1 below means
    // the three edits were merged into one change.
    fervaline_test::pumpUntil ([&] { return counter.changes > 1; }, 2 * ClipEffects::rerenderDelayMs);
    EXPECT_EQ (counter.changes, 1);

    auto render = waitForRender (clip);
    // The reference uses -3 dB, the last of the three edits. A render started from -1 or -2 would
    // differ by far more than one step.
    auto reference = sox (noise, "ref", { "gain", "-n", "-3" });
    EXPECT_LE (maxDifferenceInSteps (render, reference), 1.0);
    // The counter lives on this function's stack, so it has to leave the listener list before the
    // function returns.
    list.removeListener (&counter);
}

TEST_F (ClipEffectsTest, UnchangedLeadingEffectsKeepTheirFilesAndOrphansArePurged)
{
    auto noise = makeItem ("noise", { "synth", "0.5", "whitenoise" });
    auto* clip = openWithEffects (noise, "<EFFECT type=\"reverse\"/><EFFECT type=\"normalise\"/>", 0.5);
    clip->startUpdateTimer();
    waitForRender (clip);

    auto& list = *clip->getClipEffects();
    // The reverse step's own output, not the clip's final render. Its modification time, taken
    // below, shows later whether the step ran again.
    auto first = list.objects[0]->getDestinationFile().getFile();
    ASSERT_TRUE (first.existsAsFile());
    const auto firstWritten = first.getLastModificationTime();

    // The new render is named by the new chain hash (a loaded machine may run it quickly, or late).
    const auto before = clip->getPlaybackFile().getFile();
    list.state.getChild (1).setProperty (IDs::level, -6.0, &edit->getUndoManager());
    // waitForRender alone would return at once here, because the old render still meets its
    // conditions until the delayed change is noticed. Waiting for a different file first makes
    // sure the new render is the one awaited.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return clip->getPlaybackFile().getFile() != before; }, 30000));
    waitForRender (clip);
    EXPECT_EQ (first.getLastModificationTime(), firstWritten) << "the reverse step ran again";

    // The old normalise file is no clip's any more; the live ones stay.
    auto orphan = edit->getTempDirectory (false).getChildFile ("clip_" + clip->itemID.toFileNameString() + "_123abc.wav");
    // The file carries a live clip's prefix but a hash that is not in the chain, so the purge must
    // compare whole names and not just the clip's ID.
    ASSERT_TRUE (orphan.replaceWithText ("x"));
    edit->purgeOrphanFreezeAndProxyFiles();
    EXPECT_FALSE (orphan.exists());
    EXPECT_TRUE (first.existsAsFile());
    // This is the file for the new level of -6, since the effect's destination follows its current
    // settings.
    EXPECT_TRUE (list.objects[1]->getDestinationFile().getFile().existsAsFile());
}

//==============================================================================
namespace
{
    /** Runs a job made outside a clip until it reports its end. */
    bool runToCompletion (const RenderManager::Job::Ptr& job)
    {
        // The waiter sits on the stack, so it is added before messages are pumped and removed
        // before returning. The job's reference-counted pointer keeps a job created in the call's
        // argument alive until then.
        struct Waiter  : public RenderManager::Job::Listener
        {
            void renderJobFinished (RenderManager::Job&, bool ok) override   { finished = true; succeeded = ok; }
            bool finished = false, succeeded = false;
        } waiter;

        job->addListener (&waiter);
        // After a timeout, succeeded is still false. The check here stops a caller that expects
        // failure from passing merely because the job never ended.
        EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return waiter.finished; }, 30000));
        job->removeListener (&waiter);
        return waiter.succeeded;
    }
}

TEST_F (ClipEffectsTest, AggregateJobsCopyTheirLastFileAndStopAtAFailingStep)
{
    auto noise = makeItem ("noise", { "synth", "0.2", "whitenoise" });
    AudioFile source (noise->getSourceFile());
    auto folder = project->getDirectory().getChildFile ("renders");
    folder.createDirectory();
    auto file = [&] (const char* name) { return AudioFile (folder.getChildFile (name)); };

    // No steps: the source is copied.
    EXPECT_TRUE (runToCompletion (new AggregateJob (file ("copy.wav"), source, {})));
    // A tolerance of 0 asks for identical samples, as a plain copy involves no rounding.
    EXPECT_LE (maxDifferenceInSteps (file ("copy.wav").getFile(), source.getFile()), 0.0);

    // The destination is the last output: nothing to copy.
    juce::ReferenceCountedArray<ClipEffect::ClipEffectRenderJob> one;
    // The step writes to the same path that the aggregate job is given as its destination.
    one.add (new InvertEffect::InvertRenderJob (file ("inverted.wav"), source, 0.2));
    EXPECT_TRUE (runToCompletion (new AggregateJob (file ("inverted.wav"), source, std::move (one))));
    EXPECT_TRUE (file ("inverted.wav").getFile().existsAsFile());

    // A step without a readable source fails the job; the step after it never starts.
    juce::ReferenceCountedArray<ClipEffect::ClipEffectRenderJob> steps;
    // The second step reads a.wav, which the first one cannot produce because its own input is
    // missing. The absence of b.wav then shows where the sequence stopped.
    steps.add (new InvertEffect::InvertRenderJob (file ("a.wav"), file ("missing.wav"), 0.2));
    steps.add (new InvertEffect::InvertRenderJob (file ("b.wav"), file ("a.wav"), 0.2));
    EXPECT_FALSE (runToCompletion (new AggregateJob (file ("out.wav"), source, std::move (steps))));
    EXPECT_FALSE (file ("b.wav").getFile().exists());
    EXPECT_FALSE (file ("out.wav").getFile().exists());

    // A first input that is neither there nor being made ends the job at once.
    EXPECT_FALSE (runToCompletion (new AggregateJob (file ("never.wav"), file ("missing.wav"), {})));

    // Nothing half-written is left beside them.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "temp_effect_*"))
        ADD_FAILURE() << entry.getFile().getFileName();
}

// A step whose folder cannot be written fails the job with a logged reason and leaves nothing; the
// same step into a writable folder is the control.
TEST_F (ClipEffectsTest, AStepThatCannotWriteFailsTheJobAndSaysSo)
{
    auto noise = makeItem ("noise", { "synth", "0.2", "whitenoise" });
    AudioFile source (noise->getSourceFile());
    auto writable = project->getDirectory().getChildFile ("renders");
    auto locked = project->getDirectory().getChildFile ("locked");
    writable.createDirectory();
    locked.createDirectory();

    // The final destination is in the writable folder in both runs and only the step's folder
    // varies, so a failure can be put down to the step's own output.
    auto invertInto = [&] (const juce::File& folder)
    {
        juce::ReferenceCountedArray<ClipEffect::ClipEffectRenderJob> steps;
        steps.add (new InvertEffect::InvertRenderJob (AudioFile (folder.getChildFile ("step.wav")), source, 0.2));
        return runToCompletion (new AggregateJob (AudioFile (writable.getChildFile ("out.wav")), source, std::move (steps)));
    };

    EXPECT_TRUE (invertInto (writable));
    // The control run leaves out.wav behind. It has to go, or the check after the failing run
    // would find the old file.
    writable.getChildFile ("out.wav").deleteFile();

    fervaline_test::ScopedUnwritableFolder unwritable (locked);

    // Some accounts and file systems ignore the folder's permissions, and the failure cannot be
    // produced there.
    if (! unwritable.isUnwritable())
        GTEST_SKIP() << "this file system lets the folder be written";

    // Capture starts after the control run, so the message found below comes from the failing one.
    fervaline_test::LogCapture log;
    EXPECT_FALSE (invertInto (locked));
    EXPECT_TRUE (log.contains ("*** ERROR: Couldn't write clip effect file")) << log.getLines().joinIntoString ("\n");
    EXPECT_FALSE (writable.getChildFile ("out.wav").exists());
    // Counting files in the locked folder also catches a temporary file under some other name, not
    // just step.wav.
    EXPECT_EQ (locked.getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_F (ClipEffectsTest, AudioNodeStepsPreRollThenWriteUpToAShortLastBlock)
{
    // The "s" suffix makes sox count samples: 1000 samples are one block of 512 and a remainder of
    // 488.
    auto shortFile = makeItem ("short", { "synth", "1000s", "sine", "440" });
    AudioFile source (shortFile->getSourceFile());

    AudioNodeRenderJob::RenderContext context (AudioFile (project->getDirectory().getChildFile ("ctx.wav")),
                                              source, 512, 1.0);
    // One second at 44100 Hz is 44100 / 512 = 86.13 blocks, rounded up to 87 so that the pre-roll
    // is never shorter than asked for. Rendering therefore starts 87 * 512 = 44544 samples, about
    // 1.01 s, before zero.
    EXPECT_EQ (context.getPreRollBlocks(), 87);
    EXPECT_DOUBLE_EQ (context.getTime(), -87.0 * 512.0 / 44100.0);

    auto out = AudioFile (project->getDirectory().getChildFile ("node.wav"));
    // The pre-roll is 0 here, so the first call already writes audio and the calls below can be
    // counted exactly.
    AudioNodeRenderJob job (out, source, createSourceWaveNode (source, source.getLengthInSeconds()), 512, 0.0);
    ASSERT_TRUE (job.setUpRender());

    EXPECT_FALSE (job.renderNextBlock());       // 512
    EXPECT_FALSE (job.renderNextBlock());       // the short last block of 488
    // All 1000 samples have been handled by now, but progress stays below 1 until a call finds
    // nothing left and reports the end.
    EXPECT_LT (job.progress.load(), 1.0f);
    EXPECT_TRUE (job.renderNextBlock());        // nothing left
    EXPECT_EQ (job.progress.load(), 1.0f);
    // The render is completed before the file is read back for comparison.
    ASSERT_TRUE (job.completeRender());
    EXPECT_LE (maxDifferenceInSteps (out.getFile(), source.getFile()), 1.0);
}

//==============================================================================
TEST_F (ClipEffectsTest, LevelEffectEdgeCases)
{
    // Normalise: the gain for a peak, and silence passes unchanged.
    EXPECT_FLOAT_EQ (NormaliseEffect::NormaliseRenderJob::getGainForPeak (0.0, 0.5f), 2.0f);
    // -6 dB is 10^(-6/20) = 0.501, and dividing by the peak of 0.5 gives a gain of about 1.002.
    EXPECT_NEAR (NormaliseEffect::NormaliseRenderJob::getGainForPeak (-6.0, 0.5f), std::pow (10.0, -0.3) / 0.5, 1.0e-6);
    // A peak of 0 would mean dividing by zero, so silence gets a gain of 1.
    EXPECT_EQ (NormaliseEffect::NormaliseRenderJob::getGainForPeak (0.0, 0.0f), 1.0f);

    // Fades shrink in proportion when they would not fit.
    auto four = makeItem ("four", { "synth", "4", "whitenoise" });
    auto* clip = openWithEffects (four, "<EFFECT type=\"fadeInOut\"/><EFFECT type=\"stepVolume\" noteLength=\"0\" crossfadeLength=\"0.01\"/>", 4.0);
    auto& list = *clip->getClipEffects();
    auto* fades = dynamic_cast<FadeInOutEffect*> (list.objects[0]);
    ASSERT_NE (fades, nullptr);

    // A single fade is limited to the clip's 4 seconds, so 10 becomes 4.
    fades->setFadeIn (10.0);
    EXPECT_DOUBLE_EQ (fades->fadeIn.get(), 4.0);
    fades->setFadeIn (3.0);
    // 3 + 2 = 5 seconds do not fit into 4, so both fades are scaled by 4/5: 3 becomes 2.4 and 2
    // becomes 1.6. Setting one fade can therefore change the other.
    fades->setFadeOut (2.0);
    EXPECT_NEAR (fades->fadeIn.get(), 2.4, 1.0e-9);
    EXPECT_NEAR (fades->fadeOut.get(), 1.6, 1.0e-9);

    // A note length of 0 is held at a minimum, so the step count stays finite.
    auto* steps = dynamic_cast<StepVolumeEffect*> (list.objects[1]);
    ASSERT_NE (steps, nullptr);
    // The upper bound is deliberately loose. It only has to show that a length of 0 does not turn
    // into a huge or endless number of steps.
    EXPECT_GT (steps->getMaxNumNotes(), 0);
    EXPECT_LT (steps->getMaxNumNotes(), 100000);

    // A loaded step effect keeps its (empty) pattern; a new one gets every other step.
    EXPECT_EQ (StepVolumeEffect::Pattern (*steps).getHighestNote(), -1);
    // Appending to the state creates the effect object at once, so it can be fetched on the next
    // line without pumping messages.
    list.state.appendChild (ClipEffect::create (ClipEffect::EffectType::stepVolume), nullptr);
    auto* added = dynamic_cast<StepVolumeEffect*> (list.objects.getLast());
    ASSERT_NE (added, nullptr);
    StepVolumeEffect::Pattern p (*added);
    EXPECT_TRUE (p.getNote (0));
    EXPECT_FALSE (p.getNote (1));
    EXPECT_TRUE (p.getNote (2));
}

TEST_F (ClipEffectsTest, StepVolumeSilencesOffStepsAndPassesOnSteps)
{
    auto noise = makeItem ("noise", { "synth", "2", "whitenoise", "vol", "0.5" });

    struct Case { const char* name; const char* pattern; bool silent; };
    // The two extremes have simple expected results: silence with the step off, the unchanged
    // source with the steps on.
    const Case cases[] = { { "none on", "0", true }, { "all on", "11111111", false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* clip = openWithEffects (noise, juce::String ("<EFFECT type=\"stepVolume\" noteLength=\"1\" crossfadeLength=\"0.01\" pattern=\"")
                                               + c.pattern + "\"/>", 2.0);
        clip->startUpdateTimer();
        auto render = readWaveFile (waitForRender (clip));
        auto source = readWaveFile (noise->getSourceFile());
        // The loop indexes both buffers by the source's length, so unequal lengths must end the
        // test first.
        ASSERT_EQ (render.getNumSamples(), source.getNumSamples());

        // Away from the first and last step's crossfades.
        const int from = 2205, to = source.getNumSamples() - 2205;
        double worstToSource = 0.0, loudest = 0.0;

        for (int i = from; i < to; ++i)
        {
            worstToSource = std::max (worstToSource, (double) std::abs (render.getSample (0, i) - source.getSample (0, i)));
            loudest = std::max (loudest, (double) std::abs (render.getSample (0, i)));
        }

        // Off steps must give exact zeros, whereas on steps may differ from the source by one step
        // of rounding.
        if (c.silent)
            EXPECT_EQ (loudest, 0.0);
        else
            EXPECT_LE (worstToSource * 32768.0, 1.0);
    }
}

TEST_F (ClipEffectsTest, APluginEffectIgnoresItsViewSettingsAndRendersWithoutAPlugin)
{
    auto noise = makeItem ("noise", { "synth", "0.5", "whitenoise" });
    // "filter" without a FILTER child: no plug-in, the source comes out unchanged.
    auto* clip = openWithEffects (noise, "<EFFECT type=\"filter\"/>", 0.5);
    auto& list = *clip->getClipEffects();
    auto* effect = dynamic_cast<FilterEffect*> (list.objects[0]);
    ASSERT_NE (effect, nullptr);
    EXPECT_EQ (effect->plugin, nullptr);

    struct Counter  : public ClipEffects::Listener
    {
        void effectsChanged() override  { ++changes; }
        int changes = 0;
    } counter;

    list.addListener (&counter);
    // This is a setting of the view and does not alter the sound, so it must not lead to a
    // re-render.
    effect->currentCurve = 3;
    fervaline_test::pumpUntil ([&] { return counter.changes > 0; }, 2 * ClipEffects::rerenderDelayMs);
    EXPECT_EQ (counter.changes, 0);

    // The control: a change of another effect's setting does re-render.
    list.state.appendChild (ClipEffect::create (ClipEffect::EffectType::invert), nullptr);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return counter.changes > 0; }));
    list.removeListener (&counter);

    // The invert effect added as the control has to go before rendering, or the output would be
    // the inverted source.
    clip->state.getChildWithName (IDs::EFFECTS).removeChild (1, nullptr);
    clip->startUpdateTimer();
    EXPECT_LE (maxDifferenceInSteps (waitForRender (clip), noise->getSourceFile()), 1.0);
}

// An Edit loaded on another thread: its plug-in effect gets its plug-in from the message thread
// while that thread runs, and gives up (rather than waiting for ever) when the loading thread is
// asked to stop while the message thread is busy.
TEST_F (ClipEffectsTest, APluginEffectMadeOffTheMessageThreadGetsItsPluginOrGivesUp)
{
    auto noise = makeItem ("noise", { "synth", "0.5", "whitenoise" });
    auto file = project->getDirectory().getChildFile ("loaded.fervalineedit");
    file.replaceWithText ("<EDIT><TRACK mediaId=\"1/1\">"
                          + clipOf (noise, "start=\"0\" length=\"0.5\"",
                                    "<EFFECTS><EFFECT type=\"filter\"><FILTER type=\"volume\"/></EFFECT></EFFECTS>")
                          + "</TRACK></EDIT>");
    const ProjectItemID editID (78, project->getProjectId());

    // The Edit is constructed inside run, so its effects are created off the message thread. The
    // tests look at loaded only after the thread has ended, so it needs no lock.
    struct Loader  : public juce::Thread
    {
        Loader (const juce::File& f, ProjectItemID id) : juce::Thread ("edit loader"), file (f), itemID (id) {}
        void run() override     { loaded = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, itemID, file); }

        const juce::File file;
        const ProjectItemID itemID;
        std::unique_ptr<Edit> loaded;
    };

    // Each missing link in the path from track to plug-in gives a null result, so a clip without
    // effects shows up as a failed expectation and not a crash.
    auto pluginOf = [] (Edit& e)
    {
        auto* clip = dynamic_cast<WaveAudioClip*> (collectAudioTracks (e)[0]->getClips()[0]);
        auto* effect = clip != nullptr && clip->getClipEffects() != nullptr
                         ? dynamic_cast<FilterEffect*> (clip->getClipEffects()->objects[0]) : nullptr;
        return effect != nullptr ? effect->plugin.get() : nullptr;
    };

    {
        Loader loader (file, editID);
        loader.startThread();
        // Pumping, rather than blocking on the thread, is essential: the loader's request for a
        // plug-in is answered by the message thread, which is this one.
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return ! loader.isThreadRunning(); }, 30000));
        ASSERT_NE (loader.loaded, nullptr);
        EXPECT_NE (pluginOf (*loader.loaded), nullptr);
        loader.loaded = nullptr;
    }

    {
        // The message thread does not run the loader's requests here.
        Loader loader (file, editID);
        loader.startThread();
        loader.signalThreadShouldExit();
        // This call blocks the message thread, so the loader's request cannot be served and its
        // only way out is to notice the exit signal. Whether it got a plug-in is not checked, only
        // that it ends.
        EXPECT_TRUE (loader.waitForThreadToExit (30000)) << "the loading thread waited for the busy message thread";
        // Messages the loader posted in the meantime are run while its Edit still exists, before
        // it is deleted below.
        fervaline_test::deliverPendingMessages();
        loader.loaded = nullptr;
    }
}

TEST_F (ClipEffectsTest, AHostedPluginRendersAsAPluginEffect)
{
    FilterManager::resetForTests();
    auto& plugins = *FilterManager::getInstance();
    plugins.initialise();
    auto gain = fervaline_test::TestPluginBundles::describe (fervaline_test::TestPluginBundles::gain());
    ASSERT_EQ (gain.name, "FvTest Gain");
    // The description joins the known list before the Edit that refers to the plug-in is opened.
    plugins.getKnownPluginList().addType (gain);

    auto noise = makeItem ("noise", { "synth", "0.5", "whitenoise", "vol", "0.5" });
    // The text is placed inside an EFFECT element, and an XML declaration is allowed only at the
    // very start of a document, so the header is left out.
    auto filterText = VSTPlugin::createState (gain).toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    auto* clip = openWithEffects (noise, "<EFFECT type=\"filter\">" + filterText + "</EFFECT>", 0.5);
    auto* effect = dynamic_cast<FilterEffect*> (clip->getClipEffects()->objects[0]);
    ASSERT_NE (effect, nullptr);
    ASSERT_NE (dynamic_cast<VSTPlugin*> (effect->plugin.get()), nullptr);
    EXPECT_FALSE (effect->plugin->isProcessing());     // off until it renders

    clip->startUpdateTimer();
    auto render = waitForRender (clip);

    // At its default 0 dB the plug-in passes the source through; the one-second pre-roll is not written.
    EXPECT_LE (maxDifferenceInSteps (render, noise->getSourceFile()), 1.0);

    // Its properties are the plug-in's: selected, and its own editor asked for.
    struct CountingOpener  : public PluginWindowState::WindowOpener
    {
        // Returning no window is enough here: the test counts requests and needs nothing on
        // screen.
        std::unique_ptr<PluginWindowConnection::Master> createWindow (PluginWindowState&) override { ++windows; return {}; }
        void resetWindowPosition (PluginWindowState&) override {}
        int windows = 0;
    } opener;

    PluginWindowState::setWindowOpener (&opener);
    SelectionManager selection;
    ASSERT_TRUE (effect->hasProperties());
    effect->propertiesButtonPressed (selection);
    // The opener is a local object behind a static setter, so it is unset before it goes out of
    // scope.
    PluginWindowState::setWindowOpener (nullptr);
    EXPECT_TRUE (selection.isSelected (effect->plugin.get()));
    EXPECT_EQ (opener.windows, 1);

    // The Edit owns the hosted plug-in's clip, so it is destroyed first and the manager is reset
    // after it.
    edit = nullptr;
    FilterManager::resetForTests();
}

TEST_F (ClipEffectsTest, DraggingAVolumeRendersOnceTheMouseIsUp)
{
    auto noise = makeItem ("noise", { "synth", "0.5", "whitenoise" });
    auto* clip = openWithEffects (noise, "<EFFECT type=\"volume\"/>", 0.5);
    auto& list = *clip->getClipEffects();
    auto* volume = dynamic_cast<VolumeEffect*> (list.objects[0]);
    ASSERT_NE (volume, nullptr);
    // The settings changed below live in the state of the effect's plug-in and not in the EFFECT
    // element, so the test also covers changes that arrive by that route.
    ASSERT_NE (volume->plugin, nullptr);

    struct Counter  : public ClipEffects::Listener
    {
        void effectsChanged() override  { ++changes; }
        int changes = 0;
    } counter;

    list.addListener (&counter);
    services.setMouseButtonDown (true);

    for (auto v : { 0.5, 0.6, 0.65 })
        volume->plugin->state.setProperty (IDs::volume, v, &edit->getUndoManager());

    // Four delay periods pass with the button down, so the delay alone would have run out long
    // before. The button state is what must hold the change back.
    fervaline_test::pumpUntil ([&] { return counter.changes > 0; }, 4 * ClipEffects::rerenderDelayMs);
    EXPECT_EQ (counter.changes, 0) << "re-rendered during the drag";

    services.setMouseButtonDown (false);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return counter.changes > 0; }));
    // A further two delay periods would reveal a callback for each of the three values instead of
    // one for the whole drag.
    fervaline_test::pumpUntil ([&] { return counter.changes > 1; }, 2 * ClipEffects::rerenderDelayMs);
    EXPECT_EQ (counter.changes, 1);
    list.removeListener (&counter);
}
