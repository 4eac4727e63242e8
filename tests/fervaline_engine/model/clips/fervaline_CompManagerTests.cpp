/*
 * Checks how comp managers build, edit, hash and tidy the sections of a comp, and which clips get
 * a manager. Comps go in and come out as text: openComp turns "take:end" pairs into a clip, and
 * describe turns a take's sections back into pairs. An end is in seconds, a section starts where
 * the one before it ends, and take -1 is silence. Tests with tables open a new clip for each row
 * or set every value the row depends on, so no row leans on the one before.
 */
#include "fervaline_CompTestSupport.h"

#include <fervaline_engine/model/clips/fervaline_CompFactory.h>
#include <fervaline_engine/model/clips/fervaline_StepClip.h>

using namespace fervaline_engine;

namespace fervaline_test
{

using CompModel = WaveCompTest;

//==============================================================================
TEST_F (CompModel, ANewCompIsOneSilentSectionOverTheLongestTakeAndOneUndoStep)
{
    auto* clip = openComp ({}, "offset=\"2\"");
    ASSERT_NE (clip, nullptr);
    auto* manager = clip->getCompManager();
    ASSERT_NE (manager, nullptr);
    // The two plain takes have indices 0 and 1, so with no comp yet this is the index the first
    // one will get.
    EXPECT_EQ (manager->findIndexOfFirstComp(), 2);

    EXPECT_EQ (describe (manager->createNewCompTree()), "-1:10");

    // Made current, the comp is kept inside the comp range: the offset hides 2 s of the takes.
    auto& um = edit->getUndoManager();
    // Starts a transaction of its own, so that the single undo below takes back all of addNewComp
    // and nothing earlier.
    um.beginNewTransaction();
    auto comp = manager->addNewComp();

    EXPECT_EQ (describe (comp), "-1:8");
    EXPECT_EQ (clip->getCurrentTake(), 2);
    EXPECT_TRUE (clip->isCurrentTakeComp());
    // The 10 s of the takes, shifted back by the 2 s offset: 0 - 2 = -2 and 10 - 2 = 8.
    EXPECT_EQ (manager->getCompRange(), juce::Range<double> (-2.0, 8.0));

    um.undo();
    EXPECT_EQ (clip->getNumTakes (true), 2);
    EXPECT_EQ (clip->getCurrentTake(), 0);
}

TEST_F (CompModel, SectionEndsStayOnTheirMaterialWhenTheOffsetOrSpeedChanges)
{
    struct Case { const char* name; std::function<void (WaveAudioClip&)> change; const char* expected; };
    // Ends must move with the audio they cut. For the first section, 1 s more offset gives 3 - 1 =
    // 2, and half speed gives 3 / 0.5 = 6. The last row is the control: a property that doesn't
    // shift the audio leaves the ends alone.
    const Case cases[] =
    {
        { "offset 0 to 1 s",  [] (WaveAudioClip& c) { c.state.setProperty (IDs::offset, 1.0, c.getUndoManager()); }, "0:2 1:5 0:9" },
        { "half speed",       [] (WaveAudioClip& c) { c.setSpeedRatio (0.5); },                                   "0:6 1:12 0:20" },
        { "another property", [] (WaveAudioClip& c) { c.state.setProperty (IDs::name, "x", c.getUndoManager()); },  "0:3 1:6 0:10" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* clip = openComp ("0:3 1:6 0:10");
        ASSERT_NE (clip, nullptr);
        auto* manager = clip->getCompManager();
        ASSERT_NE (manager, nullptr);

        // The clip's own values follow the change first: the manager looks after queued messages.
        c.change (*clip);
        // The condition is never met, so messages are delivered for the whole timeout. Waiting for
        // a changed end would not work for the last row, where nothing changes.
        pumpUntil ([] { return false; }, 100);
        EXPECT_EQ (describe (manager->getActiveTakeTree()), c.expected);
    }
}

TEST_F (CompModel, SectionEditsFollowTheirRulesAndUndoInOneStep)
{
    struct Case
    {
        const char* name;
        const char* before;
        std::function<int (CompManager&)> edit;
        const char* after;
        // The section index the edit gives back, or -1 when no section was found. It can differ
        // from the index passed in: in the first row a silent section is put in front, so section
        // 0 becomes 1. Rows whose lambda ends in "return 0" don't test it.
        int result;
    };

    // In the "keeps the comp's end" row, section 1 runs from 3 to 5 and is asked to move by 7. Its
    // end can't pass 10, so it moves by 5: its start goes to 8, and the last section, left with no
    // length, disappears. In the remove rows, -1 as the take matches whatever take is at that
    // time, while 0 finds take 1 there and changes nothing.
    const Case cases[] =
    {
        { "first section later adds a silent first", "0:4 1:10",     [] (CompManager& m) { return m.moveSection (1.0, 0); },      "-1:1 0:5 1:10", 1 },
        { "first section earlier changes nothing",   "0:4 1:10",     [] (CompManager& m) { return m.moveSection (-1.0, 0); },     "0:4 1:10",      0 },
        { "move keeps the comp's end",               "0:3 1:5 0:10", [] (CompManager& m) { return m.moveSection (7.0, 1); },      "0:8 1:10",      1 },
        { "move earlier moves both neighbours' edge","0:3 1:5 0:10", [] (CompManager& m) { return m.moveSection (-1.0, 1); },     "0:2 1:4 0:10",  1 },
        { "too short an end gives the minimum",      "0:4 1:10",     [] (CompManager& m) { return m.setSectionEndTime (0.005, 0); }, "0:0.01 1:10", 0 },
        { "a later end swallows sections",           "0:2 1:4 0:10", [] (CompManager& m) { return m.setSectionEndTime (5.0, 0); },   "0:5 0:10",    0 },
        { "an end stops at the comp's end",          "0:2 1:10",     [] (CompManager& m) { return m.setSectionEndTime (50.0, 1); },  "0:2 1:10",    1 },
        { "split in two of the same take",           "0:4 1:10",     [] (CompManager& m) { return m.splitSectionAt (2.0); },      "0:2 0:4 1:10",  0 },
        { "split past the end finds nothing",        "0:4 1:10",     [] (CompManager& m) { return m.splitSectionAt (11.0); },     "0:4 1:10",     -1 },
        { "add in end order",                        "0:4 1:10",     [] (CompManager& m) { return m.addSection (6.0, 1); },       "0:4 1:6 1:10",  1 },
        { "remove between two of one take merges",   "0:2 0:4 0:10", [] (CompManager& m) { m.removeSectionAt (3.0, -1); return 0; }, "0:10",       0 },
        { "remove before a silent one joins it",     "0:2 1:4 -1:10",[] (CompManager& m) { m.removeSectionAt (3.0, -1); return 0; }, "0:2 -1:10",  0 },
        { "remove before another take silences",     "0:2 1:4 0:10", [] (CompManager& m) { m.removeSectionAt (3.0, -1); return 0; }, "0:2 -1:4 0:10", 0 },
        { "remove the last after a silent one",      "0:2 -1:4 1:10",[] (CompManager& m) { m.removeSectionAt (5.0, -1); return 0; }, "0:2 -1:4",   0 },
        { "remove the last after a playing one",     "0:2 1:10",     [] (CompManager& m) { m.removeSectionAt (5.0, -1); return 0; }, "",           0 },
        { "the only section stays",                  "1:10",         [] (CompManager& m) { m.removeSectionAt (5.0, -1); return 0; }, "1:10",       0 },
        { "remove asks for the section's own take",  "0:2 1:4 0:10", [] (CompManager& m) { m.removeSectionAt (3.0, 0); return 0; },  "0:2 1:4 0:10", 0 },
        { "set the take at a time",                  "0:2 1:4 0:10", [] (CompManager& m) { m.setTakeAtTime (3.0, 0); return 0; },    "0:2 0:4 0:10", 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* clip = openComp (c.before);
        ASSERT_NE (clip, nullptr);
        auto* manager = clip->getCompManager();
        ASSERT_NE (manager, nullptr);
        auto& um = edit->getUndoManager();

        um.beginNewTransaction();
        EXPECT_EQ (c.edit (*manager), c.result);
        EXPECT_EQ (describe (manager->getActiveTakeTree()), c.after);

        // Closes the edit's transaction, so the undo has to restore the whole edit in one step,
        // even where several sections changed. For rows that change nothing, the undo must leave
        // the sections alone too.
        um.beginNewTransaction();
        um.undo();
        EXPECT_EQ (describe (manager->getActiveTakeTree()), c.before);
    }
}

TEST_F (CompModel, SplittingAPlainTakeIsRefused)
{
    auto* clip = openComp ({});
    ASSERT_NE (clip, nullptr);
    auto* manager = clip->getCompManager();
    ASSERT_NE (manager, nullptr);

    EXPECT_EQ (manager->splitSectionAt (2.0), -1);
    // A refused split must also leave no sections behind in the plain take, which is the current
    // one here.
    EXPECT_EQ (manager->getTakesTree().getChild (0).getNumChildren(), 0);
}

TEST_F (CompModel, TheHashChangesWithTheTakeOrWholeMillisecondsOnly)
{
    auto* clip = openComp ("0:3.0001 1:5 0:10");
    ASSERT_NE (clip, nullptr);
    auto* manager = clip->getCompManager();
    ASSERT_NE (manager, nullptr);
    // A ValueTree is a handle to shared data, so setting properties on this section changes the
    // manager's own comp.
    auto section = manager->getActiveTakeTree().getChild (0);
    // Index 2 is the comp, after the two plain takes. The hash is read before any change, as the
    // value each row is compared with.
    const auto original = manager->getTakeHash (2);

    struct Case { const char* name; juce::var takeIndex, endTime; bool changes; };
    // 3.0001 and 3.0004 both fall in millisecond 3000, while 3.0021 falls in 3002. The last row
    // puts the first values back, which shows that the hash depends on the content and not on how
    // often it was edited.
    const Case cases[] =
    {
        { "a move inside the millisecond", 0, 3.0004, false },
        { "a whole millisecond later",     0, 3.0021, true },
        { "another take",                  1, 3.0001, true },
        { "the same again",                0, 3.0001, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        section.setProperty (IDs::takeIndex, c.takeIndex, nullptr);
        section.setProperty (IDs::endTime, c.endTime, nullptr);
        EXPECT_EQ (manager->getTakeHash (2) != original, c.changes);
    }

    // No take has index 7, which gives -1. A plain take has no sections to add, so its hash is the
    // base hash.
    EXPECT_EQ (manager->getTakeHash (7), -1);
    EXPECT_EQ (manager->getTakeHash (0), manager->getBaseTakeHash (0));
}

TEST_F (CompModel, SectionsOutOfOrderInAFileAreSortedBeforeABuild)
{
    auto* clip = openComp ("1:6 0:3 0:10 1:12");
    ASSERT_NE (clip, nullptr);
    auto* manager = clip->getCompManager();
    ASSERT_NE (manager, nullptr);

    // Sorting gives 0:3 1:6 0:10 1:12. The comp range ends at 10, so the section from 10 to 12
    // lies outside it and is dropped.
    manager->trimActiveComp();
    EXPECT_EQ (describe (manager->getActiveTakeTree()), "0:3 1:6 0:10");
}

TEST_F (CompModel, OnlyWaveAndMidiClipsGetAManager)
{
    auto* clip = openComp ({});
    ASSERT_NE (clip, nullptr);
    auto step = juce::ValueTree::fromXml ("<CLIP type=\"sequencer\" name=\"s\" start=\"0\" length=\"4\"/>");
    track->state.appendChild (step, nullptr);
    Clip* stepClip = nullptr;

    // Comparing ValueTrees with == asks whether they share the same data, so this finds the clip
    // made for this very tree, not one that merely looks like it.
    for (auto* c : track->getClips())
        if (c->state == step)
            stepClip = c;

    ASSERT_NE (dynamic_cast<StepClip*> (stepClip), nullptr);
    EXPECT_EQ (CompFactory::getInstance()->getCompManager (*stepClip), nullptr);

    // The same manager comes back while the clip holds it.
    EXPECT_EQ (CompFactory::getInstance()->getCompManager (*clip).get(), clip->getCompManager());
}

} // namespace fervaline_test
