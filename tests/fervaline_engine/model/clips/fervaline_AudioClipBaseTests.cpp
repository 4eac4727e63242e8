/*
 * Checks how audio clips read, correct, store and undo their properties, and how loops, fades,
 * pitch, marks, plugins and beat detection follow from those. A typical test hands clip XML to the
 * fixture through openWith or openOne, fetches a clip by name, calls a setter or action, then
 * compares the clip's state tree or its getters with numbers worked out by hand. The clips, the
 * edit, the track and the undo history are shared through the fixture. Opening again replaces the
 * clips, so pointers and references from before must be fetched anew. The BeatDetector test stands
 * apart and feeds block energies straight to the detector.
 */
#include "fervaline_AudioClipTestFixture.h"

#include <fervaline_engine/model/clips/fervaline_WaveAudioClip.h>
#include <fervaline_engine/model/clips/fervaline_AudioClipLevelChange.h>
#include <fervaline_engine/model/clips/fervaline_BeatDetector.h>
#include <fervaline_engine/model/tempo/fervaline_PitchSequence.h>
#include <fervaline_engine/model/tempo/fervaline_PitchSetting.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/tracks/fervaline_MarkerTrack.h>
#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterCache.h>
#include <fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h>
#include <fervaline_engine/plugins/fervaline_VcaFilter.h>
#include <fervaline_engine/utilities/fervaline_NoteNames.h>
#include <fervaline_engine/utilities/fervaline_LevelHelpers.h>

using namespace fervaline_engine;

using fervaline_test::AudioClips;
using fervaline_test::RenderingClip;

//==============================================================================
TEST_F (AudioClips, StoredValuesAreCorrectedOnLoadAndSavedBack)
{
    // One row gives the raw attribute text for a clip, the property to look at afterwards and the
    // value it must hold once loading has corrected it.
    struct Case { const char* attributes; const char* property; double expected; };

    // The fade rows show a shared scaling rather than a cut of one side: 3 s in plus 2 s out make
    // 5 s on a 4 s clip, so both are multiplied by 4/5, giving 2.4 and 1.6. The stretch rows show
    // that an elastiqueMode already present wins over the timeStretch and stretchMode pair, as in
    // the row that keeps 8.
    const Case cases[] =
    {
        { "elastiqueMode=\"3\"",                                     "elastiqueMode", 6 },
        { "timeStretch=\"1\" stretchMode=\"7\"",                     "elastiqueMode", 7 },
        { "timeStretch=\"1\" stretchMode=\"2\"",                     "elastiqueMode", 6 },
        { "timeStretch=\"0\" stretchMode=\"7\" elastiqueMode=\"8\"", "elastiqueMode", 8 },
        { "pan=\"1.5\"",                                             "pan",           1 },
        { "pan=\"-7\"",                                              "pan",           -1 },
        { "fadeIn=\"3\" fadeOut=\"2\"",                              "fadeIn",        2.4 },
        { "fadeIn=\"3\" fadeOut=\"2\"",                              "fadeOut",       1.6 },
        { "fadeIn=\"-1\"",                                           "fadeIn",        0 },
        { "gain=\"90\"",                                             "gain",          24 },
        { "transpose=\"99\"",                                        "transpose",     24 },
        { "pitchChange=\"-99\"",                                     "pitchChange",   -48 },
        { "loopLength=\"-2\"",                                       "loopLength",    0 },
    };

    // The cases share one edit, so a correction that leaked from one clip to its neighbour would
    // show up as well.
    juce::String clips;

    // Each clip is named after its row, which is how the checks below find it again. Starts 5 s
    // apart with a length of 4 s leave a gap of 1 s, so no clip overlaps the next and touches its
    // fades.
    for (int i = 0; i < juce::numElementsInArray (cases); ++i)
        clips << "<CLIP type=\"wave\" name=\"c" << i << "\" start=\"" << (i * 5) << "\" length=\"4\" "
              << cases[i].attributes << "/>";

    // The last case clip starts at 60 s, so 100 s keeps this one clear of the table. Its fades add
    // up to 2 s of 4 s and need no scaling.
    clips << "<CLIP type=\"wave\" name=\"plain\" start=\"100\" length=\"4\" fadeIn=\"1\" fadeOut=\"1\"/>";
    openWith (clips);

    for (int i = 0; i < juce::numElementsInArray (cases); ++i)
    {
        auto& c = cases[i];
        SCOPED_TRACE (c.attributes);
        auto* audio = clip ("c" + juce::String (i));
        ASSERT_NE (audio, nullptr);
        // The state tree is read instead of a getter, since a getter could limit the value on the
        // way out while the tree still held the bad one.
        EXPECT_NEAR ((double) audio->state[c.property], c.expected, 1.0e-9);
    }

    // What needed no correction is left as it was.
    auto* plain = clip ("plain");
    // An absent property must stay absent: loading may not write defaults into clips that never
    // had them.
    EXPECT_FALSE (plain->state.hasProperty (IDs::pan));
    EXPECT_FALSE (plain->state.hasProperty (IDs::elastiqueMode));
    EXPECT_EQ ((double) plain->state[IDs::fadeIn], 1.0);

    // An assertion, because the rest of the test reads the file that this save writes.
    ASSERT_TRUE (quietSave (*edit, true));
    EXPECT_EQ (xmllint (editFile), juce::String());

    for (int i = 0; i < juce::numElementsInArray (cases); ++i)
    {
        auto& c = cases[i];
        SCOPED_TRACE (juce::String ("saved: ") + c.attributes);
        // The same numbers must come out of the file as out of the tree, which proves that the
        // corrections went through the save.
        EXPECT_NEAR (savedAttribute ("c" + juce::String (i), c.property).getDoubleValue(), c.expected, 1.0e-9);
    }

    EXPECT_EQ (savedAttribute ("plain", "pan"), juce::String());

    // Reopened, the corrected file loads as saved.
    edit = std::make_unique<Edit> (Edit::noPlayback, nullptr, 1, ProjectItemID (77, project->getProjectId()), editFile);
    // The track belonged to the edit that was just replaced, so it has to be taken from the new
    // one before clip() is used again.
    track = collectAudioTracks (*edit)[0];
    // Row 0 stored the old mode 3, was saved as 6 and must now load as the mode that 6 stands for.
    EXPECT_EQ (clip ("c0")->getTimeStretchMode(), TimeStretcher::elastiquePro);
    EXPECT_EQ (clip ("c4")->getPan(), 1.0f);
}

TEST_F (AudioClips, BadTextsReadAsDefaults)
{
    // The gain of "a" can be parsed as a real not-a-number, while "loud" has no number in it. Both
    // have to end at 0 dB, a factor of 1.
    openWith ("<CLIP type=\"wave\" name=\"a\" length=\"4\" channels=\"x\" elastiqueOptions=\"garbage\" gain=\"nan\"/>"
              "<CLIP type=\"wave\" name=\"loud\" start=\"10\" length=\"4\" gain=\"loud\"/>"
              "<CLIP type=\"wave\" name=\"b\" start=\"5\" length=\"4\" channels=\"r\" elastiqueOptions=\"1/1/0/1/32\"/>");

    auto* a = clip ("a");
    EXPECT_TRUE (a->isLeftChannelActive());
    EXPECT_TRUE (a->isRightChannelActive());
    EXPECT_EQ (a->getElastiqueProOptions(), TimeStretcher::ElastiqueProOptions());
    // This comparison fails for a not-a-number by itself, since such a value is unequal to
    // everything, including itself.
    EXPECT_EQ (a->getGainDB(), 0.0f);
    EXPECT_EQ (a->getGain(), 1.0f);
    // The live level is checked separately from the clip's own gain, because a not-a-number here
    // would spread through every sample multiplied by it.
    EXPECT_TRUE (std::isfinite (a->getLiveClipLevel().getGain()));

    EXPECT_EQ (clip ("loud")->getGain(), 1.0f);

    // The control: good texts are read.
    auto* b = clip ("b");
    EXPECT_FALSE (b->isLeftChannelActive());
    EXPECT_TRUE (b->isRightChannelActive());
    // Only the difference from the defaults is checked, which is enough to show that the text was
    // not dropped.
    EXPECT_NE (b->getElastiqueProOptions(), TimeStretcher::ElastiqueProOptions());
}

TEST_F (AudioClips, SettersClampAndWriteOnlyChanges)
{
    // The setter is a function rather than a value, so that a row can make two calls in a row on
    // the same clip.
    struct Case
    {
        const char* name;
        std::function<void (AudioClipBase&)> set;
        juce::Identifier property;
        double expected;
    };

    // Rows with two calls first move the value away from its default. An absent property also
    // reads as 0, so setPan (0.005f) alone would pass even if it wrote nothing; after setPan
    // (0.5f) the 0 must really come from the snap. The not-a-number gain starts from -6 for the
    // same reason.
    const Case cases[] =
    {
        { "pan below 0.01 snaps to the centre", [] (AudioClipBase& c) { c.setPan (0.5f); c.setPan (0.005f); },  IDs::pan, 0 },
        { "pan just above the snap stays",      [] (AudioClipBase& c) { c.setPan (-0.02f); },                  IDs::pan, -0.02 },
        { "pan beyond the right",               [] (AudioClipBase& c) { c.setPan (2.0f); },                    IDs::pan, 1 },
        { "gain above +24 dB",                  [] (AudioClipBase& c) { c.setGainDB (30.0f); },                IDs::gain, 24 },
        { "gain below -100 dB",                 [] (AudioClipBase& c) { c.setGainDB (-200.0f); },              IDs::gain, -100 },
        { "gain not a number",                  [] (AudioClipBase& c) { c.setGainDB (-6.0f); c.setGainDB (std::nanf ("")); }, IDs::gain, 0 },
        { "transpose beyond two octaves",       [] (AudioClipBase& c) { c.setTransposeSemiTones (30); },       IDs::transpose, 24 },
        { "pitch change beyond four octaves",   [] (AudioClipBase& c) { c.setPitchChange (-60.0f); },          IDs::pitchChange, -48 },
        { "an old stretch mode",                [] (AudioClipBase& c) { c.setTimeStretchMode ((TimeStretcher::Mode) 3); }, IDs::elastiqueMode, 6 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A clip is opened for each row, so the value set by one row is not the starting point of
        // the next.
        auto* audio = openOne();
        c.set (*audio);
        // The setters take floats and the tree is read as a double, so -0.02f is not exactly
        // -0.02. The tolerance is wider than in the loading test to allow for that.
        EXPECT_NEAR ((double) audio->state[c.property], c.expected, 1.0e-6);
    }

    // Setting what is already there adds no undo step.
    auto* audio = openOne ("pan=\"0.5\" gain=\"-3\"");
    // History is emptied after opening, so that canUndo() below can only report what the four
    // setters do.
    undo().clearUndoHistory();
    audio->setPan (0.5f);
    audio->setGainDB (-3.0f);
    // The clip was opened without a mute or stretch attribute, so this call and the next set what
    // an absent property already means. They must not write the default out as a change.
    audio->setMuted (false);
    audio->setTimeStretchMode (TimeStretcher::disabled);
    EXPECT_FALSE (undo().canUndo());

    // The counterpart: a real change does reach the undo history, so the check above did not pass
    // merely because nothing is ever recorded.
    audio->setPan (0.25f);
    EXPECT_TRUE (undo().canUndo());
}

TEST_F (AudioClips, TheLiveLevelFollowsEveryChangeIncludingUndo)
{
    auto* audio = openOne ("gain=\"-6.0206\" pan=\"-0.5\"");
    // Fetched once and never again. The later checks read this same object, so they pass only if
    // it follows the clip instead of holding a snapshot.
    auto level = audio->getLiveClipLevel();

    // -6.0206 dB is 10^(-6.0206 / 20), which is 0.5 within the tolerance.
    EXPECT_NEAR (level.getGain(), 0.5f, 1.0e-4f);
    EXPECT_EQ (level.getPan(), -0.5f);

    // Gain and pan share this step and the mute gets its own. The first undo below therefore lifts
    // only the mute, and the second takes gain and pan back together.
    undo().beginNewTransaction();
    audio->setGainDB (0.0f);
    audio->setPan (0.5f);
    EXPECT_NEAR (level.getGain(), 1.0f, 1.0e-6f);
    EXPECT_EQ (level.getPan(), 0.5f);

    undo().beginNewTransaction();
    audio->setMuted (true);
    // Muting shows up as a live gain of 0 while the clip keeps its stored gain, which is why
    // undoing the mute brings 1.0 back.
    EXPECT_EQ (level.getGain(), 0.0f);

    undo().undo();
    EXPECT_NEAR (level.getGain(), 1.0f, 1.0e-6f);

    undo().undo();
    // Undo changes the tree without going through the setters, so the live level has to react to
    // the tree itself.
    EXPECT_NEAR (level.getGain(), 0.5f, 1.0e-4f);
    EXPECT_EQ (level.getPan(), -0.5f);
}

TEST_F (AudioClips, LevelChangesOfTheSameClipsAndLevelMergeIntoOneUndoStep)
{
    using Level = AudioClipLevelChange::Level;
    openWith ("<CLIP type=\"wave\" name=\"a\" start=\"0\" length=\"2\" source=\"$tone\" gain=\"-6\"/>"
              "<CLIP type=\"wave\" name=\"b\" start=\"3\" length=\"2\" source=\"$tone\" gain=\"-12\" pan=\"0.5\"/>");
    auto* a = clip ("a");
    auto* b = clip ("b");
    const juce::Array<AudioClipBase*> both { a, b };
    // Taken before the first change, to see that the level object of a clip also follows changes
    // made through the action, its merging and its undo.
    const auto liveB = b->getLiveClipLevel();

    // Puts gain a, gain b, pan a and pan b into one text, so that a single comparison also catches
    // a change to a value that should have stayed put.
    auto levels = [&]
    {
        return juce::String (a->getGainDB()) + " " + juce::String (b->getGainDB()) + " "
                 + juce::String (a->getPan()) + " " + juce::String (b->getPan());
    };

    // Starts a clean step, so the action counts below include nothing from opening the clips.
    undo().beginNewTransaction();
    // Values are paired with clips by position: a gets -3 and b gets -9. The next call has the
    // same level and the same clips, so it should fold into this action.
    AudioClipLevelChange::apply (Level::gainDb, both, { -3.0f, -9.0f });
    AudioClipLevelChange::apply (Level::gainDb, both, { 0.0f, 30.0f });     // limited as the setter limits
    EXPECT_EQ (levels(), "0 24 0 0.5");
    // Two calls, one action. Dragging a fader makes many such calls, and without merging each
    // would be kept as an action of its own.
    EXPECT_EQ (undo().getNumActionsInCurrentTransaction(), 1);
    EXPECT_NEAR (liveB.getGain(), juce::Decibels::decibelsToGain (24.0f), 1.0e-3f);

    // Another level, or other clips, are actions of their own in the same step.
    AudioClipLevelChange::apply (Level::pan, both, { 0.005f, -2.0f });
    // The pan call before this follows the pan setter's limits: 0.005 snaps to 0 and -2 stops at
    // -1. This gain call names only a, a different set of clips from the first action, so it may
    // not merge with it.
    AudioClipLevelChange::apply (Level::gainDb, { a }, { -1.0f });
    EXPECT_EQ (levels(), "-1 24 0 -1");
    // One merged gain action for both clips, one pan action for both, one gain action for a alone.
    EXPECT_EQ (undo().getNumActionsInCurrentTransaction(), 3);

    // One undo takes the step back to before its first change; redo brings its last values.
    ASSERT_TRUE (undo().undo());
    // The merged action has to remember the values from before its first call, -6 and -12. If it
    // kept those of the last merge, undo would stop at -3 and -9.
    EXPECT_EQ (levels(), "-6 -12 0 0.5");
    EXPECT_NEAR (liveB.getGain(), juce::Decibels::decibelsToGain (-12.0f), 1.0e-4f);
    ASSERT_TRUE (undo().redo());
    EXPECT_EQ (levels(), "-1 24 0 -1");

    // A new step does not merge with the one before.
    undo().beginNewTransaction();
    // Same level and same clips as the first action, but in a new step. If it merged across the
    // boundary, undo would run back to -6 and -12 instead of -1 and 24.
    AudioClipLevelChange::apply (Level::gainDb, both, { -2.0f, -2.0f });
    ASSERT_TRUE (undo().undo());
    EXPECT_EQ (levels(), "-1 24 0 -1");
}

TEST_F (AudioClips, ChannelSwitchesAlwaysLeaveOneChannel)
{
    // The stored text names the only active channel, and an empty one means both. The two flags
    // choose which switch is used and whether it is turned on or off.
    struct Case { const char* stored; bool left; bool on; const char* expected; };

    // Switching off the last active channel turns the other one on: with "r" stored, right off
    // gives "l" and not silence. With both active, left off simply leaves "r". Switching the
    // missing channel on returns to the empty text.
    const Case cases[] =
    {
        { "",  true,  false, "r" },
        { "",  false, false, "l" },
        { "r", true,  true,  "" },
        { "l", false, true,  "" },
        { "l", true,  true,  "l" },     // already on: nothing written
        { "r", false, false, "l" },
        { "l", true,  false, "r" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + c.stored + "\" " + (c.left ? "left " : "right ") + (c.on ? "on" : "off"));
        auto* audio = openOne ("channels=\"" + juce::String (c.stored) + "\"");

        if (c.left)
            audio->setLeftChannelActive (c.on);
        else
            audio->setRightChannelActive (c.on);

        EXPECT_EQ (audio->state[IDs::channels].toString(), c.expected);
        // Reads the rule back through the getters, so text and getters must agree that something
        // still plays.
        EXPECT_TRUE (audio->isLeftChannelActive() || audio->isRightChannelActive());
    }
}

//==============================================================================
TEST_F (AudioClips, LoopsInSecondsAreClampedByTheSource)
{
    auto* audio = openOne();
    // A start of 1 s is kept, but the length of 500 s is cut to the limit of 200 s.
    audio->setLoopRange ({ 1.0, 501.0 });
    EXPECT_EQ (audio->getLoopStart(), 1.0);
    EXPECT_EQ (audio->getLoopLength(), 200.0);     // 50 x the 4 s source
    EXPECT_TRUE (audio->isLooping());
    EXPECT_FALSE (audio->isLoopingInBeats());

    // The start is limited by the length of the source, 10 s becoming 4 s, and the loop keeps its
    // own length of 1 s rather than its end.
    audio->setLoopRange ({ 10.0, 11.0 });
    EXPECT_EQ (audio->getLoopStart(), 4.0);
    EXPECT_EQ (audio->getLoopLength(), 1.0);

    // At double speed the 4 s source lasts 2 s on the timeline, so the length limit halves as
    // well: 50 x 2 = 100. The negative start goes to 0.
    audio = openOne ("speed=\"2\"");
    audio->setLoopRange ({ -1.0, 499.0 });
    EXPECT_EQ (audio->getLoopStart(), 0.0);
    EXPECT_EQ (audio->getLoopLength(), 100.0);
}

TEST_F (AudioClips, LoopsInBeatsAreClampedAndTurnTempoFollowingOn)
{
    auto* audio = openOne ("speed=\"1.5\"", "<LOOPINFO numBeats=\"8\"/>");
    // The start of 10 is limited to the source's 8 beats and the length of 20 comes out as 16.
    audio->setLoopRangeBeats ({ 10.0, 30.0 });

    EXPECT_EQ ((double) audio->state[IDs::loopStartBeats], 8.0);
    EXPECT_EQ ((double) audio->state[IDs::loopLengthBeats], 16.0);
    EXPECT_TRUE (audio->getAutoTempo());
    EXPECT_TRUE (audio->isLoopingInBeats());
    // Tempo following sets the speed itself, so the clip's own ratio of 1.5 must go back to 1.
    EXPECT_EQ (audio->getSpeedRatio(), 1.0);

    // A loop in seconds is replaced, not converted over the new beats.
    audio = openOne ("loopStart=\"1\" loopLength=\"1\"", "<LOOPINFO numBeats=\"8\"/>");
    // Turning tempo following on normally converts a loop in seconds to beats. Here that
    // conversion must not overwrite the requested 0 and 6 with values made from the old 1 s loop.
    audio->setLoopRangeBeats ({ 0.0, 6.0 });
    EXPECT_EQ ((double) audio->state[IDs::loopStartBeats], 0.0);
    EXPECT_EQ ((double) audio->state[IDs::loopLengthBeats], 6.0);
    EXPECT_EQ ((double) audio->state[IDs::loopLength], 0.0);
}

TEST_F (AudioClips, SwitchingTempoFollowingConvertsTheLoop)
{
    // At two beats a second, the start of 0.5 s is beat 1 and the length of 2 s is 4 beats.
    auto* audio = openOne ("loopStart=\"0.5\" loopLength=\"2\"");

    undo().beginNewTransaction();
    audio->setAutoTempo (true);
    EXPECT_EQ ((double) audio->state[IDs::loopStartBeats], 1.0);
    EXPECT_EQ ((double) audio->state[IDs::loopLengthBeats], 4.0);
    // Only one pair of properties is in use at a time. The seconds go to 0 once the beats hold the
    // loop, otherwise the clip would describe two loops.
    EXPECT_EQ ((double) audio->state[IDs::loopLength], 0.0);
    EXPECT_EQ ((double) audio->state[IDs::loopStart], 0.0);
    // The getters still answer in seconds, so callers need not know which pair is stored.
    EXPECT_EQ (audio->getLoopLength(), 2.0);
    EXPECT_EQ (audio->getLoopRange(), juce::Range<double> (0.5, 2.5));

    // A step of its own, so that the undo below reverts only the switch back to seconds.
    undo().beginNewTransaction();
    audio->setAutoTempo (false);
    EXPECT_EQ ((double) audio->state[IDs::loopLength], 2.0);
    EXPECT_EQ ((double) audio->state[IDs::loopStart], 0.5);
    EXPECT_EQ ((double) audio->state[IDs::loopLengthBeats], 0.0);

    // Undo restores the beats without converting a second time.
    undo().undo();
    EXPECT_TRUE (audio->getAutoTempo());
    EXPECT_EQ ((double) audio->state[IDs::loopLengthBeats], 4.0);
    EXPECT_EQ ((double) audio->state[IDs::loopLength], 0.0);
}

TEST_F (AudioClips, MaximumLengthAndLoopChanges)
{
    openWith ("<CLIP type=\"wave\" name=\"looping\" length=\"4\" source=\"$tone\" loopLength=\"1\"/>"
              "<CLIP type=\"wave\" name=\"nosource\" start=\"5\" length=\"4\"/>"
              "<CLIP type=\"wave\" name=\"fast\" start=\"10\" length=\"1\" speed=\"2\" source=\"$tone\"/>");

    // A looping clip can outgrow its source, and a clip with no source has no audio to limit it,
    // so both get large fixed limits. The third is limited by its audio: 4 s at double speed last
    // 2 s.
    EXPECT_EQ (clip ("looping")->getMaximumLength(), 172800.0);
    EXPECT_EQ (clip ("nosource")->getMaximumLength(), 100000.0);
    EXPECT_EQ (clip ("fast")->getMaximumLength(), 2.0);

    // A new speed scales the loop.
    auto* audio = openOne ("loopStart=\"1\" loopLength=\"2\"");
    // The loop should cover the same audio as before. At double speed that audio passes in half
    // the time, so 1 s and 2 s become 0.5 s and 1 s.
    audio->setSpeedRatio (2.0);
    EXPECT_EQ (audio->getLoopStart(), 0.5);
    EXPECT_EQ (audio->getLoopLength(), 1.0);

    // Three loops of what the clip shows.
    audio = openOne ("length=\"2\" offset=\"0.5\"");
    // The 2 s that the clip shows, from 0.5 s on, become the loop, and the clip grows to 3 x 2 = 6
    // s. The offset moves into the loop start, and leaving it at 0.5 too would count it twice.
    audio->setNumberOfLoops (3);
    EXPECT_EQ (audio->getLoopStart(), 0.5);
    EXPECT_EQ (audio->getLoopLength(), 2.0);
    EXPECT_EQ (audio->getLength(), 6.0);
    EXPECT_EQ (audio->getOffset(), 0.0);

    // Looping off keeps one loop of audio.
    audio = openOne ("loopStart=\"1\" loopLength=\"1.5\"");
    // The clip keeps sounding like its first pass: the loop start of 1 s turns into the offset,
    // and the length shrinks to the 1.5 s of one loop.
    audio->disableLooping();
    EXPECT_FALSE (audio->isLooping());
    EXPECT_EQ (audio->getLength(), 1.5);
    EXPECT_EQ (audio->getOffset(), 1.0);

    // A mode that cannot loop ends the loop.
    audio = openOne ("loopStart=\"1\" loopLength=\"1.5\"");
    audio->setTimeStretchMode (TimeStretcher::melodyne);
    EXPECT_FALSE (audio->isLooping());
}

TEST_F (AudioClips, EditTimesMapToSourceTimes)
{
    // 16 beats over the 4 s tone: 4 source beats a second, against the Edit's 2 (120 bpm).
    struct Case { const char* attributes; double time; double expected; };

    // Row 1: (1 + 0.5) x 2 = 3 s. Row 2: 3 + 0.25 wraps in the 2 s loop to 1.25, plus the loop
    // start of 1 gives 2.25. Row 3: 1.5 s are 3 beats of the edit, and 3 source beats at 4 a
    // second are 0.75 s. Row 4: 3 s are 6 beats, wrapped by 4 to 2, plus the start of 2 gives beat
    // 4, or 1 s.
    const Case cases[] =
    {
        { "offset=\"0.5\" speed=\"2\"",                                           1.0, 3.0 },
        { "offset=\"0.25\" loopStart=\"1\" loopLength=\"2\"",                     3.0, 2.25 },
        { "offset=\"0.5\" autoTempo=\"1\"",                                       1.0, 0.75 },
        { "autoTempo=\"1\" loopStartBeats=\"2\" loopLengthBeats=\"4\"",           3.0, 1.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto* audio = openOne (c.attributes, "<LOOPINFO numBeats=\"16\"/>");
        EXPECT_NEAR (audio->editTimeToSourceTime (c.time), c.expected, 1.0e-9);
    }
}

//==============================================================================
TEST_F (AudioClips, FadeSettersKeepBothFadesInsideTheClip)
{
    auto* audio = openOne ("fadeOut=\"3\"");
    // The fade being set wins and the other gives way: 2 s in leave only 2 s of the 4 s clip, so
    // the fade-out drops from 3 to 2.
    audio->setFadeIn (2.0);
    EXPECT_EQ ((double) audio->state[IDs::fadeIn], 2.0);
    EXPECT_EQ ((double) audio->state[IDs::fadeOut], 2.0);

    // Taken to the extreme, the new fade is limited to the clip's 4 s and nothing is left for the
    // other.
    audio->setFadeOut (10.0);
    EXPECT_EQ ((double) audio->state[IDs::fadeOut], 4.0);
    EXPECT_EQ ((double) audio->state[IDs::fadeIn], 0.0);

    audio->setFadeOut (1.0);
    // Only a fade shorter than the minimum is raised. The fade-in goes from 0 to 5 ms, the
    // fade-out of 1 s is left alone.
    audio->applyMinimumFades();
    EXPECT_EQ ((double) audio->state[IDs::fadeIn], 0.005);
    EXPECT_EQ ((double) audio->state[IDs::fadeOut], 1.0);

    undo().clearUndoHistory();
    // Linear is already the type in force, so setting it must leave no undo step.
    audio->setFadeInType (linearFade);
    EXPECT_FALSE (undo().canUndo());
    audio->setFadeInType (sCurveFade);
    EXPECT_EQ ((int) audio->state[IDs::fadeInType], 4);
}

TEST_F (AudioClips, OverlappingNeighboursAreFoundWithATolerance)
{
    // The flags say whether each clip should find the other. They are kept apart because the
    // search forwards and the search backwards could disagree near the tolerance.
    struct Case { double secondStart; bool firstSeesNext; bool secondSeesPrevious; };

    // The first clip ends at 4 s. A second start of 3.985 overlaps by 15 ms and counts, 3.995
    // overlaps by 5 ms and does not.
    const Case cases[] =
    {
        { 3.0,   true,  true },
        { 3.985, true,  true },
        { 3.995, false, false },     // touching within 10 ms is no overlap
        { 4.0,   false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.secondStart);
        openWith ("<CLIP type=\"wave\" name=\"a\" start=\"0\" length=\"4\" autoCrossfade=\"1\"/>"
                  "<CLIP type=\"wave\" name=\"b\" start=\"" + juce::String (c.secondStart) + "\" length=\"4\" autoCrossfade=\"1\"/>");

        auto* a = clip ("a");
        auto* b = clip ("b");
        // Index 1 asks for the neighbour after the clip and index 0 for the one before. Comparing
        // with the expected clip first turns the answer into a bool that the table can hold.
        EXPECT_EQ (a->getOverlappingClip (1) == b, c.firstSeesNext);
        EXPECT_EQ (b->getOverlappingClip (0) == a, c.secondSeesPrevious);
        EXPECT_EQ (a->getOverlappingClip (0), nullptr);
        EXPECT_EQ (b->getOverlappingClip (1), nullptr);

        // Called on the second clip only, yet the fade-out of the first must change too, since a
        // crossfade needs both sides. Without an overlap both fades stay at 0.
        b->updateAutoCrossfades (true);
        EXPECT_NEAR (a->getFadeOut(), c.firstSeesNext ? 4.0 - c.secondStart : 0.0, 1.0e-9);
        EXPECT_NEAR (b->getFadeIn(), c.secondSeesPrevious ? 4.0 - c.secondStart : 0.0, 1.0e-9);
    }

    // A loaded clip crossfades at once; switching crossfades on brings both neighbours into step.
    openWith ("<CLIP type=\"wave\" name=\"a\" start=\"0\" length=\"4\" autoCrossfade=\"1\"/>"
              "<CLIP type=\"wave\" name=\"b\" start=\"3.5\" length=\"4\"/>");
    // The fade is updated some time after loading, so the test waits for it instead of checking at
    // once. Clip b starts 0.5 s before a ends, and a fades although b has its own crossfade
    // switched off.
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return clip ("a")->getFadeOut() == 0.5; }));
    EXPECT_EQ (clip ("b")->getFadeIn(), 0.0);
    clip ("b")->setAutoCrossfade (true);
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return clip ("b")->getFadeIn() == 0.5 && clip ("a")->getFadeOut() == 0.5; }));

    // A clip inside another is no neighbour at either end.
    openWith ("<CLIP type=\"wave\" name=\"a\" start=\"0\" length=\"4\"/>"
              "<CLIP type=\"wave\" name=\"b\" start=\"1\" length=\"2\"/>");
    // Clip b runs from 1 to 3 s inside a, so neither end of a meets an end of b and there is no
    // stretch to crossfade over.
    EXPECT_EQ (clip ("a")->getOverlappingClip (1), nullptr);
    EXPECT_EQ (clip ("b")->getOverlappingClip (0), nullptr);
}

TEST_F (AudioClips, FadesCopiedToTheVolumeAutomation)
{
    // Opens a fresh clip with the given fade and returns the parameter that the copy will write
    // to. The reference belongs to what was just opened, so it must be taken again after each
    // call.
    auto setUp = [&] (const juce::String& attributes) -> AutomatableParameter&
    {
        openWith ("<CLIP type=\"wave\" name=\"c\" start=\"1\" length=\"4\" " + attributes + "/>");
        // Without a volume filter on the track the copy has nowhere to write and only reports a
        // problem, so it goes in before any fade is copied.
        track->getPluginList().insertFilter (VolumeAndPanFilter::createState(), -1);
        return *track->getPluginList().getVolumeAndPanFilter()->getVolumeParameter();
    };

    struct Case { const char* attributes; bool fadeIn; int numPoints; double firstTime; double lastTime; bool risingFromZero; };

    // The clip runs from 1 to 5 s, so a 2 s fade-out covers 3 to 5. A linear fade needs just its
    // two ends, while a curved one is drawn with 10 points, that is nine equal pieces.
    const Case cases[] =
    {
        { "fadeIn=\"1\"",                      true,  2,  1.0, 2.0, true },
        { "fadeIn=\"1\" fadeInType=\"2\"",     true,  10, 1.0, 2.0, true },
        { "fadeOut=\"1\"",                     false, 2,  4.0, 5.0, false },
        { "fadeOut=\"2\" fadeOutType=\"2\"",   false, 10, 3.0, 5.0, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto& param = setUp (c.attributes);
        // Read before the copy: the fade has to start from or arrive at the level the track
        // already had, not at a fixed full level.
        auto level = param.getCurrentValue();
        auto* audio = clip ("c");
        audio->copyFadeToAutomation (c.fadeIn);

        auto& curve = param.getCurve();
        ASSERT_EQ (curve.getNumPoints(), c.numPoints);
        EXPECT_NEAR (curve.getPointTime (0), c.firstTime, 1.0e-6);
        EXPECT_NEAR (curve.getPointTime (c.numPoints - 1), c.lastTime, 1.0e-6);
        EXPECT_NEAR (curve.getPointValue (0), c.risingFromZero ? 0.0f : level, 1.0e-6);
        EXPECT_NEAR (curve.getPointValue (c.numPoints - 1), c.risingFromZero ? level : 0.0f, 1.0e-6);
        // The clip's own fade is removed once it lives in the automation, otherwise the audio
        // would be faded twice.
        EXPECT_EQ (c.fadeIn ? audio->getFadeIn() : audio->getFadeOut(), 0.0);
        // The track switches to showing the parameter that was written, so the new curve is the
        // one on view.
        EXPECT_EQ (track->getCurrentAutomationParameter(), &param);
    }

    // Convex: sin of each ninth of a quarter turn.
    {
        auto& param = setUp ("fadeIn=\"1\" fadeInType=\"2\"");
        clip ("c")->copyFadeToAutomation (true);
        // Point 4 lies 4/9 of the way through, at 40 degrees, so its value is about 0.643 of point
        // 9, which holds the full level.
        EXPECT_NEAR (param.getCurve().getPointValue (4), param.getCurve().getPointValue (9) * std::sin (4.0 / 9.0 * juce::MathConstants<double>::halfPi), 1.0e-5);
    }

    // Existing automation in the range is kept when the user cancels.
    auto& param = setUp ("fadeIn=\"1\"");
    // A point at 1.5 s falls inside the fade from 1 to 2 s, which makes the copy ask before it
    // overwrites.
    param.getCurve().addPoint (1.5, 0.2f, 0.0f);
    // The answer is queued before the call because the question is asked during it. 0 cancels here
    // and 1 further down accepts.
    services.addAnswer (0);
    clip ("c")->copyFadeToAutomation (true);
    EXPECT_EQ (param.getCurve().getNumPoints(), 1);
    // Cancelling must leave both sides alone: the curve keeps its one point and the clip its fade.
    EXPECT_EQ (clip ("c")->getFadeIn(), 1.0);
    ASSERT_EQ (services.getShownItems().back().kind, "okCancel");
    EXPECT_EQ (services.getShownItems().back().title, "Overwrite Existing Automation?");

    services.addAnswer (1);
    clip ("c")->copyFadeToAutomation (true);
    EXPECT_EQ (clip ("c")->getFadeIn(), 0.0);
    // Halfway through a linear fade the value is half of the final one. The old point of 0.2 would
    // have bent the curve here, so this also shows that it is gone.
    EXPECT_NEAR (param.getCurve().getValueAt (1.5), param.getCurve().getValueAt (2.0) * 0.5f, 1.0e-5);
}

TEST_F (AudioClips, FadesThatCannotBeCopiedSaySo)
{
    // The number of messages is checked exactly below, so anything shown earlier has to be cleared
    // first.
    services.clearShownItems();
    openWith ("<CLIP type=\"wave\" name=\"c\" start=\"1\" length=\"4\"/>");
    // This track has no volume filter either, yet the message is about the missing fade, so the
    // fade is looked at before the filter.
    clip ("c")->copyFadeToAutomation (true);

    openWith ("<CLIP type=\"wave\" name=\"c\" start=\"1\" length=\"4\" fadeOut=\"1\"/>");
    clip ("c")->copyFadeToAutomation (false);
    // A failed copy must not remove the fade, or the clip would lose it with nothing in its place.
    EXPECT_EQ (clip ("c")->getFadeOut(), 1.0);

    auto shown = services.getShownItems();
    // Asserted because the lines below index into the list. The messages come in the order of the
    // two calls.
    ASSERT_EQ (shown.size(), 2u);
    EXPECT_EQ (shown[0].kind, "bubble");
    EXPECT_EQ (shown[0].text, "Could not create automation.\r\n\r\nNo fade found for this clip");
    EXPECT_EQ (shown[1].text, "Could not create automation.\r\n\r\nNo volume filter was found for this track, please insert one and try again");
}

//==============================================================================
TEST_F (AudioClips, AutomaticPitchFoldsTheKeyDistanceIntoATritone)
{
    // The expected value is the clip's own transposition, plus the folded distance from root to
    // key when includeAutoPitch is set.
    struct Case { int key; int root; int transpose; bool includeAutoPitch; int expected; };

    // The distance is folded into -6 to 6 by whole octaves, with both ends kept as they are. Key
    // 67 is 7 above the root and becomes 7 - 12 = -5; key 53 is 7 below and becomes 5. Key 79 is
    // 19 above, which folds to -5, and the clip's own 2 is added afterwards for -3.
    const Case cases[] =
    {
        { 60, 60, 0, true, 0 },
        { 66, 60, 0, true, 6 },
        { 67, 60, 0, true, -5 },
        { 54, 60, 0, true, -6 },
        { 53, 60, 0, true, 5 },
        { 79, 60, 2, true, -3 },
        { 48, 60, 0, true, 0 },
        { 67, 60, 3, false, 3 },
        { 67, -1, 1, true, 1 },     // no root: nothing to follow
    };

    // One clip serves all rows, which is fine because each row sets the key, the root and the
    // transposition again.
    auto* audio = openOne ("autoPitch=\"1\"");

    for (auto& c : cases)
    {
        SCOPED_TRACE ("key " + juce::String (c.key) + " root " + juce::String (c.root));
        edit->getPitchSequence().getPitch (0)->setPitch (c.key);
        audio->getLoopInfo().setIntProperty (LoopInfo::rootNoteID, c.root);
        audio->setTransposeSemiTones (c.transpose);
        EXPECT_EQ (audio->getTransposeSemitones (c.includeAutoPitch), c.expected);
    }
}

TEST_F (AudioClips, PitchAndRootNoteMenus)
{
    EXPECT_EQ (getNoteNameSharpAndFlat (60), "C");
    EXPECT_EQ (getNoteNameSharpAndFlat (61), "C# / Db");
    // Negative notes have to wrap as well. In C++ -1 % 12 is -1, so a plain remainder would not
    // land on B.
    EXPECT_EQ (getNoteNameSharpAndFlat (-1), "B");

    auto* audio = openOne();
    auto plain = audio->getPitchChoices();
    // From +24 down to -24 including 0 makes 49 entries, highest first, so entry i stands for 24 -
    // i semitones.
    ASSERT_EQ (plain.size(), 49);
    EXPECT_EQ (plain[0], "+24");
    EXPECT_EQ (plain[24], "0");
    EXPECT_EQ (plain[48], "-24");

    // Only with a root note known can an entry say which note it leads to.
    audio->getLoopInfo().setIntProperty (LoopInfo::rootNoteID, 60);
    auto named = audio->getPitchChoices();
    ASSERT_EQ (named.size(), 49);
    EXPECT_EQ (named[0], "+24 : C");
    EXPECT_EQ (named[23], "+1 : C# / Db");
    EXPECT_EQ (named[24], "0 : C");
    EXPECT_EQ (named[25], "-1 : B");

    // Following the key, the names start from the Edit's key.
    edit->getPitchSequence().getPitch (0)->setPitch (62);
    audio->setAutoPitch (true);
    // The root is still 60, so without the edit's key of 62 this entry would read C as it did
    // above.
    EXPECT_EQ (audio->getPitchChoices()[24], "0 : D");

    auto roots = audio->getRootNoteChoices();
    // One entry for no root plus the twelve notes, so a note sits one place after its number
    // within the octave.
    ASSERT_EQ (roots.size(), 13);
    EXPECT_EQ (roots[0], "<None>");
    EXPECT_EQ (roots[1], "C");
    EXPECT_EQ (roots[12], "B");
}

TEST_F (AudioClips, ClipPluginsAreLimitedToFive)
{
    auto* audio = openOne();
    // No filter at all is refused with a reason as text, not with a crash.
    EXPECT_EQ (audio->canAddClipPlugin (nullptr), "Can't add this kind of filter to a clip!");

    // Six attempts for five places: the first five must succeed and the last must report failure.
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (i);
        auto plugin = edit->getPluginCache().getOrCreateFilterFor (VolumeAndPanFilter::createState());
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (audio->addClipPlugin (plugin.get(), nullptr), i < 5);
    }

    juce::Array<AudioFilter*> plugins;
    audio->getAllPlugins (plugins);
    EXPECT_EQ (plugins.size(), 5);
    // Clip plugins are stored as children of the clip's own state, which is what lets them be
    // saved with it.
    EXPECT_EQ (audio->state.getChildWithName (IDs::FILTER).isValid(), true);
    // The filter's kind is allowed here, so the refusal can only come from the full clip, and its
    // text differs from the one for a wrong kind.
    EXPECT_EQ (audio->canAddClipPlugin (plugins[0]), "Can't add any more filters to this clip!");
}

TEST_F (AudioClips, KindsThatPlayOnlyOnTracksAreRefusedByTheClipAndItsChain)
{
    auto* audio = openOne();
    auto vca = edit->getPluginCache().getOrCreateFilterFor (VcaFilter::createState());
    ASSERT_NE (vca, nullptr);
    // The premise of the test. If this kind were ever allowed on clips, the refusals below would
    // mean nothing, so it stops here.
    ASSERT_FALSE (vca->allowedOnClips());

    EXPECT_EQ (audio->canAddClipPlugin (vca.get()), "Can't add this kind of filter to a clip!");
    // The question and the action are checked separately, since a caller may add without asking
    // first.
    EXPECT_FALSE (audio->addClipPlugin (vca.get(), nullptr));

    // Straight into the clip's chain (a paste, a drag): refused as well, the tree unchanged.
    EXPECT_EQ (audio->getPluginList()->insertFilter (VcaFilter::createState(), -1), nullptr);
    // A null result alone is not enough, as a filter could be refused after its state had already
    // been put into the tree.
    EXPECT_FALSE (audio->state.getChildWithName (IDs::FILTER).isValid());

    // Control: a kind that may sit on a clip goes in.
    auto volume = edit->getPluginCache().getOrCreateFilterFor (VolumeAndPanFilter::createState());
    EXPECT_EQ (audio->canAddClipPlugin (volume.get()), "");
    EXPECT_TRUE (audio->addClipPlugin (volume.get(), nullptr));
}

TEST_F (AudioClips, ReversingMirrorsOffsetAndLoopInfo)
{
    auto* audio = openOne ("length=\"1\" offset=\"0.5\"", "<LOOPINFO inMarker=\"0\" outMarker=\"-1\"/>");
    // A loop point near the beginning, so that its mirrored place is easy to tell from the
    // original.
    audio->getLoopInfo().addLoopPoint (1000, 0);
    audio->setIsReversed (true);

    EXPECT_EQ (audio->getOffset(), 2.5);    // 4 - 1 - 0.5
    EXPECT_EQ (audio->getLoopInfo().getInMarker(), 0);
    // An out marker of -1 is not a position and must not be mirrored like one.
    EXPECT_EQ (audio->getLoopInfo().getOutMarker(), -1);
    // Loop points are mirrored in samples over the whole source: 176400 - 1000 = 175400.
    EXPECT_EQ (audio->getLoopInfo().getLoopPoint (0).position, 4 * 44100 - 1000);

    // Back again gives the same audio, and so do undo and redo.
    undo().beginNewTransaction();
    audio->setIsReversed (false);
    // The same formula undoes itself: 4 - 1 - 2.5 = 0.5.
    EXPECT_EQ (audio->getOffset(), 0.5);
    EXPECT_EQ (audio->getLoopInfo().getLoopPoint (0).position, 1000);

    undo().undo();
    EXPECT_TRUE (audio->getIsReversed());
    // Undo restores the flag and the offset together. If the restored flag set off another
    // mirroring, the offset would end up at 0.5 again.
    EXPECT_EQ (audio->getOffset(), 2.5);
    EXPECT_EQ (audio->getLoopInfo().getLoopPoint (0).position, 4 * 44100 - 1000);

    undo().redo();
    EXPECT_FALSE (audio->getIsReversed());
    EXPECT_EQ (audio->getOffset(), 0.5);

    // A loop is mirrored within the source.
    audio = openOne ("length=\"4\" loopStart=\"0.5\" loopLength=\"1\"");
    audio->setIsReversed (true);
    // The loop ran from 0.5 to 1.5 s. Its old end gives the new start, 4 - 1.5 = 2.5, and its
    // length stays 1 s.
    EXPECT_EQ (audio->getLoopRange(), juce::Range<double> (2.5, 3.5));
}

TEST_F (AudioClips, MarksAreKeptInSourceTime)
{
    auto* audio = openOne ("offset=\"1\" length=\"2\" speed=\"2\"");
    // The marks belong to the source item and are in source seconds, not in clip time.
    toneItem->setMarks ({ 4.0, 6.0 });

    juce::Array<double> times;
    juce::Array<int> indexes;
    audio->getRescaledMarkPoints (times, indexes);
    // Clip time is source time divided by speed, less the offset: 4 / 2 - 1 = 1 and 6 / 2 - 1 = 2.
    expectNear (times, { 1.0, 2.0 });

    audio->addMark (0.5);   // (1 + 0.5) x 2
    // A new mark goes to the end of the list and is not sorted in, so the order shows when marks
    // were added and not where they are.
    expectNear (toneItem->getMarks(), { 4.0, 6.0, 3.0 });

    // The new place is converted like an added mark, (1 + 1.9) x 2 = 5.8, and replaces the old
    // value in the same slot.
    audio->moveMark (1.9);  // the mark at 2.0 is nearest
    expectNear (toneItem->getMarks(), { 4.0, 5.8, 3.0 });

    // Removal also takes the nearest mark. In clip time the marks are at 1.0, 1.9 and 0.5, so 0.0
    // picks the last one, 3.0 in the source.
    audio->removeMark (0.0);
    expectNear (toneItem->getMarks(), { 4.0, 5.8 });

    // Looping: each pass repeats the marks inside the loop.
    audio = openOne ("length=\"3\" loopStart=\"0\" loopLength=\"1\"");
    toneItem->setMarks ({ 0.5, 2.5 });
    times.clear();
    indexes.clear();
    audio->getRescaledMarkPoints (times, indexes);
    // The mark at 0.5 returns in each of the three 1 s passes. The one at 2.5 in the source lies
    // outside the loop and is never heard; the 2.5 here is the first mark's third pass.
    expectNear (times, { 0.5, 1.5, 2.5 });
    // The indexes tell which source mark each time came from, so all three repeats point to mark
    // 0.
    EXPECT_EQ (indexes, juce::Array<int> (0, 0, 0));
}

TEST_F (AudioClips, LinkedCopiesTakeTheAudioPropertiesButNotTheView)
{
    openWith ("<CLIP type=\"wave\" name=\"a\" length=\"4\"/>"
              "<CLIP type=\"wave\" name=\"b\" start=\"5\" length=\"4\" gain=\"-3\" fadeIn=\"1\" autoTempo=\"1\" "
                    "loopLengthBeats=\"4\" elastiqueMode=\"7\" effectsVisible=\"1\"><LOOPINFO numBeats=\"8\" rootNote=\"62\"/></CLIP>"
              "<CLIP type=\"midi\" name=\"m\" start=\"10\" length=\"4\"/>");

    auto* a = clip ("a");
    a->copyPropertiesFrom (*clip ("b"));
    EXPECT_EQ (a->getGainDB(), -3.0f);
    // The factor is checked besides the decibels, since it has to follow the copied value: -3 dB
    // is about 0.708.
    EXPECT_NEAR (a->getGain(), 0.7079f, 1.0e-4f);
    EXPECT_EQ ((double) a->state[IDs::fadeIn], 1.0);
    EXPECT_TRUE (a->isLoopingInBeats());
    EXPECT_EQ (a->getTimeStretchMode(), TimeStretcher::elastiqueEfficient);
    EXPECT_EQ (a->getLoopInfo().getNumBeats(), 8.0);
    EXPECT_EQ (a->getLoopInfo().getRootNote(), 62);
    // What b shows on screen stays with b, and so does its place on the timeline, checked next.
    EXPECT_FALSE (a->getEffectsVisible());
    EXPECT_EQ (a->getStart(), 0.0);

    // A clip of another kind gives nothing.
    Clip* midi = nullptr;

    // The MIDI clip is held as a plain Clip and searched for by hand, because it is no audio clip.
    for (auto* c : track->getClips())
        if (c->getName() == "m")
            midi = c;

    ASSERT_NE (midi, nullptr);
    // A full copy of the tree, so that the comparison afterwards notices a change in any property
    // or child.
    auto before = a->state.createCopy();
    a->copyPropertiesFrom (*midi);
    EXPECT_TRUE (a->state.isEquivalentTo (before));
}

TEST_F (AudioClips, ReferencedRegionsFollowLoopSpeedAndTempo)
{
    struct Case { const char* attributes; double start; double length; };

    // Regions are in source seconds. Row 1: offset 0.5 x 2 = 1, length 1 x 2 = 2. Row 2 reports
    // the loop and not the clip's 3 s: 0.25 x 2 = 0.5 and 1 x 2 = 2. Row 3, following the tempo,
    // gives the full 4 s of the tone.
    const Case cases[] =
    {
        { "offset=\"0.5\" length=\"1\" speed=\"2\"",                   1.0, 2.0 },
        { "length=\"3\" loopStart=\"0.25\" loopLength=\"1\" speed=\"2\"", 0.5, 2.0 },
        { "length=\"3\" autoTempo=\"1\" loopLengthBeats=\"2\"",          0.0, 4.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto* audio = openOne (c.attributes);
        juce::Array<ProjectItemID> items;
        juce::Array<double> starts, lengths;
        // The three arrays run in parallel: entry i of each describes the same use of an item.
        audio->getReferencedItems (items, starts, lengths);

        ASSERT_EQ (items.size(), 1);
        EXPECT_EQ (items[0], toneItem->getID());
        EXPECT_NEAR (starts[0], c.start, 1.0e-9);
        EXPECT_NEAR (lengths[0], c.length, 1.0e-9);
    }

    // A copy of the used region only: the clip follows it.
    auto* audio = openOne ("offset=\"1.5\" length=\"1\" speed=\"2\"");
    auto copyID = edit->createNewProjectItemID();
    // The last argument says that the copy begins 2 s into the old source. The clip started at 1.5
    // x 2 = 3 s, which is 1 s into the copy, and at double speed that is an offset of 0.5.
    audio->reassignReferencedItem (toneItem->getID(), copyID, 2.0);
    EXPECT_EQ (audio->getSourceID(), copyID);
    EXPECT_EQ (audio->getOffset(), 0.5);
}

TEST_F (AudioClips, ABroadcastWaveTimeReferenceMovesTheClip)
{
    auto stamped = project->getDirectory().getChildFile ("stamped.wav");
    {
        // The inner block matters: the writer is destroyed at its end, which finishes and closes
        // the file before the project item is made from it.
        juce::StringPairArray meta;
        // The reference counts samples since the start of the timeline: 88200 at 44100 a second is
        // 2 s.
        meta.set (juce::WavAudioFormat::bwavTimeReference, "88200");
        meta.set (juce::WavAudioFormat::bwavDescription, "take");
        juce::WavAudioFormat wav;
        // A writer created successfully takes over the stream and deletes it, so the stream is not
        // freed here.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (stamped), 44100.0, 1, 16, meta, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> silence (1, 4410);
        silence.clear();
        writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
    }

    auto item = project->createNewItem (stamped, "wave", "stamped", {}, 5, false);
    openWith ("<CLIP type=\"wave\" name=\"s\" length=\"0.1\" offset=\"0.5\" source=\"" + item->getID().toString() + "\"/>"
              "<CLIP type=\"wave\" name=\"t\" start=\"5\" length=\"1\" source=\"$tone\"/>");

    auto* s = clip ("s");
    ASSERT_TRUE (s->hasBwavTimeReference());
    s->moveToBwavTimeReference();
    // The time reference belongs to the first sample of the file, but the clip starts 0.5 s into
    // it, so it has to sit at 2 + 0.5.
    EXPECT_EQ (s->getStart(), 2.5);
    EXPECT_EQ (s->getLength(), 0.1);

    EXPECT_FALSE (clip ("t")->hasBwavTimeReference());
}

TEST_F (AudioClips, ClipsOffAudioTracksChangeNoAutomation)
{
    openWith ({});
    auto* markers = edit->findMarkerTrack (0);
    ASSERT_NE (markers, nullptr);

    juce::ValueTree v (IDs::CLIP);
    v.setProperty (IDs::type, "wave", nullptr).setProperty (IDs::length, 4.0, nullptr).setProperty (IDs::fadeIn, 1.0, nullptr);
    // Built directly on the marker track, since the clip is not meant for such a track, as the
    // next check confirms.
    juce::ReferenceCountedObjectPtr<RenderingClip> offTrack (new RenderingClip (v, *markers, edit->createNewProjectItemID(), 1));

    EXPECT_FALSE (offTrack->isSuitableForTrack (*markers));
    services.clearShownItems();
    offTrack->copyFadeToAutomation (true);
    // Unlike the refusals on an audio track this one is silent, and the fade stays on the clip.
    EXPECT_TRUE (services.getShownItems().empty());
    EXPECT_EQ (offTrack->getFadeIn(), 1.0);
}

//==============================================================================
TEST (BeatDetector, ABlockIsABeatWhenItStandsAboveTheLastSecond)
{
    // The beats are block numbers, not samples or seconds.
    struct Case { const char* name; std::vector<double> energies; float sensitivity; std::vector<juce::int64> beats; };

    // A second of even energy is the background that the other blocks are measured against.
    auto ones = [] (int n) { return std::vector<double> ((size_t) n, 1.0); };
    auto join = [] (std::vector<double> a, const std::vector<double>& b) { a.insert (a.end(), b.begin(), b.end()); return a; };

    // All 44 blocks, for the row where even an average block passes.
    std::vector<juce::int64> all44;

    for (int i = 0; i < 44; ++i)
        all44.push_back (i);

    // 43 blocks of 1024 samples are about a second at 44100 Hz, and nothing is judged before that
    // many have arrived, so 42 give no beats at all. Once they have, the first 43 are judged
    // against their own average, which is how block 20 is found. A higher sensitivity value means
    // a higher threshold, so fewer beats.
    const Case cases[] =
    {
        { "a loud block after a steady second",   join (ones (43), { 10.0 }), 0.5f, { 43 } },
        { "a little louder is not enough",        join (ones (43), { 2.0 }),  0.5f, {} },
        { "nor with the highest threshold",       join (ones (43), { 2.0 }),  1.0f, {} },
        { "a factor below one takes every block", join (ones (43), { 2.0 }),  0.0f, all44 },
        { "the first second judges its own",      join (join (ones (20), { 100.0 }), ones (22)), 0.5f, { 20 } },
        { "too short to judge",                   ones (42), 0.0f, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BeatDetector detector (44100.0, c.sensitivity);

        for (auto e : c.energies)
            detector.addBlockEnergy (e);

        EXPECT_EQ (std::vector<juce::int64> (detector.getBeats().begin(), detector.getBeats().end()), c.beats);
    }

    EXPECT_EQ (BeatDetector (44100.0, 0.5f).getBlockSize(), 1024);
    // The block grows with the sample rate to keep the same duration: 1024 x 48000 / 44100 is
    // 1114.6, rounded to 1115.
    EXPECT_EQ (BeatDetector (48000.0, 0.5f).getBlockSize(), 1115);
}

TEST_F (AudioClips, BeatDetectionMarksTheClicksOfAClickTrack)
{
    // 20 clicks of 10 ms, one every 0.5 s (120 bpm), as 16-bit integers.
    auto clicks = project->getDirectory().getChildFile ("clicks.wav");
    ASSERT_TRUE (fervaline_test::runSox ({ "-n", "-r", "44100", "-c", "1", "-b", "16", clicks.getFullPathName(),
                        "synth", "0.01", "sine", "1000", "pad", "0", "0.49", "repeat", "19" }));
    auto item = project->createNewItem (clicks, "wave", "clicks", {}, 5, false);
    ASSERT_NE (item, nullptr);

    openWith ("<CLIP type=\"wave\" name=\"c\" length=\"10\" source=\"" + item->getID().toString() + "\"/>");
    auto* audio = clip ("c");
    // Type 0 stands for a point that came with the file. Detection may add its own points but must
    // keep this one.
    audio->getLoopInfo().addLoopPoint (5, 0);
    audio->setAutoDetectBeats (true);

    auto& info = audio->getLoopInfo();
    juce::Array<juce::int64> detected;

    // Detected beats carry type 1, which separates them from the file's point.
    for (int i = 0; i < info.getNumLoopPoints(); ++i)
        if (info.getLoopPoint (i).type == 1)
            detected.add (info.getLoopPoint (i).position);

    // Every click is marked in its block (or the next, when it starts in a block's last samples),
    // and nothing between the clicks.
    for (int n = 0; n < 20; ++n)
    {
        SCOPED_TRACE (n);
        // Integer division gives the block that a click starts in. Click 1 starts at sample 22050,
        // 22050 / 1024 is 21, so the mark is expected at 21504 or one block later at 22528.
        auto block = (juce::int64) (n * 22050 / 1024) * 1024;
        EXPECT_TRUE (detected.contains (block) || detected.contains (block + 1024));
    }

    for (auto p : detected)
    {
        SCOPED_TRACE (p);
        // A block can begin up to 1024 samples before its click, so the position is shifted by one
        // block before taking the remainder. Block 21504 gives 22528 % 22050 = 478 instead of a
        // value near the end of the period. The limit allows the shift, the 441 samples of the
        // click and one more block.
        auto intoClick = (p + 1024) % 22050;
        EXPECT_LT (intoClick, 1024 + 441 + 1024);
    }

    // Less sensitive finds no more; switching detection off keeps only the points of the file.
    auto count = detected.size();
    // Changing the sensitivity detects again at once. The earlier beats must be replaced, as
    // adding to them would raise the count.
    audio->setBeatSensitivity (1.0f);
    int lessSensitive = 0;

    for (int i = 0; i < info.getNumLoopPoints(); ++i)
        lessSensitive += info.getLoopPoint (i).type == 1 ? 1 : 0;

    EXPECT_LE (lessSensitive, count);
    EXPECT_GT (lessSensitive, 0);

    audio->setAutoDetectBeats (false);
    // Only type 0 is left, at its old position, so removing the beats did not disturb the file's
    // point.
    ASSERT_EQ (info.getNumLoopPoints(), 1);
    EXPECT_EQ (info.getLoopPoint (0).position, 5);

    // An unreadable source is not analysed, and nothing breaks.
    auto notAudio = makeFile (project->getDirectory().getChildFile ("notes.wav"), "not audio at all");
    auto notAudioItem = project->createNewItem (notAudio, "wave", "notes", {}, 5, false);
    ASSERT_NE (notAudioItem, nullptr);
    openWith ("<CLIP type=\"wave\" name=\"bad\" length=\"10\" source=\"" + notAudioItem->getID().toString() + "\"/>"
              "<CLIP type=\"wave\" name=\"c\" start=\"20\" length=\"10\" source=\"" + item->getID().toString() + "\"/>");
    // Detection is called directly with the switch on, and a source that cannot be read returns
    // loop info with no points added.
    EXPECT_EQ (clip ("bad")->detectBeats (clip ("bad")->getLoopInfo(), true, 0.5f).getNumLoopPoints(), 0);
    audio = clip ("c");
    // The clips were opened again, so the earlier info refers to a clip that is gone. A reference
    // cannot be pointed elsewhere, hence a second one.
    auto& info2 = audio->getLoopInfo();
    info2.addLoopPoint (5, 0);

    // Under a second between the markers is not analysed.
    info2.setInt64Property (LoopInfo::outMarkerID, 40000);
    // 40000 samples are less than a second at 44100 Hz, so only the point added by hand comes
    // back.
    EXPECT_EQ (audio->detectBeats (info2, true, 0.5f).getNumLoopPoints(), 1);
    info2.setInt64Property (LoopInfo::outMarkerID, 44100);
    // Exactly one second is enough, which places the limit between these two markers.
    EXPECT_GT (audio->detectBeats (info2, true, 0.5f).getNumLoopPoints(), 1);
}
