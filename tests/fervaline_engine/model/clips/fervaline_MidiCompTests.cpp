#include "../edit/fervaline_EditFileTestFixture.h"

#include <fervaline_engine/midi/fervaline_MidiControllerEvent.h>
#include <fervaline_engine/midi/fervaline_MidiList.h>
#include <fervaline_engine/midi/fervaline_MidiNote.h>
#include <fervaline_engine/model/clips/fervaline_CompFactory.h>
#include <fervaline_engine/model/clips/fervaline_MidiClip.h>
#include <fervaline_engine/model/clips/fervaline_MidiCompManager.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/model/view/fervaline_EditViewState.h>

using namespace fervaline_engine;

namespace fervaline_test
{

/** A MIDI clip (120 bpm, so 8 beats in 4 s) with three recorded takes:
      take 0: note 60 at 1.5 for 1 beat, controller 7 = 10 at beats 0 and 2;
      take 1: note 62 at 1 for 4 beats;
      take 2: note 64 at 1.5 for 1 beat, note 65 at 6, controller 7 = 30 at beats 2 and 3. */
class MidiComps  : public EditFileTest
{
protected:
    void TearDown() override
    {
        edit = nullptr;
        EditFileTest::TearDown();
    }

    static juce::String takes()
    {
        return "<TAKES>"
                 "<MIDISEQUENCE><NOTE p=\"60\" v=\"100\" b=\"1.5\" l=\"1\"/>"
                   "<CONTROL type=\"7\" val=\"10\" b=\"0\"/><CONTROL type=\"7\" val=\"10\" b=\"2\"/></MIDISEQUENCE>"
                 "<MIDISEQUENCE><NOTE p=\"62\" v=\"100\" b=\"1\" l=\"4\"/></MIDISEQUENCE>"
                 "<MIDISEQUENCE><NOTE p=\"64\" v=\"100\" b=\"1.5\" l=\"1\"/><NOTE p=\"65\" v=\"100\" b=\"6\" l=\"1\"/>"
                   "<CONTROL type=\"7\" val=\"30\" b=\"2\"/><CONTROL type=\"7\" val=\"30\" b=\"3\"/></MIDISEQUENCE>"
               "</TAKES>";
    }

    MidiClip* openClip (const juce::String& attributes = {}, const juce::String& children = takes())
    {
        edit = nullptr;
        edit = open (writeFile ("<EDIT><TRACK mediaId=\"1234/1\"><CLIP type=\"midi\" name=\"m\" start=\"0\" length=\"4\" "
                                + attributes + ">" + children + "</CLIP></TRACK></EDIT>"));
        auto* t = collectAudioTracks (*edit)[0];
        return t != nullptr ? dynamic_cast<MidiClip*> (t->getClips()[0]) : nullptr;
    }

    /** "pitch@start/length" of the notes and "cc=value@beat" of the controllers. */
    static juce::String describe (const MidiList& list)
    {
        juce::StringArray s;

        for (auto* n : list.getNotes())
            s.add (juce::String (n->getNoteNumber()) + "@" + juce::String (n->getStartBeat()) + "/" + juce::String (n->getLengthBeats()));

        for (auto* e : list.getControllerEvents())
            s.add ("cc" + juce::String (e->getType()) + "=" + juce::String (e->getControllerValue()) + "@" + juce::String (e->getBeatPosition()));

        return s.joinIntoString (" ");
    }

    /** Adds a comp of the sections ("take:end" pairs) and lets the render trigger build it. */
    static void makeComp (MidiClip& clip, const juce::String& sections)
    {
        auto* manager = clip.getCompManager();
        ASSERT_NE (manager, nullptr);
        auto comp = manager->addNewComp();
        comp.removeAllChildren (nullptr);

        for (auto& s : juce::StringArray::fromTokens (sections, " ", {}))
        {
            juce::ValueTree section (IDs::COMPSECTION);
            section.setProperty (IDs::takeIndex, s.upToFirstOccurrenceOf (":", false, false).getIntValue(), nullptr);
            section.setProperty (IDs::endTime, s.fromFirstOccurrenceOf (":", false, false).getDoubleValue(), nullptr);
            comp.appendChild (section, clip.getUndoManager());
        }

        manager->triggerCompRender();
    }

    std::unique_ptr<Edit> edit;
};

//==============================================================================
TEST_F (MidiComps, ACompCopiesWhatEachSectionSelectsAndPlaysLikeATake)
{
    auto* clip = openClip();
    ASSERT_NE (clip, nullptr);
    ASSERT_NE (clip->getCompManager(), nullptr);
    EXPECT_EQ (clip->state.getChildWithName (IDs::COMPS).getNumChildren(), 3);
    auto& um = edit->getUndoManager();
    um.beginNewTransaction();

    // Take 0 up to beat 2, take 2 after: the notes at 1.5 split at 2; the controller on the
    // boundary belongs to take 0's section, the one at beat 0 is never copied.
    makeComp (*clip, "0:2 2:8");

    ASSERT_EQ (clip->getNumTakes (true), 4);
    EXPECT_EQ (clip->getCurrentTake(), 3);
    EXPECT_TRUE (clip->isCurrentTakeComp());
    EXPECT_TRUE (clip->getCurrentTakeList().isComp());
    EXPECT_EQ (describe (clip->getCurrentTakeList()), "60@1.5/0.5 64@2/0.5 65@6/1 cc7=10@2 cc7=30@3");
    EXPECT_EQ (clip->getTakeDescriptions().joinIntoString (","), "1. Take #1,2. Take #2,3. Take #3,4. Comp #1");

    // Played like any take: note-ons at 0.75 s (60), 1 s (64) and 3 s (65).
    juce::StringArray noteOns;

    for (auto* e : clip->createPlaybackSequence())
        if (e->message.isNoteOn())
            noteOns.add (juce::String (e->message.getNoteNumber()) + "@" + juce::String (e->message.getTimeStamp()));

    EXPECT_EQ (noteOns.joinIntoString (" "), "60@0.75 64@1 65@3");

    // The whole comp is one undo step.
    um.beginNewTransaction();
    um.undo();
    EXPECT_EQ (clip->getNumTakes (true), 3);
    EXPECT_EQ (clip->getCurrentTake(), 0);
    EXPECT_EQ (clip->state.getChildWithName (IDs::COMPS).getNumChildren(), 3);
}

TEST_F (MidiComps, SectionsThatSelectNoPlainTakeCopyNothing)
{
    auto* clip = openClip();
    ASSERT_NE (clip, nullptr);

    // -1 plays nothing, 3 is the comp itself and 9 no take at all.
    makeComp (*clip, "-1:2 3:3 9:4 1:7");
    EXPECT_EQ (describe (clip->getCurrentTakeList()), "62@4/1");
    makeComp (*clip, "-1:2 3:4 9:8");
    EXPECT_EQ (describe (clip->getCurrentTakeList()), "");
}

TEST_F (MidiComps, ALoopStartShiftsTheCopiedEvents)
{
    // A 4-beat loop from beat 4: take 2's note at beat 6 is beat 2 of the loop.
    auto* clip = openClip ("loopStartBeats=\"4\" loopLengthBeats=\"4\"");
    ASSERT_NE (clip, nullptr);

    makeComp (*clip, "2:4");
    EXPECT_EQ (describe (clip->getCurrentTakeList()), "65@6/1");
}

TEST_F (MidiComps, TheSameCompIsBuiltOnceAndAnEditRebuildsIt)
{
    auto* clip = openClip();
    ASSERT_NE (clip, nullptr);
    makeComp (*clip, "0:2 2:8");
    auto* manager = clip->getCompManager();
    auto& comp = clip->getCurrentTakeList();

    // A stray note shows whether a request rebuilt the list.
    comp.addNote (70, 100, 0, nullptr, 7.0, 0.5);
    manager->triggerCompRender();
    EXPECT_TRUE (describe (comp).contains ("70@7"));

    manager->getActiveTakeTree().getChild (0).setProperty (IDs::takeIndex, 1, nullptr);
    manager->triggerCompRender();
    EXPECT_FALSE (describe (comp).contains ("70@7"));
    EXPECT_TRUE (describe (comp).contains ("62@1/1"));
}

TEST_F (MidiComps, ADragRebuildsOnlyAfterTheMouseIsReleased)
{
    auto* clip = openClip();
    ASSERT_NE (clip, nullptr);
    makeComp (*clip, "0:2 2:8");
    auto* manager = clip->getCompManager();
    auto& comp = clip->getCurrentTakeList();
    const auto before = describe (comp);

    services.setMouseButtonDown (true);
    manager->setSectionEndTime (3.0, 0);
    manager->setSectionEndTime (4.0, 0);

    // While the button is held the trigger keeps waiting (a wait the slowest machine passes).
    EXPECT_FALSE (pumpUntil ([&] { return describe (comp) != before; }, 300));

    services.setMouseButtonDown (false);
    EXPECT_TRUE (pumpUntil ([&] { return describe (comp) != before; }));
    EXPECT_EQ (describe (comp), "60@1.5/1 65@6/1 cc7=10@2");
}

// An undo after a drag takes back the sections the drag moved, also when the comp was built
// after the drag's step had closed (the undo timer fired first), and the comp is built again.
TEST_F (MidiComps, AnUndoTakesBackTheSectionsEvenWhenTheCompWasBuiltAfterTheStepClosed)
{
    auto* clip = openClip();
    ASSERT_NE (clip, nullptr);
    makeComp (*clip, "0:2 2:8");
    auto* manager = clip->getCompManager();
    auto& comp = clip->getCurrentTakeList();
    auto& um = edit->getUndoManager();
    const auto before = describe (comp);
    auto firstSectionEnd = [&] { return (double) manager->getActiveTakeTree().getChild (0)[IDs::endTime]; };

    um.beginNewTransaction();
    services.setMouseButtonDown (true);
    manager->setSectionEndTime (4.0, 0);
    services.setMouseButtonDown (false);
    um.beginNewTransaction();
    ASSERT_TRUE (pumpUntil ([&] { return describe (comp) != before; }));
    ASSERT_EQ (firstSectionEnd(), 4.0);
    const auto after = describe (comp);

    um.undo();
    EXPECT_EQ (firstSectionEnd(), 2.0);
    EXPECT_TRUE (pumpUntil ([&] { return describe (comp) == before; })) << describe (comp);

    // The build after the undo is no step either, so the redo is still there.
    um.redo();
    EXPECT_EQ (firstSectionEnd(), 4.0);
    EXPECT_TRUE (pumpUntil ([&] { return describe (comp) == after; })) << describe (comp);
}

TEST_F (MidiComps, AnInvalidCompTreeShowsAMessageAndLeavesTheTake)
{
    auto* clip = openClip();
    ASSERT_NE (clip, nullptr);
    makeComp (*clip, "0:2 2:8");
    auto* manager = clip->getCompManager();
    const auto before = describe (clip->getCurrentTakeList());
    services.clearShownItems();

    manager->createComp ({});

    EXPECT_EQ (describe (clip->getCurrentTakeList()), before);
    auto shown = services.getShownItems();
    ASSERT_FALSE (shown.empty());
    EXPECT_EQ (shown.back().kind, "bubble");
    EXPECT_EQ (shown.back().text, "There was a problem creating the MIDI comp");
}

TEST_F (MidiComps, CompsAreSavedAndLoadedAndSurplusCompTakesGo)
{
    auto* clip = openClip();
    ASSERT_NE (clip, nullptr);
    makeComp (*clip, "0:2 2:8");

    // A stray TAKE for a take list that does not exist.
    clip->state.getChildWithName (IDs::COMPS).appendChild (juce::ValueTree (IDs::TAKE), nullptr);
    ASSERT_TRUE (quietSave (*edit, true));

    auto file = edit->getFile();
    edit = nullptr;
    edit = open (file);
    auto* loaded = dynamic_cast<MidiClip*> (collectAudioTracks (*edit)[0]->getClips()[0]);
    ASSERT_NE (loaded, nullptr);

    auto comps = loaded->state.getChildWithName (IDs::COMPS);
    EXPECT_EQ (comps.getNumChildren(), 4);
    EXPECT_TRUE (loaded->isCurrentTakeComp());
    EXPECT_EQ (describe (loaded->getCurrentTakeList()), "60@1.5/0.5 64@2/0.5 65@6/1 cc7=10@2 cc7=30@3");
    EXPECT_EQ (comps.getChild (3).getNumChildren(), 2);
}

TEST_F (MidiComps, FlatteningKeepsOnlyTheCurrentTake)
{
    auto* clip = openClip();
    ASSERT_NE (clip, nullptr);
    makeComp (*clip, "0:2 2:8");
    auto* manager = clip->getCompManager();
    EditViewState view (*edit);

    // The question is answered "Cancel" first: nothing changes.
    services.addAnswer (0);
    manager->flattenTake (view, 3, false);
    EXPECT_EQ (clip->getNumTakes (true), 4);

    services.addAnswer (1);
    manager->flattenTake (view, 3, false);
    EXPECT_FALSE (clip->hasAnyTakes());
    EXPECT_FALSE (clip->state.getChildWithName (IDs::COMPS).isValid());
    EXPECT_FALSE (clip->getCurrentTakeList().isComp());
    EXPECT_EQ (describe (clip->getCurrentTakeList()), "60@1.5/0.5 64@2/0.5 65@6/1 cc7=10@2 cc7=30@3");
}

} // namespace fervaline_test

namespace fervaline_test
{

TEST_F (MidiComps, AnEditLoadedOnAPoolThreadGetsItsCompManagersOnTheMessageThread)
{
    auto* clip = openClip();
    ASSERT_NE (clip, nullptr);
    makeComp (*clip, "0:2 2:8");
    ASSERT_TRUE (quietSave (*edit, true));
    auto file = edit->getFile();
    edit = nullptr;

    // The loading thread makes no manager (and waits for nothing): the load-finished step does.
    juce::ThreadPool pool (1);
    std::atomic<bool> done { false };
    pool.addJob ([&]
    {
        edit = open (file);
        done = true;
    });

    ASSERT_TRUE (pumpUntil ([&] { return done.load(); }, 10000));
    ASSERT_TRUE (pumpUntil ([&] { return edit->hasMessageThreadLoadFinished(); }, 5000));
    auto* loaded = dynamic_cast<MidiClip*> (collectAudioTracks (*edit)[0]->getClips()[0]);
    ASSERT_NE (loaded, nullptr);

    // Held by the clip already: the registry hands out that one (the clip's reference and ours).
    auto manager = CompFactory::getInstance()->getCompManager (*loaded);
    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (manager->getReferenceCount(), 2);
    EXPECT_EQ (describe (loaded->getCurrentTakeList()), "60@1.5/0.5 64@2/0.5 65@6/1 cc7=10@2 cc7=30@3");
}

} // namespace fervaline_test
