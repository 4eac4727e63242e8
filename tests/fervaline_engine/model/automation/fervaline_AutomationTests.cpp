/*
 * Loads small Edits from XML text and checks that LFOs, modulation sources, curves and the
 * parameter shown in a track's lane stay in step with the ValueTree nodes that hold them. One
 * fixture opens a fixed layout whose objects are found by id, the other works on the master
 * volume's curve. A typical test changes a node or an object, compares the live objects with the
 * tree, and then goes through undo. Pointers to LFOs and tracks have to be fetched again after an
 * undo, since those objects can be deleted and made anew. Where a link is restored later by a
 * message, the test runs the messages with pumpUntil before it compares.
 */
#include "../fervaline_EditTestSupport.h"
#include "fervaline_engine/model/edit/fervaline_LFOList.h"
#include "fervaline_engine/model/automation/fervaline_AutomatableParameter.h"
#include "fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h"
#include "fervaline_engine/plugins/fervaline_AudioFilterList.h"
#include "fervaline_engine/plugins/fervaline_AudioFilterCache.h"

using namespace fervaline_engine;

namespace fervaline_test
{

/** Two audio tracks and a folder between them; LFOs on the first and the last track, the
    first track's volume modulated by an LFO that stands later in the file. */
class Automation  : public EditTest
{
protected:
    // GoogleTest makes a new fixture for each test, so changes to this Edit are not seen by the
    // next one. As a member of the derived class it is destroyed before the members of the base
    // fixture.
    std::unique_ptr<Edit> edit;

    void SetUp() override
    {
        // The base fixture is set up first because openEdit comes from it.
        EditTest::SetUp();
        // The tests rely on these ids: 101, 104 and 102 are the tracks' volume plug-ins in file
        // order, 201 to 203 the LFOs, and 300 a plug-in among the master filters. The Keys track
        // also starts with its lane on the "wave" parameter of LFO 202. Changing an id, or the
        // order of the tracks, changes the expected texts and arrays further down.
        edit = openEdit ("<EDIT>"
                         "<MASTERFILTERS><FILTER type=\"volume\" id=\"1234/300\"/></MASTERFILTERS>"
                         "<TRACK mediaId=\"1234/1\" name=\"Bass\">"
                           "<FILTER type=\"volume\" id=\"1234/101\" volume=\"0.5\">"
                             "<AUTOMATIONSOURCE paramName=\"volume\" lfoSource=\"1234/202\"/>"
                           "</FILTER>"
                           "<LFOS><LFO mediaId=\"1234/201\"/></LFOS>"
                         "</TRACK>"
                         "<FOLDERTRACK mediaId=\"1234/3\">"
                           "<TRACK mediaId=\"1234/4\"><FILTER type=\"volume\" id=\"1234/104\"/></TRACK>"
                         "</FOLDERTRACK>"
                         "<TRACK mediaId=\"1234/2\" name=\"Keys\" currentAutoParamFilter=\"1234/202\" currentAutoParamTag=\"wave\">"
                           "<FILTER type=\"volume\" id=\"1234/102\"/>"
                           "<LFOS><LFO mediaId=\"1234/202\" wave=\"2\"/><LFO mediaId=\"1234/203\"/></LFOS>"
                         "</TRACK>"
                         "</EDIT>");
    }

    Track* track (const char* id) const      { return edit->findTrackForID (ProjectItemID (id)); }
    // The cast gives null for an element of another kind as well as for a null result, so a test
    // that goes on to use the LFO has to know that it exists.
    LFO* lfo (const char* id) const          { return dynamic_cast<LFO*> (edit->findElementForID (ProjectItemID (id))); }

    AudioFilter* filter (const char* id) const
    {
        // The smart pointer is a temporary that is gone when the function returns, so the raw
        // pointer is good only for as long as something else keeps the plug-in.
        return edit->getPluginCache().getFilterForID (ProjectItemID (id)).get();
    }

    // Searches the master and track parameters together and returns the first match, or null. The
    // owner has to match too, because several plug-ins have a parameter called "volume".
    AutomatableParameter* param (const char* ownerID, const char* paramID) const
    {
        for (auto* p : edit->getAllAutomatableParameters (true))
            if (p->getOwnerID() == ProjectItemID (ownerID) && p->paramID == paramID)
                return p;

        return nullptr;
    }

    /** "owner:param" for each parameter, owners by the item number alone. */
    static juce::String describe (const juce::Array<AutomatableParameter*>& params)
    {
        // With the owner "1234/201" and the parameter "wave" this adds "201:wave". Joining the
        // entries lets one comparison cover the order, the number and the owners of all
        // parameters, and a failure prints both lists.
        juce::StringArray s;

        for (auto* p : params)
            s.add (p->getOwnerID().toString().fromFirstOccurrenceOf ("/", false, false) + ":" + p->paramID);

        return s.joinIntoString (",");
    }
};

TEST_F (Automation, TracksFollowTheirLFOSNodes)
{
    auto* bass = track ("1234/1");
    auto* inner = track ("1234/4");
    ASSERT_NE (bass->getLFOList(), nullptr);
    EXPECT_EQ (inner->getLFOList(), nullptr);
    EXPECT_EQ (track ("1234/2")->getLFOList()->size(), 2);

    auto* first = lfo ("1234/201");
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getTrack(), bass);
    EXPECT_EQ (first->getName(), "LFO");

    // Defaults of a new LFO and its parameters in their fixed order.
    EXPECT_EQ (first->enabled.get(), 1.0f);
    EXPECT_EQ (first->sync.get(), 1.0f);
    EXPECT_EQ (first->beat.get(), 2.0f);
    EXPECT_EQ (first->intensity.get(), 50.0f);
    // The whole list is compared as one text, so a parameter that is added, lost or moved makes
    // the test fail, not just a wrong name.
    EXPECT_EQ (describe (first->getAutomatableParameters()),
               "201:enabled,201:wave,201:sync,201:beat,201:intensity,201:frequency,201:phase,201:offset");

    // An LFOS node added later makes a list; taking it away drops the list.
    juce::ValueTree lfos (IDs::LFOS);
    // The LFO node has no mediaId. The valid id checked below must therefore have been made when
    // the node joined the tree, and it must also have been written back to the node.
    lfos.appendChild (juce::ValueTree (IDs::LFO), nullptr);
    inner->state.appendChild (lfos, nullptr);
    ASSERT_NE (inner->getLFOList(), nullptr);
    auto* made = inner->getLFOList()->getLFOs().getFirst();
    EXPECT_TRUE (made->itemID.isValid());
    EXPECT_EQ (readMediaId (made->state), made->itemID);

    inner->state.removeChild (lfos, nullptr);
    EXPECT_EQ (inner->getLFOList(), nullptr);
}

TEST_F (Automation, ACopiedLFONodeGetsAnIdOfItsOwn)
{
    auto* original = lfo ("1234/201");
    // createCopy copies the properties too, so the new node arrives with the mediaId 1234/201,
    // which is already in use.
    auto copy = original->state.createCopy();
    track ("1234/4")->state.appendChild (juce::ValueTree (IDs::LFOS), nullptr);
    // The empty LFOS node is in the tree before the copy is added, so the copy reaches a list that
    // exists already instead of being read together with a new one.
    track ("1234/4")->state.getChildWithName (IDs::LFOS).appendChild (copy, nullptr);

    auto* copied = track ("1234/4")->getLFOList()->getLFOs().getFirst();
    ASSERT_NE (copied, nullptr);
    EXPECT_NE (copied, original);
    EXPECT_NE (copied->itemID, original->itemID);
    // The one that stood there first keeps the id, so whatever refers to 1234/201 still means the
    // same LFO.
    EXPECT_EQ (lfo ("1234/201"), original);
}

TEST_F (Automation, AParameterFindsAnLFOThatStandsLaterInTheFile)
{
    auto* volume = param ("1234/101", "volume");
    ASSERT_NE (volume, nullptr);
    // The resolved object and the stored id are checked apart: the id can be read from the node
    // alone, while the pointer needs the LFO of the last track to have been made.
    EXPECT_EQ (volume->getLFO(), lfo ("1234/202"));
    EXPECT_EQ (volume->getLFOSource(), ProjectItemID ("1234/202"));
    EXPECT_EQ (param ("1234/102", "volume")->getLFO(), nullptr);

    // The path is made of the track, the owner and the parameter. The master volume has no track
    // in front and gives its own name alone.
    EXPECT_EQ (param ("1234/202", "wave")->getFullPathName(), "Keys >> LFO (Saw Up) >> Wave");
    EXPECT_EQ (volume->getFullPathName(), "Bass >> Volume & Pan Plugin >> Volume");
    EXPECT_EQ (edit->getMasterVolumeFilter()->getVolumeParameter()->getFullPathName(), "Master volume");
}

TEST_F (Automation, LFOSourcesAreSetRefusedAndUndone)
{
    auto* um = &edit->getUndoManager();
    auto* own = lfo ("1234/203");
    auto* intensity = own->getAutomatableParameterByID ("intensity");

    // An LFO never modulates its own settings.
    intensity->setLFOSource (own);
    EXPECT_EQ (intensity->getLFO(), nullptr);
    EXPECT_FALSE (own->state.getChildWithName (IDs::AUTOMATIONSOURCE).isValid());

    // Starts a transaction of its own, so that the undo below takes back this one assignment.
    um->beginNewTransaction();
    intensity->setLFOSource (lfo ("1234/201"));
    EXPECT_EQ (intensity->getLFO(), lfo ("1234/201"));
    EXPECT_EQ (own->state.getChildWithName (IDs::AUTOMATIONSOURCE)[IDs::lfoSource].toString(), "1234/201");

    um->undo();
    // Undo changes the tree, and the parameter has to follow it: both the resolved LFO and the
    // stored id are gone, and redo has to find the LFO again from the id.
    EXPECT_EQ (intensity->getLFO(), nullptr);
    EXPECT_FALSE (intensity->getLFOSource().isValid());

    um->redo();
    EXPECT_EQ (intensity->getLFO(), lfo ("1234/201"));
}

TEST_F (Automation, AnLFOTakenAwayByUndoLeavesNoDanglingSource)
{
    auto* um = &edit->getUndoManager();
    auto* bass = track ("1234/1");
    auto* volume = param ("1234/102", "volume");

    // The new LFO and all three assignments that follow go into this one transaction, so the
    // single undo takes away the LFO together with every link to and from it.
    um->beginNewTransaction();
    juce::ValueTree node (IDs::LFO);
    bass->state.getChildWithName (IDs::LFOS).appendChild (node, um);
    auto* added = bass->getLFOList()->getLFOs().getLast();
    volume->setLFOSource (added);

    // Two LFOs modulating each other must still both go.
    juce::WeakReference<LFO> weakAdded (added), weakOther (lfo ("1234/201"));
    added->getAutomatableParameterByID ("phase")->setLFOSource (lfo ("1234/201"));
    lfo ("1234/201")->getAutomatableParameterByID ("phase")->setLFOSource (added);

    um->undo();
    EXPECT_EQ (weakAdded.get(), nullptr);
    // The pointer held by the parameter has to be cleared along with the LFO, as it would
    // otherwise point to a deleted object.
    EXPECT_EQ (volume->getLFO(), nullptr);
    EXPECT_EQ (lfo ("1234/201")->getAutomatableParameterByID ("phase")->getLFO(), nullptr);

    um->beginNewTransaction();
    // Taking the track's node out of the tree has to delete the LFOs of that track as well, here
    // 201.
    edit->state.removeChild (bass->state, um);
    EXPECT_EQ (weakOther.get(), nullptr);
}

TEST_F (Automation, RemovingAnLFOUnhooksItAndDropsTheEmptyLFOSNode)
{
    auto* um = &edit->getUndoManager();
    auto* keys = track ("1234/2");
    auto* volume = param ("1234/101", "volume");
    // Makes sure that the lane was on LFO 202 beforehand, so that the null found after the removal
    // is due to the removal.
    ASSERT_EQ (keys->getCurrentAutomationParameter(), param ("1234/202", "wave"));

    um->beginNewTransaction();
    // Removing an LFO reaches beyond its own track: the AUTOMATIONSOURCE node in the Bass plug-in
    // and both lane properties of Keys have to go with it.
    lfo ("1234/202")->removeFromEdit();

    EXPECT_EQ (volume->getLFO(), nullptr);
    EXPECT_FALSE (filter ("1234/101")->state.getChildWithName (IDs::AUTOMATIONSOURCE).isValid());
    EXPECT_EQ (keys->getCurrentAutomationParameter(), nullptr);
    EXPECT_FALSE (keys->getCurrentAutomationParameterOwnerID().isValid());
    EXPECT_TRUE (keys->state[IDs::currentAutoParamTag].toString().isEmpty());
    // LFO 203 is still there, so the LFOS node stays for now, and the Edit goes from three LFOs to
    // two.
    EXPECT_EQ (keys->getLFOList()->size(), 1);
    EXPECT_EQ (edit->getAllLFOs().size(), 2);

    // No new transaction is begun here, so this removal joins the first one and a single undo
    // covers both. It takes the last LFO, and with it the node and the list.
    lfo ("1234/203")->removeFromEdit();
    EXPECT_FALSE (keys->state.getChildWithName (IDs::LFOS).isValid());
    EXPECT_EQ (keys->getLFOList(), nullptr);

    // One undo puts both back, the modulation and the lane with them.
    um->undo();
    ASSERT_NE (keys->getLFOList(), nullptr);
    EXPECT_EQ (keys->getLFOList()->size(), 2);
    EXPECT_EQ (volume->getLFO(), lfo ("1234/202"));
    // The lane is looked up later than the modulation, which is already expected to be back on the
    // line above, so the messages have to run before the comparison.
    pumpUntil ([&] { return keys->getCurrentAutomationParameter() != nullptr; }, 2000);
    EXPECT_EQ (keys->getCurrentAutomationParameter(), param ("1234/202", "wave"));
}

TEST_F (Automation, ATrackPutBackByUndoIsFoundAgainByWhatReferredToIt)
{
    auto* um = &edit->getUndoManager();
    auto* volume = param ("1234/101", "volume");
    auto* keysPan = param ("1234/102", "pan");
    // Puts the lane of a track that is not deleted on a plug-in of the one that is, so there is a
    // reference from outside to restore.
    track ("1234/4")->setCurrentAutomationParameter (keysPan);
    ASSERT_EQ (volume->getLFO(), lfo ("1234/202"));

    um->beginNewTransaction();
    edit->deleteTrack (track ("1234/2"));
    EXPECT_EQ (volume->getLFO(), nullptr);

    // The track comes back as a new object with new LFOs: the modulation of another track's
    // plug-in, the lane of the track itself and another lane showing its plug-in find them.
    um->undo();
    // The old Track pointer is not valid after the deletion, so the track is fetched again by its
    // id. The same goes for LFO 202 below.
    auto* keys = track ("1234/2");
    ASSERT_NE (keys, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return volume->getLFO() != nullptr; }, 2000));
    EXPECT_EQ (volume->getLFO(), lfo ("1234/202"));
    EXPECT_EQ (keys->getCurrentAutomationParameter(), param ("1234/202", "wave"));
    // keysPan was taken before the deletion. Comparing with it requires the plug-in to come back
    // as the same object, unlike the track and its LFOs.
    EXPECT_EQ (track ("1234/4")->getCurrentAutomationParameter(), keysPan);

    // A lane showing a plug-in of a track made after loading knows it at once.
    juce::ValueTree node (IDs::TRACK);
    juce::ValueTree plugin (IDs::FILTER);
    plugin.setProperty (IDs::type, "volume", nullptr).setProperty (IDs::id, "1234/105", nullptr);
    node.appendChild (plugin, nullptr);
    // The lane's properties are on the node before the track exists, and the plug-in they name is
    // a child of that same node.
    node.setProperty (IDs::currentAutoParamFilter, "1234/105", nullptr).setProperty (IDs::currentAutoParamTag, "pan", nullptr);
    auto* added = edit->insertTrack (nullptr, {}, node);
    ASSERT_NE (added, nullptr);
    // There is no pumpUntil before this check: insertTrack itself must leave the lane resolved.
    EXPECT_EQ (added->getCurrentAutomationParameter(), param ("1234/105", "pan"));
}

TEST_F (Automation, LFOsAddedToSeveralTracksAtOnceAreAllFoundInOnePass)
{
    // Counts the change messages a track sends. The deletion callback is left empty because the
    // tracks outlive the counters.
    struct ChangeCounter  : public SelectableListener
    {
        void selectableObjectChanged (Selectable*) override           { ++changes; }
        void selectableObjectAboutToBeDeleted (Selectable*) override  {}
        int changes = 0;
    };

    auto* bass = track ("1234/1");
    auto* keys = track ("1234/2");
    ChangeCounter bassChanges, keysChanges;
    bass->addSelectableListener (&bassChanges);
    keys->addSelectableListener (&keysChanges);

    // Each lane names an LFO of the other track that does not exist yet.
    for (auto [lane, lfoID] : { std::pair { bass, "1234/211" }, std::pair { keys, "1234/212" } })
        lane->state.setProperty (IDs::currentAutoParamFilter, lfoID, nullptr).setProperty (IDs::currentAutoParamTag, "phase", nullptr);

    // Both LFOs are added without running messages in between, so the delayed lookup meets two new
    // LFOs and two open lanes at once. A lookup that stops after the first success would leave one
    // lane empty.
    for (auto [owner, lfoID] : { std::pair { keys, "1234/211" }, std::pair { bass, "1234/212" } })
    {
        juce::ValueTree node (IDs::LFO);
        node.setProperty (IDs::mediaId, lfoID, nullptr);
        owner->getLFOList()->getParentState().appendChild (node, nullptr);
    }

    EXPECT_TRUE (pumpUntil ([&] { return bass->getCurrentAutomationParameter() != nullptr
                                      && keys->getCurrentAutomationParameter() != nullptr; }, 2000));
    EXPECT_EQ (bass->getCurrentAutomationParameter(), param ("1234/211", "phase"));
    EXPECT_EQ (keys->getCurrentAutomationParameter(), param ("1234/212", "phase"));
    // Each track also has to tell its listeners that the lane has changed. These messages are
    // waited for on their own, since finding the parameter does not mean that they have been
    // delivered.
    EXPECT_TRUE (pumpUntil ([&] { return bassChanges.changes > 0 && keysChanges.changes > 0; }));
    EXPECT_GT (bassChanges.changes, 0);
    EXPECT_GT (keysChanges.changes, 0);

    // The counters are local and end before the tracks do, so they must be taken off the listener
    // lists here.
    bass->removeSelectableListener (&bassChanges);
    keys->removeSelectableListener (&keysChanges);
}

TEST_F (Automation, TheEditGathersInItsFixedOrders)
{
    auto lfoParams = [] (const char* n)
    {
        juce::StringArray s;
        for (auto* id : { "enabled", "wave", "sync", "beat", "intensity", "frequency", "phase", "offset" })
            s.add (juce::String (n) + ":" + id);
        return s.joinIntoString (",");
    };

    auto* mv = edit->getMasterVolumeFilter();
    // The XML gives the master volume plug-in no id, so the one it received is read here and built
    // into the expected texts.
    auto mvID = mv->getID().toString().fromFirstOccurrenceOf ("/", false, false);

    // With false the tracks are left out: the master volume's two parameters come first, followed
    // by those of the master filters.
    EXPECT_EQ (describe (edit->getAllAutomatableParameters (false)),
               mvID + ":master volume," + mvID + ":master pan,300:volume,300:pan");

    // With true the tracks follow in file order, the plug-ins of each before its LFOs. The plug-in
    // 104 inside the folder stands between the Bass LFO 201 and the Keys plug-in 102.
    EXPECT_EQ (describe (edit->getAllAutomatableParameters (true)),
               mvID + ":master volume," + mvID + ":master pan,300:volume,300:pan,"
               "101:volume,101:pan," + lfoParams ("201") + ",104:volume,104:pan,"
               "102:volume,102:pan," + lfoParams ("202") + "," + lfoParams ("203"));

    // The elements come in another order than the parameters: here the tracks are first, then the
    // master filters, and the master volume plug-in is last.
    juce::Array<AutomatableEditElement*> expectedElements { filter ("1234/101"), lfo ("1234/201"), filter ("1234/104"),
                                                            filter ("1234/102"), lfo ("1234/202"), lfo ("1234/203"),
                                                            filter ("1234/300"), mv };
    EXPECT_EQ (edit->getAllAutomatableEditElements(), expectedElements);

    // The five are 101, 104, 102, 300 and the master volume plug-in, so index 3 is the first one
    // that does not belong to a track.
    auto filters = edit->getAllFilters (true);
    ASSERT_EQ (filters.size(), 5);
    EXPECT_EQ (filters[0].get(), filter ("1234/101"));
    EXPECT_EQ (filters[3].get(), filter ("1234/300"));
    EXPECT_EQ (filters[4].get(), mv);
    EXPECT_EQ (edit->getAllFilters (false).size(), 4);

    auto lfos = edit->getAllLFOs();
    ASSERT_EQ (lfos.size(), 3);
    EXPECT_EQ (lfos[1].get(), lfo ("1234/202"));
    EXPECT_EQ (edit->findTrackForLFO (lfo ("1234/203")), track ("1234/2"));
    EXPECT_EQ (edit->findTrackForLFO (nullptr), nullptr);
}

TEST_F (Automation, TheShownParameterIsWorkedOutFromTheNode)
{
    auto* bass = track ("1234/1");
    auto* um = &edit->getUndoManager();

    // expected is null where the owner is unknown or empty, or where the owner exists but has no
    // parameter with that tag.
    struct Case { const char* owner; const char* tag; AutomatableParameter* expected; };

    const Case cases[] =
    {
        { "1234/101", "volume", param ("1234/101", "volume") },
        { "1234/201", "phase",  param ("1234/201", "phase") },
        { "1234/203", "beat",   param ("1234/203", "beat") },        // another track's LFO
        { "1234/101", "nope",   nullptr },
        { "",         "volume", nullptr },
        { "1234/999", "volume", nullptr },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.owner) + " " + c.tag);
        // The properties are written straight to the node, not through
        // setCurrentAutomationParameter, and the result is read without running messages. The
        // getter must therefore work from the node as it is now and not from a value remembered
        // earlier.
        bass->state.setProperty (IDs::currentAutoParamFilter, c.owner, um);
        bass->state.setProperty (IDs::currentAutoParamTag, c.tag, um);
        EXPECT_EQ (bass->getCurrentAutomationParameter(), c.expected);
        EXPECT_EQ (bass->state[IDs::currentAutoParamTag].toString(), c.tag);   // kept even when unresolved
    }

    // Undo goes back to the parameter shown before, though the cached values hear it later.
    bass->setCurrentAutomationParameter (param ("1234/101", "pan"));
    um->beginNewTransaction();
    bass->setCurrentAutomationParameter (param ("1234/201", "wave"));
    EXPECT_EQ (bass->getCurrentAutomationParameter(), param ("1234/201", "wave"));
    um->undo();
    EXPECT_EQ (bass->getCurrentAutomationParameter(), param ("1234/101", "pan"));
    EXPECT_EQ (bass->state[IDs::currentAutoParamFilter].toString(), "1234/101");

    bass->setCurrentAutomationParameter (nullptr);
    EXPECT_EQ (bass->getCurrentAutomationParameter(), nullptr);
    EXPECT_TRUE (bass->state[IDs::currentAutoParamTag].toString().isEmpty());
}

TEST_F (Automation, TheDefaultParameterIsTheLastAutomatedOneElseTheVolume)
{
    auto* keys = track ("1234/2");
    // No curve has a point yet, so the choice falls back to the volume.
    EXPECT_EQ (keys->getDefaultAutomatableParam(), param ("1234/102", "volume"));

    param ("1234/102", "pan")->getCurve().addPoint (1.0, 0.5f, 0.0f);
    EXPECT_EQ (keys->getDefaultAutomatableParam(), param ("1234/102", "pan"));

    // Pan still has its point. The phase of LFO 202 stands after it in the track's parameter order
    // and is now the one offered.
    param ("1234/202", "phase")->getCurve().addPoint (1.0, 90.0f, 0.0f);
    EXPECT_EQ (keys->getDefaultAutomatableParam(), param ("1234/202", "phase"));

    // A track with no parameters at all offers none.
    EXPECT_EQ (edit->getTempoTrack()->getDefaultAutomatableParam(), nullptr);
}

TEST_F (Automation, InsertingSpaceMovesTheAutomationAfterIt)
{
    auto& curve = param ("1234/102", "volume")->getCurve();
    for (auto t : { 1.0, 2.0, 3.0 })
        curve.addPoint (t, 0.5f, 0.0f);

    // Inserts 5 seconds at 2.0. The point at 1.0 stays, the one exactly at the insertion time
    // moves to 7.0, and the one at 3.0 moves to 8.0.
    track ("1234/2")->insertSpaceIntoTrack (2.0, 5.0);

    EXPECT_EQ (curve.getPointTime (0), 1.0);
    EXPECT_EQ (curve.getPointTime (1), 7.0);
    EXPECT_EQ (curve.getPointTime (2), 8.0);
}

//==============================================================================
class AutomationCurves  : public EditTest
{
protected:
    std::unique_ptr<Edit> edit;
    // Belongs to a plug-in of the Edit above and is not owned here, so it is valid for as long as
    // that Edit is.
    AutomatableParameter* volume = nullptr;

    void SetUp() override
    {
        EditTest::SetUp();
        edit = openMissing (0);
        volume = edit->getMasterVolumeFilter()->getVolumeParameter();
    }
};

TEST_F (AutomationCurves, ValuesFollowTheSegmentShapes)
{
    // curve is the shape stored in the first point, which governs the segment up to the second.
    // The values for 0.5 and -0.5 agree with a quadratic Bezier whose control point is (2, 0) or
    // (0, 1). For 0.5 at time 1, 2t - t*t = 0.5 gives t = 0.2928932, and the value t*t is
    // 0.0857864. The shape for -0.5 mirrors it: 1 - 0.0857864 = 0.9142136.
    struct Case { const char* name; float curve; double time; float expected; };

    // From (0, 0) to (2, 1).
    const Case cases[] =
    {
        { "linear middle",              0.0f,   1.0,  0.5f },
        { "before the first point",     0.0f,  -1.0,  0.0f },
        { "after the last point",       0.0f,   9.0,  1.0f },
        { "step holds",                 1.0f,   1.9,  0.0f },
        { "reverse step jumps",        -1.0f,   0.1,  1.0f },
        { "0.75 holds the first half",  0.75f,  0.9,  0.0f },
        { "0.5 starts slowly",          0.5f,   1.0,  0.0857864f },
        { "-0.5 starts fast",          -0.5f,   1.0,  0.9142136f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& curve = volume->getCurve();
        // All cases share one curve, so the points of the previous case have to go first.
        curve.clear();
        curve.addPoint (0.0, 0.0f, c.curve);
        curve.addPoint (2.0, 1.0f, 0.0f);
        EXPECT_NEAR (curve.getValueAt (c.time), c.expected, 1.0e-5);
    }
}

TEST_F (AutomationCurves, EmptyOneAndEqualTimePoints)
{
    auto& curve = volume->getCurve();
    // Without points there is nothing to interpolate, and the curve answers with the parameter's
    // current value.
    EXPECT_FLOAT_EQ (curve.getValueAt (3.0), volume->getCurrentValue());

    curve.addPoint (1.0, 0.2f, 0.0f);
    EXPECT_FLOAT_EQ (curve.getValueAt (0.0), 0.2f);
    EXPECT_FLOAT_EQ (curve.getValueAt (5.0), 0.2f);

    // A second point at the same time goes after the first; the value jumps after that time.
    EXPECT_EQ (curve.addPoint (1.0, 0.8f, 0.0f), 1);
    curve.addPoint (0.0, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ (curve.getValueAt (1.0), 0.2f);
    EXPECT_FLOAT_EQ (curve.getValueAt (1.5), 0.8f);
}

TEST_F (AutomationCurves, TheNodeStandsInThePluginOnlyWhileItHasPoints)
{
    auto filterState = edit->getMasterVolumeFilter()->state;
    auto& curve = volume->getCurve();
    auto* um = &edit->getUndoManager();
    // Looks the child up afresh on each call, because the node comes and goes during the test.
    auto hasCurveNode = [&] { return filterState.getChildWithName (IDs::AUTOMATIONCURVE).isValid(); };

    EXPECT_FALSE (hasCurveNode());
    um->beginNewTransaction();
    curve.addPoint (1.0, 0.5f, 0.0f);
    EXPECT_TRUE (hasCurveNode());
    EXPECT_EQ (filterState.getChildWithName (IDs::AUTOMATIONCURVE)[IDs::name].toString(), "master volume");

    // Adding and removing the point are separate transactions, so the first undo brings the node
    // back with its point and the second takes it out again.
    um->beginNewTransaction();
    curve.removePoint (0);
    EXPECT_FALSE (hasCurveNode());

    // Undo puts the node back and the parameter views it again.
    um->undo();
    EXPECT_TRUE (hasCurveNode());
    EXPECT_EQ (curve.getNumPoints(), 1);
    // ValueTree's == asks whether both refer to the same node, not whether the contents are alike.
    // A curve still working on a detached node would fail here, even with equal points.
    EXPECT_EQ (curve.state, filterState.getChildWithName (IDs::AUTOMATIONCURVE));

    um->undo();
    EXPECT_FALSE (hasCurveNode());
}

TEST_F (AutomationCurves, AnotherChildNamedLikeTheParameterIsNotItsCurve)
{
    // A plug-in's own state may hold a child whose "name" happens to be a parameter's id.
    auto e = openEdit ("<EDIT><MASTERVOLUME><FILTER type=\"volume\">"
                         "<PLUGINSTATE name=\"volume\"><DATA/></PLUGINSTATE>"
                       "</FILTER></MASTERVOLUME></EDIT>");
    auto filterState = e->getMasterVolumeFilter()->state;
    auto& curve = e->getMasterVolumeFilter()->getVolumeParameter()->getCurve();
    EXPECT_EQ (curve.getNumPoints(), 0);

    curve.addPoint (1.0, 0.5f, 0.0f);
    // Removing the last point takes the curve's node out of the plug-in. If the curve had taken
    // PLUGINSTATE for its own node, the plug-in's saved data would be lost here.
    curve.removePoint (0);

    auto kept = filterState.getChildWithName ("PLUGINSTATE");
    ASSERT_TRUE (kept.isValid());
    EXPECT_EQ (kept.getNumChildren(), 1);
    EXPECT_TRUE (kept.getChild (0).hasType ("DATA"));
    EXPECT_FALSE (filterState.getChildWithName (IDs::AUTOMATIONCURVE).isValid());
}

TEST_F (AutomationCurves, MovedPointsStayBetweenNeighboursAndInRange)
{
    auto& curve = volume->getCurve();
    for (auto t : { 1.0, 2.0, 3.0 })
        curve.addPoint (t, 0.5f, 0.0f);

    // With false the neighbours are limits: 5.0 is held at the next point's 3.0, and the value 7
    // at the top of the range, 1. Moving the first point to -4.0 below stops at time 0 in the same
    // way.
    curve.movePoint (1, false, 5.0, 7.0f);
    EXPECT_EQ (curve.getPointTime (1), 3.0);
    EXPECT_EQ (curve.getPointValue (1), 1.0f);

    curve.movePoint (0, false, -4.0, -1.0f);
    EXPECT_EQ (curve.getPointTime (0), 0.0);
    EXPECT_EQ (curve.getPointValue (0), 0.0f);

    // Points at 0, 3 and 3: passing the two later ones with removeOthers takes them away.
    EXPECT_EQ (curve.movePoint (0, true, 3.5, 0.3f), 0);
    EXPECT_EQ (curve.getNumPoints(), 1);
    EXPECT_EQ (curve.getPointTime (0), 3.5);

    EXPECT_EQ (curve.movePoint (7, false, 1.0, 0.0f), 7);   // out of range: nothing
    EXPECT_EQ (curve.getNumPoints(), 1);
}

TEST_F (AutomationCurves, LiveValuesAreClampedAndWrittenToTheSavedValue)
{
    auto* mv = edit->getMasterVolumeFilter();
    struct Case { float in, out; };
    const Case cases[] = { { 3.0f, 1.0f }, { -1.0f, 0.0f }, { 0.3f, 0.3f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.in);
        edit->setMasterVolume (c.in);
        // The parameter and the saved property are both read at once, with no messages run, and
        // both must hold the clamped value: 3 gives 1, and -1 gives 0.
        EXPECT_FLOAT_EQ (volume->getCurrentValue(), c.out);
        EXPECT_FLOAT_EQ ((float) mv->state[IDs::volume], c.out);
    }

    // Undo writes the node; the parameter reads it from there.
    edit->getUndoManager().beginNewTransaction();
    edit->setMasterPan (0.5f);
    edit->getUndoManager().undo();
    EXPECT_FLOAT_EQ (mv->getPanParameter()->getCurrentValue(), 0.0f);
}

TEST_F (AutomationCurves, LoadingEndsWithEveryElementOnItsCurve)
{
    // The values are chosen to differ: the saved volume is 0.5 but its curve starts at 0.25, and a
    // new LFO has an intensity of 50 while its curve says 80. A load that kept the saved or
    // default value would be noticed.
    auto e = openEdit ("<EDIT><MASTERVOLUME><FILTER type=\"volume\" volume=\"0.5\">"
                         "<AUTOMATIONCURVE name=\"master volume\"><POINT t=\"0\" v=\"0.25\" c=\"0\"/><POINT t=\"4\" v=\"1\" c=\"0\"/></AUTOMATIONCURVE>"
                       "</FILTER></MASTERVOLUME>"
                       "<TRACK mediaId=\"1234/1\"><LFOS><LFO mediaId=\"1234/2\">"
                         "<AUTOMATIONCURVE name=\"intensity\"><POINT t=\"0\" v=\"80\" c=\"0\"/></AUTOMATIONCURVE>"
                       "</LFO></LFOS></TRACK></EDIT>");

    EXPECT_FLOAT_EQ (e->getMasterVolumeFilter()->getVolumeParameter()->getCurrentValue(), 0.25f);
    auto* l = dynamic_cast<LFO*> (e->findElementForID (ProjectItemID ("1234/2")));
    ASSERT_NE (l, nullptr);
    EXPECT_FLOAT_EQ (l->getAutomatableParameterByID ("intensity")->getCurrentValue(), 80.0f);

    // The saved value follows later, on the message thread.
    EXPECT_TRUE (pumpUntil ([&] { return (float) e->getMasterVolumeFilter()->state[IDs::volume] == 0.25f; }, 2000));
}

} // namespace fervaline_test
