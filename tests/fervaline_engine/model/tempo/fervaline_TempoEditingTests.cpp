/*
 * Changes the tempo map of an Edit and checks what follows it: clips, automation, cursor and marks
 * keep their beats or their times, and undo brings them back. The fixture opens a small Edit, and
 * its helpers write tempos, signatures and clips straight into the state trees without undo. Since
 * such writes bypass the TempoSequence methods, the tempo helpers call rebuildSections() before a
 * test converts between beats and seconds. The tests then go through TempoSequence or a single
 * tempo setting and compare positions in seconds with values worked out from the map. Copying,
 * pasting, limits on moves and an Edit that has been deleted are covered the same way.
 */
#include "../fervaline_EditTestSupport.h"
#include "fervaline_TempoTestHost.h"
#include "fervaline_engine/model/clips/fervaline_AudioClipBase.h"
#include "fervaline_engine/model/automation/fervaline_ParameterChangeHandler.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"
#include "fervaline_engine/model/tempo/fervaline_TempoRemapSnapshot.h"
#include "fervaline_engine/plugins/fervaline_AudioFilterList.h"
#include "fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h"
#include "fervaline_engine/selection/fervaline_SelectableListener.h"

#include <limits>

using namespace fervaline_engine;

namespace fervaline_test
{

namespace
{
    // Positions go from seconds to beats and back when the Edit is remapped, so they are compared
    // with a small tolerance and not for equality.
    constexpr double closeEnough = 1.0e-6;

    /** Start, length and offset of a clip, for before/after comparisons. */
    struct Placement
    {
        // All three are in seconds, so a clip that keeps its beats shows different numbers after a
        // tempo change.
        double start, length, offset;
    };

    Placement placementOf (const Clip& c)     { return { c.getStart(), c.getLength(), c.getOffset() }; }

    void expectPlacement (const Clip& c, Placement expected)
    {
        EXPECT_NEAR (c.getStart(), expected.start, closeEnough);
        EXPECT_NEAR (c.getLength(), expected.length, closeEnough);
        EXPECT_NEAR (c.getOffset(), expected.offset, closeEnough);
    }

    /** Counts the change notices a Selectable sends. */
    struct ChangeCounter  : public SelectableListener
    {
        void selectableObjectChanged (Selectable*) override          { ++changes; }
        void selectableObjectAboutToBeDeleted (Selectable*) override {}
        int changes = 0;
    };
}

//==============================================================================
/** An Edit at 120 bpm in 4/4 with one audio track whose volume plug-in remaps its automation on
    tempo changes; the master volume does not. */
class TempoEditing  : public EditTest
{
protected:
    std::unique_ptr<Edit> edit;
    // Borrowed from the Edit, so it must not be used once edit has been reset.
    AudioTrack* track = nullptr;

    void SetUp() override
    {
        EditTest::SetUp();
        edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\">"
                         "<FILTER type=\"volume\" id=\"1234/50\" remapOnTempoChange=\"1\"/>"
                         "</TRACK></EDIT>");
        track = collectAudioTracks (*edit)[0];
        // Leaves no undo steps from opening the Edit, so a test's undo() can only reach its own
        // changes.
        edit->getUndoManager().clearUndoHistory();
    }

    TempoSequence& tempo()      { return edit->getTempoSequence(); }

    // Takes the attributes as XML text and returns the Clip that the track made for the new state,
    // or null if it made none. The position is set on the Clip afterwards, in seconds.
    Clip* addClip (const juce::String& attributes, double start, double length, double offset = 0.0)
    {
        auto v = juce::ValueTree::fromXml ("<CLIP " + attributes + "/>");
        track->state.appendChild (v, nullptr);

        for (auto* c : track->getClips())
        {
            // ValueTree's == asks whether both refer to the same shared node, not whether their
            // contents match, so clips added with identical attributes are still told apart.
            if (c->state == v)
            {
                c->setPosition (start, length, offset);
                return c;
            }
        }

        return nullptr;
    }

    // Returns the volume of the first volume plug-in on the track, the one that SetUp marks for
    // remapping, or null if there is none.
    AutomatableParameter* trackVolume() const
    {
        for (auto* f : track->getPluginList().getFilters())
            if (auto* v = dynamic_cast<VolumeAndPanFilter*> (f))
                return v->getVolumeParameter();

        return nullptr;
    }

    AutomatableParameter* masterVolume() const  { return edit->getMasterVolumeFilter()->getVolumeParameter(); }

    /** (beat, bpm) of every tempo, in list order. */
    std::vector<std::pair<int, double>> tempos()
    {
        std::vector<std::pair<int, double>> result;

        // Tempos that share a beat all appear, in list order, so the paste tests can check a jump
        // between two values on one beat.
        for (auto* t : tempo().getTempos())
            result.push_back ({ t->getStartBeat(), t->getBpm() });

        return result;
    }

    // Replaces the whole tempo list. A ValueTree is a handle to shared data, so writing through
    // the state changes the sequence itself. The curve of 1.0 holds each tempo until the next one
    // starts, which keeps the sums simple: beats 0 to 4 at 120 bpm last exactly 2 s.
    void setTempos (std::initializer_list<std::pair<int, double>> list)
    {
        auto& state = const_cast<juce::ValueTree&> (tempo().getState());

        // Runs backwards because each removal shifts the indices of the children after it.
        for (int i = state.getNumChildren(); --i >= 0;)
            if (state.getChild (i).hasType (IDs::TEMPO))
                state.removeChild (i, nullptr);

        for (auto& [beat, bpm] : list)
            state.appendChild (TempoSequence::createTempoState (beat, 1.0f, bpm), nullptr);

        tempo().rebuildSections();
        // Old undo steps refer to the map that was just replaced, so they are dropped.
        edit->getUndoManager().clearUndoHistory();
    }

    /** Time signatures (4/4) at these beats, stored as given. */
    void setTimeSigs (std::initializer_list<int> beats)
    {
        // Works like setTempos but leaves the undo history alone. Nothing checks the beats, so a
        // test can store signatures closer together than a move would allow.
        auto& state = const_cast<juce::ValueTree&> (tempo().getState());

        for (int i = state.getNumChildren(); --i >= 0;)
            if (state.getChild (i).hasType (IDs::TIMESIG))
                state.removeChild (i, nullptr);

        for (auto beat : beats)
        {
            juce::ValueTree v (IDs::TIMESIG);
            v.setProperty (IDs::startBeat, beat, nullptr);
            v.setProperty (IDs::numerator, 4, nullptr);
            v.setProperty (IDs::denominator, 4, nullptr);
            state.appendChild (v, nullptr);
        }

        tempo().rebuildSections();
    }
};

// Going from 120 to 60 bpm doubles the time of each beat. Whatever is tied to beats moves from t
// to 2t, and whatever is tied to time stays. The clips share a start and length, so any difference
// between their results comes from their type, sync, auto-tempo or offset.
TEST_F (TempoEditing, HalvingTheOnlyTempoKeepsTheEditOnItsBeatsAndOneUndoPutsItBack)
{
    auto* midi          = addClip ("type=\"midi\"", 2.0, 1.0);
    auto* midiOffset    = addClip ("type=\"midi\"", 2.0, 1.0, 0.5);
    auto* plainWave     = addClip ("type=\"wave\"", 2.0, 1.0);
    auto* autoTempoWave = addClip ("type=\"wave\" autoTempo=\"1\"", 2.0, 1.0);
    auto* absolute      = addClip ("type=\"midi\" sync=\"1\"", 2.0, 1.0);
    ASSERT_TRUE (midi && midiOffset && plainWave && autoTempoWave && absolute);

    // These points lie on beats 2 and 6, so they move to 2 s and 6 s. The master's point stays at
    // 1 s because its plug-in does not ask for remapping.
    trackVolume()->getCurve().addPoint (1.0, 0.5f, 0.0f);
    trackVolume()->getCurve().addPoint (3.0, 0.7f, 0.0f);
    masterVolume()->getCurve().addPoint (1.0, 0.5f, 0.0f);   // no remapping for the master

    auto& view = edit->getViewState();
    view.cursorPosition = 1.5;
    view.setMarkInAndOut (1.0, 2.5);

    struct Case { Clip* clip; Placement before, after; const char* what; };

    // 2.0 s is beat 4, which is at 4.0 s after the change. An offset of 0.5 s is one beat and
    // becomes 1.0 s. The plain wave moves with its start beat but keeps its length in seconds.
    const Case cases[] =
    {
        { midi,          { 2.0, 1.0, 0.0 }, { 4.0, 2.0, 0.0 }, "a MIDI clip keeps its beats" },
        { midiOffset,    { 2.0, 1.0, 0.5 }, { 4.0, 2.0, 1.0 }, "its offset is in beats too" },
        { plainWave,     { 2.0, 1.0, 0.0 }, { 4.0, 1.0, 0.0 }, "a plain recording only moves" },
        { autoTempoWave, { 2.0, 1.0, 0.0 }, { 4.0, 2.0, 0.0 }, "an auto-tempo clip stretches" },
        { absolute,      { 2.0, 1.0, 0.0 }, { 2.0, 1.0, 0.0 }, "sync 1 stays on its time" },
    };

    // Opens a new undo step after the set-up, so the single undo() below takes back the tempo
    // change together with everything it moved, and nothing more.
    edit->getUndoManager().beginNewTransaction();
    tempo().getTempo (0)->setBpm (60.0);

    EXPECT_DOUBLE_EQ (tempo().getTempo (0)->getBpm(), 60.0);
    // A remap must not leave the parameter change handler switched off once it is done.
    EXPECT_TRUE (edit->getParameterChangeHandler().isEnabled());

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        expectPlacement (*c.clip, c.after);
    }

    EXPECT_NEAR (trackVolume()->getCurve().getPointTime (0), 2.0, closeEnough);
    EXPECT_NEAR (trackVolume()->getCurve().getPointTime (1), 6.0, closeEnough);
    EXPECT_NEAR (masterVolume()->getCurve().getPointTime (0), 1.0, closeEnough);
    EXPECT_NEAR (view.cursorPosition.get(), 3.0, closeEnough);
    EXPECT_NEAR (view.markIn.get(), 2.0, closeEnough);
    EXPECT_NEAR (view.markOut.get(), 5.0, closeEnough);

    edit->undo();
    // Undo puts the stored values back, and the sections are rebuilt from them before times are
    // compared.
    tempo().rebuildSections();
    EXPECT_DOUBLE_EQ (tempo().getTempo (0)->getBpm(), 120.0);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        expectPlacement (*c.clip, c.before);
    }

    EXPECT_NEAR (trackVolume()->getCurve().getPointTime (1), 3.0, closeEnough);
    EXPECT_NEAR (view.markIn.get(), 1.0, closeEnough);
    EXPECT_NEAR (view.markOut.get(), 2.5, closeEnough);

    // Without remapping the map changes alone (the control of the snapshot).
    tempo().getTempo (0)->setValues (0, false, 60.0, 1.0f);
    tempo().rebuildSections();
    expectPlacement (*midi, { 2.0, 1.0, 0.0 });
    // The clip still starts at 2.0 s, but at 60 bpm that is beat 2, where it was beat 4 before.
    EXPECT_NEAR (midi->getStartBeat(), 2.0, closeEnough);
}

// Takes a snapshot, removes a clip and an automation point, changes the tempo and then restores.
// The snapshot has to cope with a deleted clip and a shorter curve, and still move what is left.
TEST_F (TempoEditing, RestoringSkipsWhatVanishedSinceTheCapture)
{
    auto* kept = addClip ("type=\"midi\"", 2.0, 1.0);
    auto* deleted = addClip ("type=\"midi\"", 4.0, 1.0);
    ASSERT_TRUE (kept && deleted);
    // Becomes null when the clip is really deleted, which the test needs to prove before it
    // restores.
    juce::WeakReference<Selectable> deletedRef (deleted);

    auto& curve = trackVolume()->getCurve();
    curve.addPoint (1.0, 0.5f, 0.0f);
    curve.addPoint (3.0, 0.7f, 0.0f);

    TempoRemapSnapshot snapshot;
    snapshot.captureBeatPositions (*edit);
    EXPECT_FALSE (snapshot.isEmpty());

    deleted->removeFromParentTrack();
    edit->getUndoManager().clearUndoHistory();   // nothing holds the clip any more
    ASSERT_EQ (deletedRef.get(), nullptr);
    curve.removePoint (1);

    // The false turns off the remapping that goes with a tempo change, so only the snapshot can
    // move anything here.
    tempo().getTempo (0)->setValues (0, false, 60.0, 1.0f);
    snapshot.restoreBeatPositions (*edit);

    expectPlacement (*kept, { 4.0, 2.0, 0.0 });
    // The removed point must not come back. The one left was on beat 2 and is now at 2 s.
    ASSERT_EQ (curve.getNumPoints(), 1);
    EXPECT_NEAR (curve.getPointTime (0), 2.0, closeEnough);
    EXPECT_EQ (track->getClips().size(), 1);
    EXPECT_TRUE (edit->getParameterChangeHandler().isEnabled());
}

TEST_F (TempoEditing, SetValuesLimitsWritesOnlyChangesAndMarksTheSetting)
{
    auto* t = tempo().getTempo (0);
    ChangeCounter counter;
    t->addSelectableListener (&counter);

    struct Case { double bpm; float curve; double storedBpm; float storedCurve; };

    // Tempos are kept within 20 to 300 bpm and curves within -1 to 1. The last row follows one
    // that stored 90 bpm, so the 120 shows that a NaN is replaced by a fixed value and not just
    // ignored.
    const Case cases[] =
    {
        { 10.0,  0.0f,  20.0,  0.0f },
        { 400.0, 0.0f,  300.0, 0.0f },
        { 90.0,  2.0f,  90.0,  1.0f },
        { 90.0,  -3.0f, 90.0,  -1.0f },
        { std::numeric_limits<double>::quiet_NaN(), 0.5f, 120.0, 0.5f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bpm) + " " + juce::String (c.curve));
        t->setBpm (c.bpm);
        t->setCurve (c.curve);
        EXPECT_DOUBLE_EQ (t->bpm.get(), c.storedBpm);
        EXPECT_FLOAT_EQ (t->curve.get(), c.storedCurve);
    }

    // The notice arrives through the message loop and not during the call, so the loop has to run
    // until it comes.
    EXPECT_TRUE (pumpUntil ([&] { return counter.changes > 0; }));

    // The values it already has: no undo step, no notice.
    edit->getUndoManager().clearUndoHistory();
    counter.changes = 0;
    // Setting a value that is already stored must be recognised as no change, or each such call
    // would add an empty undo step.
    t->setBpm (t->bpm.get());
    t->setCurve (t->curve.get());
    t->setStartBeat (0);
    pumpFor (30);       // fixed: no notice may come
    EXPECT_FALSE (edit->getUndoManager().canUndo());
    EXPECT_EQ (counter.changes, 0);

    t->setBpm (100.0);
    // The counterpart of the check above: a real change does leave an undo step, so canUndo() is
    // able to tell the two apart.
    EXPECT_TRUE (edit->getUndoManager().canUndo());
    // The counter lives on this function's stack and the tempo outlives it, so it has to be
    // unregistered before the test ends.
    t->removeSelectableListener (&counter);
}

TEST_F (TempoEditing, RemovalsKeepTheFirstTempoAndSignature)
{
    // The map needs a tempo to start from, so removing the first one does nothing.
    tempo().removeTempo (0, true);
    EXPECT_EQ (tempo().getNumTempos(), 1);

    setTempos ({ { 0, 120.0 }, { 4, 90.0 }, { 8, 60.0 }, { 8, 70.0 } });
    tempo().insertTimeSig (2.0);
    tempo().insertTimeSig (4.0);
    tempo().rebuildSections();
    ASSERT_EQ (tempo().getNumTimeSigs(), 3);

    // Both removals fall into one undo step, so a single undo() brings back three tempos and two
    // signatures.
    edit->getUndoManager().beginNewTransaction();
    tempo().removeTemposBetween (0.0, 1.0e9);
    tempo().removeTimeSigsBetween (0.0, 1.0e9);
    EXPECT_EQ (tempos(), (std::vector<std::pair<int, double>> { { 0, 120.0 } }));
    EXPECT_EQ (tempo().getNumTimeSigs(), 1);

    edit->undo();
    EXPECT_EQ (tempo().getNumTempos(), 4);
    EXPECT_EQ (tempo().getNumTimeSigs(), 3);

    // [start, end): a tempo starting at the end stays.
    tempo().rebuildSections();
    // The third tempo starts at beat 8, about 4.67 s: 2 s for four beats at 120 bpm and 2.67 s for
    // four at 90. Only the tempo at beat 4 lies inside the range, and both tempos on beat 8 stay.
    tempo().removeTemposBetween (1.0, tempo().getTempo (2)->getStartTime());
    EXPECT_EQ (tempos(), (std::vector<std::pair<int, double>> { { 0, 120.0 }, { 8, 60.0 }, { 8, 70.0 } }));
}

TEST_F (TempoEditing, RemovingATempoWithRemappingKeepsClipsOnTheirBeats)
{
    setTempos ({ { 0, 120.0 }, { 4, 60.0 } });
    auto* clip = addClip ("type=\"midi\"", 4.0, 2.0);   // beats 6 to 8 at 60 bpm
    ASSERT_NE (clip, nullptr);

    // With the 60 bpm tempo gone, beats 6 to 8 run at 120 bpm, which puts the clip at 3.0 s with a
    // length of 1.0 s.
    tempo().getTempo (1)->removeFromEdit();
    EXPECT_EQ (tempo().getNumTempos(), 1);
    expectPlacement (*clip, { 3.0, 1.0, 0.0 });

    setTempos ({ { 0, 120.0 }, { 4, 60.0 } });
    clip->setPosition (4.0, 2.0, 0.0);
    // The clip was put back at 4.0 s first, since the removal above had moved it. Without
    // remapping it stays there, although that is now beat 8.
    tempo().removeTempo (1, false);
    expectPlacement (*clip, { 4.0, 2.0, 0.0 });
}

// A tempo may move onto the beat of its neighbour, while a signature has to keep at least one beat
// between itself and the signatures around it. The last one of either kind is limited only by a
// highest beat.
TEST_F (TempoEditing, MovesStopAtTheirLimits)
{
    // A start beat plus big does not fit in an int, so these steps check that the limit holds
    // without the sum wrapping round to a negative beat.
    constexpr int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();

    struct Case { int index, delta, expected; const char* what; };

    // Tempos at 0, 4 and 8.
    const Case tempoCases[] =
    {
        { 0, 2,      0,          "the first never moves" },
        { 1, 2,      6,          "within its neighbours" },
        { 1, 10,     8,          "stops on the next one's beat" },
        { 1, -10,    0,          "stops on the previous one's beat" },
        { 2, 1000,   1008,       "the last moves on" },
        { 2, big,    134217727,  "up to 2^27 - 1" },
        { 1, small,  0,          "a huge step back" },
        { 1, 0,      4,          "no step" },
        { 3, 1,      -1,         "no such tempo" },
    };

    for (auto& c : tempoCases)
    {
        SCOPED_TRACE (c.what);
        // The map is written anew for each case, so moves do not add up from row to row.
        setTempos ({ { 0, 120.0 }, { 4, 90.0 }, { 8, 60.0 } });
        tempo().moveTempoStart (c.index, c.delta);

        // -1 marks the row whose index does not exist. It has no tempo to ask, so only the count
        // is checked.
        if (c.expected >= 0)
            EXPECT_EQ (tempo().getTempo (c.index)->getStartBeat(), c.expected);

        // A tempo that lands on its neighbour's beat is not merged with it: all three remain.
        EXPECT_EQ (tempo().getNumTempos(), 3);
    }

    // Time signatures at 0, 4, 8, 10 and 11.
    const Case sigCases[] =
    {
        { 0, 2,      0,          "the first never moves" },
        { 1, 10,     7,          "one beat short of the next" },
        { 1, -10,    1,          "one beat short of the previous" },
        { 2, 1,      9,          "within its neighbours" },
        { 3, 5,      10,         "neighbours at 8 and 11: up to 10" },
        { 3, -5,     9,          "neighbours at 8 and 11: down to 9" },
        { 4, big,    134217726,  "the last stops short of 2^27 - 1" },
        { 4, small,  11,         "stops a beat after the previous" },
    };

    for (auto& c : sigCases)
    {
        SCOPED_TRACE (c.what);
        setTimeSigs ({ 0, 4, 8, 10, 11 });
        tempo().moveTimeSigStart (c.index, c.delta);
        EXPECT_EQ (tempo().getTimeSig (c.index)->getStartBeat(), c.expected);
    }

    // Neighbours one beat apart (only stored data can do that): the signature between stays.
    setTimeSigs ({ 0, 4, 4, 5 });

    // The signature before it allows beat 5 at the earliest and the one after it beat 4 at the
    // latest. No beat satisfies both, so a step of any size or direction leaves it where it is.
    for (auto delta : { 1, -1, big })
    {
        tempo().moveTimeSigStart (2, delta);
        EXPECT_EQ (tempo().getTimeSig (2)->getStartBeat(), 4);
    }
}

TEST_F (TempoEditing, MovingATempoRemapsTheEdit)
{
    setTempos ({ { 0, 120.0 }, { 4, 60.0 } });
    auto* clip = addClip ("type=\"midi\"", 4.0, 2.0);   // beats 6 to 8
    ASSERT_NE (clip, nullptr);

    tempo().moveTempoStart (1, 2);   // 120 bpm up to beat 6 now
    EXPECT_EQ (tempo().getTempo (1)->getStartBeat(), 6);
    // Beats 0 to 6 now run at 120 bpm and take 3 s, so the clip starts a second earlier. Beats 6
    // to 8 are still at 60 bpm, so its length stays 2 s.
    expectPlacement (*clip, { 3.0, 2.0, 0.0 });
}

TEST_F (TempoEditing, ADeadEditIsNotEdited)
{
    /** A host whose Edit has died (its address is no live Selectable any more). */
    struct DeadEditHost  : public TempoTestHost
    {
        Edit* getEdit() override    { return deadEdit; }
        Edit* deadEdit = nullptr;
    };

    DeadEditHost host;
    auto& seq = host.tempoSequence;
    host.addTempo (4, 90.0, 1.0f);
    host.addTimeSig (4, 3, 4);
    host.deadEdit = edit.get();

    // Tries each way of removing the second tempo and signature. With a dead Edit every call must
    // be ignored, so two of each remain. Otherwise only the first ones are left.
    auto check = [&] (bool alive)
    {
        SCOPED_TRACE (alive ? "alive" : "dead");
        seq.removeTempo (1, true);
        seq.removeTemposBetween (0.0, 1.0e9);
        seq.removeTimeSig (1);
        seq.removeTimeSigsBetween (0.0, 1.0e9);
        EXPECT_EQ (seq.getNumTempos(), alive ? 1 : 2);
        EXPECT_EQ (seq.getNumTimeSigs(), alive ? 1 : 2);
    };

    // From here on deadEdit holds the address of a deleted object. It may be compared with the
    // live ones but never read through.
    edit.reset();
    check (false);

    if (auto* t = seq.getTempo (1))
    {
        t->removeFromEdit();
        EXPECT_EQ (seq.getNumTempos(), 2);

        t->setBpm (60.0);                // the values are still written, nothing is remapped
        EXPECT_DOUBLE_EQ (t->bpm.get(), 60.0);
    }

    host.deadEdit = nullptr;             // a host that is no Edit counts as alive
    check (true);
}

//==============================================================================
TEST_F (TempoEditing, CopiesARangeAsATempoCurveSection)
{
    struct Point { double beat, bpm; };

    struct Case
    {
        std::initializer_list<std::pair<int, double>> map;
        double start, end;
        std::vector<Point> expected;
        const char* what;
    };

    // Beats are counted from the start of the range. In the second row 2.0 s is beat 4 and the
    // change at beat 8 becomes 4. The end at 8.0 s is 4 s past that change, which at 90 bpm is 6
    // beats more, so the last point is at 10. A change exactly on the first beat gives one point,
    // not two.
    const Case cases[] =
    {
        { { { 0, 120.0 }, { 16, 90.0 } }, 2.0, 4.0, { { 0, 120.0 }, { 4, 120.0 } }, "no change inside: two points" },
        { { { 0, 120.0 }, { 8, 90.0 } },  2.0, 8.0, { { 0, 120.0 }, { 4, 90.0 }, { 10, 90.0 } }, "a change inside" },
        { { { 0, 120.0 }, { 4, 90.0 } },  2.0, 4.0, { { 0, 90.0 }, { 3, 90.0 } }, "a change on the first beat" },
        { { { 0, 97.123456789012345 } },  0.0, 0.0, { { 0, 97.123456789012345 } }, "an empty range on the tempo: one point, all digits" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setTempos (c.map);
        auto xml = tempo().createTempoCurveSection (c.start, c.end);

        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("TEMPOCURVESECTION"));
        EXPECT_EQ (xml->getStringAttribute ("name"), "automation curve section");
        ASSERT_EQ (xml->getNumChildElements(), (int) c.expected.size());

        for (int i = 0; i < (int) c.expected.size(); ++i)
        {
            auto* e = xml->getChildElement (i);
            EXPECT_TRUE (e->hasTagName ("TEMPOSETTING"));
            EXPECT_NEAR (e->getDoubleAttribute ("beat"), c.expected[(size_t) i].beat, closeEnough);
            // XML attributes are stored as text, so the tighter tolerance catches a tempo that
            // loses digits when it is written.
            EXPECT_NEAR (e->getDoubleAttribute ("bpm"), c.expected[(size_t) i].bpm, 1.0e-12);
            EXPECT_TRUE (e->hasAttribute ("curve"));
        }
    }
}

TEST_F (TempoEditing, PastesASectionAtATimeOrScaledIntoARange)
{
    auto section = [] (std::initializer_list<std::pair<double, double>> points)
    {
        auto xml = std::make_unique<juce::XmlElement> ("TEMPOCURVESECTION");

        for (auto& [beat, bpm] : points)
        {
            auto* e = xml->createNewChildElement ("TEMPOSETTING");
            e->setAttribute ("beat", beat);
            e->setAttribute ("bpm", bpm);
            e->setAttribute ("curve", 1.0);
        }

        return xml;
    };

    using Map = std::vector<std::pair<int, double>>;

    struct Case
    {
        std::initializer_list<std::pair<double, double>> points;
        // A range with a length sets both the place and the stretch. With an empty one the section
        // keeps its own length and starts at pasteTime.
        juce::Range<double> range;
        double pasteTime;
        Map expected;
        const char* what;
    };

    // In the first row 2.0 to 6.0 s is beats 4 to 12, so offsets 0, 2 and 4 become 0, 4 and 8. In
    // the second, 1.1 s is beat 2.2 and rounds to 2. The old tempo of 120 bpm is added at both
    // ends, before the pasted point on the same beat, unless that point already has the same
    // value.
    const Case cases[] =
    {
        { { { 0, 100 }, { 2, 140 }, { 4, 100 } }, { 2.0, 6.0 }, 0.0,
          { { 0, 120 }, { 4, 120 }, { 4, 100 }, { 8, 140 }, { 12, 120 }, { 12, 100 } },
          "4 beats into 8: offsets doubled" },
        { { { 0, 100 }, { 4, 140 } }, {}, 1.1,
          { { 0, 120 }, { 2, 120 }, { 2, 100 }, { 6, 120 }, { 6, 140 } },
          "at a time: from the nearest beat on" },
        { { { 0, 120 }, { 4, 140 } }, {}, 1.0,
          { { 0, 120 }, { 2, 120 }, { 6, 120 }, { 6, 140 } },
          "a boundary tempo duplicating a point goes" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setTempos ({ { 0, 120.0 } });
        tempo().pasteTempoCurveSection (*section (c.points), c.range, c.pasteTime);
        EXPECT_EQ (tempos(), c.expected);
    }

    // The tempos the section covers are replaced, and the Edit keeps its beats around it.
    setTempos ({ { 0, 120.0 }, { 6, 60.0 } });
    auto* clip = addClip ("type=\"midi\"", 8.0, 1.0);   // beats 11 to 12
    ASSERT_NE (clip, nullptr);
    auto beatBefore = clip->getStartBeat();

    edit->getUndoManager().beginNewTransaction();
    tempo().pasteTempoCurveSection (*section ({ { 0, 90 }, { 8, 90 } }), { 2.0, 6.0 }, 0.0);
    // 2.0 s is beat 4 and 6.0 s is beat 9, three beats past the change at 6, so eight beats are
    // squeezed into five. The tempo at beat 6 is replaced, and its 60 bpm returns as the boundary
    // at beat 9.
    EXPECT_EQ (tempos(), (Map { { 0, 120 }, { 4, 120 }, { 4, 90 }, { 9, 60 }, { 9, 90 } }));
    // The clip lies after the pasted range. Its time may change with the new tempos, but its beat
    // may not.
    EXPECT_NEAR (clip->getStartBeat(), beatBefore, closeEnough);

    edit->undo();
    EXPECT_EQ (tempos(), (Map { { 0, 120 }, { 6, 60 } }));
    expectPlacement (*clip, { 8.0, 1.0, 0.0 });

    // Another kind of element changes nothing.
    tempo().pasteTempoCurveSection (juce::XmlElement ("CURVESECTION"), {}, 0.0);
    EXPECT_EQ (tempo().getNumTempos(), 2);
}

// The XML is well formed, but its beats, tempos and curves are absent, not finite, huge, negative
// or in the wrong order. Whatever the paste makes of them, the map must stay ordered, within its
// limits and finite.
TEST_F (TempoEditing, HostileCurveSectionsLeaveAFiniteMap)
{
    const char* sections[] =
    {
        "<TEMPOCURVESECTION/>",
        "<TEMPOCURVESECTION><TEMPOSETTING/><TEMPOSETTING/></TEMPOCURVESECTION>",
        "<TEMPOCURVESECTION><TEMPOSETTING beat=\"nan\" bpm=\"nan\" curve=\"nan\"/><TEMPOSETTING beat=\"4\" bpm=\"inf\"/></TEMPOCURVESECTION>",
        "<TEMPOCURVESECTION><TEMPOSETTING beat=\"0\" bpm=\"1e300\"/><TEMPOSETTING beat=\"1e300\" bpm=\"-1e300\" curve=\"1e30\"/></TEMPOCURVESECTION>",
        "<TEMPOCURVESECTION><TEMPOSETTING beat=\"-5\" bpm=\"100\"/><TEMPOSETTING beat=\"-1e300\" bpm=\"0\"/></TEMPOCURVESECTION>",
        "<TEMPOCURVESECTION><TEMPOSETTING beat=\"3\" bpm=\"100\"/><TEMPOSETTING beat=\"0\" bpm=\"140\"/></TEMPOCURVESECTION>",
    };

    for (auto* text : sections)
    {
        // Scaling depends on the length of the section, which has no sensible value when beats are
        // absent or run backwards, so each section is pasted both ways.
        for (auto scaled : { false, true })
        {
            SCOPED_TRACE (juce::String (text) + (scaled ? " scaled" : " at a time"));
            setTempos ({ { 0, 120.0 }, { 16, 90.0 } });
            auto xml = juce::parseXML (text);
            ASSERT_NE (xml, nullptr);

            tempo().pasteTempoCurveSection (*xml, scaled ? juce::Range<double> (1.0, 3.0) : juce::Range<double>(), 1.0);
            tempo().rebuildSections();

            int previous = 0;

            for (auto* t : tempo().getTempos())
            {
                // Equal beats are allowed, since a jump is stored as two tempos on one beat.
                // Starting from 0 also rules out a negative first beat.
                EXPECT_GE (t->getStartBeat(), previous);
                EXPECT_TRUE (std::isfinite (t->bpm.get()) && t->bpm.get() >= 20.0 && t->bpm.get() <= 300.0);
                EXPECT_TRUE (t->curve.get() >= -1.0f && t->curve.get() <= 1.0f);
                previous = t->getStartBeat();
            }

            for (auto& s : tempo().getSections())
                ASSERT_TRUE (std::isfinite (s.startTime) && std::isfinite (s.secondsPerBeat));

            // Reads the map a million beats in as well, not just at the starts of its sections.
            EXPECT_TRUE (std::isfinite (tempo().beatsToTime (1.0e6)));
        }
    }
}

} // namespace fervaline_test
