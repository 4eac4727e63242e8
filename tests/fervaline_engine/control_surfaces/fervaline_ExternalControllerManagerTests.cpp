/*
 * Runs the controller manager against an Edit and loopback MIDI ports, and checks what it answers
 * about colours, mappings, outputs and track banks. The fixture rebuilds the manager and the
 * device list for each test, and two helpers add either an attaching surface or a custom one and
 * hand back the surface inside its new controller. Tests then change the surface, its controller
 * or a device and ask the manager again, so each answer is checked before and after one change.
 * The manager owns the controllers and their surfaces, so the references end with deleteController
 * or deleteInstance. Teardown takes the manager down before the Edit and the devices.
 */
#include "../model/fervaline_EditTestSupport.h"
#include "support/fervaline_RecordingControlSurface.h"
#include "fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h"
#include "fervaline_engine/control_surfaces/fervaline_ExternalController.h"
#include "fervaline_engine/control_surfaces/fervaline_ExternalControllerEditTreeWatcher.h"
#include "fervaline_engine/control_surfaces/fervaline_CustomControlSurface.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h"
#include "fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h"
#include "fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h"
#include "fervaline_engine/model/tracks/fervaline_TrackOutput.h"
#include "fervaline_engine/utilities/fervaline_PropsFileHolder.h"

using namespace fervaline_engine;

namespace fervaline_test
{

namespace
{
    /** A surface without a MIDI input (switched on by its enable flag) that says which plug-in
        it is attached to and whether it shows its controller's plug-in. */
    struct AttachingSurface  : public RecordingControlSurface
    {
        AttachingSurface (ExternalControllerManager& m, const juce::String& name)  : RecordingControlSurface (m, name)
        {
            // With no fader channels the surface takes no part in track banks until a test gives
            // it a count.
            numFaderChannels = 0;
        }

        // The null check matters because attachedTo starts out null: without it a query for no
        // object would match an unattached surface.
        bool isControllingPlugin (Selectable* s) override   { return s != nullptr && s == attachedTo; }
        bool showingPluginParams() override                 { return showsParams; }

        // Not owned. The test points it at something in the fixture's Edit, which outlives the
        // manager and its surfaces in TearDown.
        Selectable* attachedTo = nullptr;
        bool showsParams = false;
    };
}

/** A fresh controller manager over a device list with the MIDI input "Keys" and the MIDI
    outputs "Lights" and "Synth", and an Edit whose track has a volume-and-pan plug-in. */
class ExternalControllers  : public EditTest
{
protected:
    ExternalControllerManager* manager = nullptr;
    DeviceManager* devices = nullptr;
    // The devices are given the address of this member, so the device list has to be cleared while
    // the fixture still exists, as TearDown does.
    LoopbackMidiPortBackend ports { { "Keys" }, { "Lights", "Synth" } };
    MidiOutputDevice* lights = nullptr;
    MidiOutputDevice* synth = nullptr;
    std::unique_ptr<Edit> edit;
    // Belongs to the Edit and is the first plug-in of its first audio track; it dangles once the
    // Edit is reset.
    AudioFilter* plugin = nullptr;

    void SetUp() override
    {
        EditTest::SetUp();
        GlobalFunctions::PropsFileHolder::deleteInstance();   // no controller settings of earlier tests
        // Deleting first makes the getInstance() below build a new manager, with no controllers
        // left from another test.
        ExternalControllerManager::deleteInstance();
        manager = ExternalControllerManager::getInstance();

        devices = DeviceManager::getInstance();
        ASSERT_NE (devices, nullptr);
        devices->clearAllDevices();
        devices->addMidiInputDevice (std::make_unique<PhysicalMidiInputDevice> ("Keys", 0, &ports))->setEnabled (true);
        // The numbers 0 and 1 are the positions of "Lights" and "Synth" in the output list that
        // the loopback ports were built with.
        lights = devices->addMidiOutputDevice (std::make_unique<MidiOutputDevice> ("Lights", 0, &ports));
        synth = devices->addMidiOutputDevice (std::make_unique<MidiOutputDevice> ("Synth", 1, &ports));
        lights->setEnabled (true);
        synth->setEnabled (true);

        edit = openEdit ("<EDIT><TRACK mediaId=\"1234/1\"><FILTER type=\"volume\"/></TRACK></EDIT>");
        plugin = collectAudioTracks (*edit)[0]->getPluginList().getFilters().getFirst();
        ASSERT_NE (plugin, nullptr);
    }

    void TearDown() override
    {
        // The manager goes first, while the plug-in, the Edit and the devices its controllers may
        // point to still exist. OutputsOfControllersInUseAreNotOfferedToTracks has already deleted
        // it by now, so this call must also cope with no instance.
        ExternalControllerManager::deleteInstance();
        edit.reset();
        devices->clearAllDevices();
        EditTest::TearDown();
    }

    // The manager takes ownership of the surface, so the reference lasts as long as its
    // controller. Showing the selection is switched on here even for a disabled controller, which
    // leaves the enable flag as the one reason such a surface gives no colour.
    AttachingSurface& addAttachingSurface (const juce::String& name, juce::Colour colour, bool enabled = true)
    {
        auto* c = manager->addController (std::make_unique<AttachingSurface> (*manager, name));
        c->setEnabled (enabled);
        c->setShowSelection (true);
        c->setSelectionColour (colour);
        return *dynamic_cast<AttachingSurface*> (c->getSurface());
    }

    CustomControlSurface& addCustomSurface (const juce::String& name, const juce::String& inputPort)
    {
        EXPECT_TRUE (manager->createCustomController (name));
        // createCustomController() reports only success, so the new controller is picked up as the
        // last in the list. An empty inputPort leaves it without an input, and with that not in
        // use.
        auto* c = manager->getControllers().getLast();
        c->setMidiInputDevice (inputPort);
        return *dynamic_cast<CustomControlSurface*> (c->getSurface());
    }
};

//==============================================================================
TEST_F (ExternalControllers, SelectionColoursOverlayTheAttachedSurfaces)
{
    // No controller exists yet, so the answer is the default colour, which stands for "no surface"
    // in the checks that follow.
    EXPECT_EQ (manager->getSelectionColourFor (dynamic_cast<AudioFilter*> (plugin)), juce::Colour());

    auto& first = addAttachingSurface ("First", juce::Colours::blue);
    auto& second = addAttachingSurface ("Second", juce::Colours::yellow);
    auto& off = addAttachingSurface ("Off", juce::Colours::green, false);
    off.attachedTo = plugin;

    // Attached only to a switched-off controller: nothing.
    EXPECT_EQ (manager->getSelectionColourFor (plugin), juce::Colour());

    first.attachedTo = plugin;
    EXPECT_EQ (manager->getSelectionColourFor (plugin), juce::Colours::blue);

    // The second follows its controller's plug-in: it shows through at 80 %.
    second.controller->setParamSource (plugin);
    EXPECT_EQ (manager->getSelectionColourFor (plugin), juce::Colours::blue);   // not showing its parameters
    second.showsParams = true;
    // The surfaces are laid over each other in the order they were added. Yellow at 80 % over blue
    // leaves about a fifth of the blue, roughly red 204, green 204, blue 50; the other order would
    // give a mostly blue result.
    EXPECT_EQ (manager->getSelectionColourFor (plugin),
               juce::Colours::blue.overlaidWith (juce::Colours::yellow.withAlpha (0.8f)));

    // A controller that hides its selection drops out.
    first.controller->setShowSelection (false);
    // The one colour left comes back at full strength: the 80 % applies only where there is
    // already a colour underneath.
    EXPECT_EQ (manager->getSelectionColourFor (plugin), juce::Colours::yellow);

    EXPECT_EQ (manager->getSelectionColourFor (nullptr), juce::Colour());
}

// Three controllers get the same rows but only one has a working input, so the controller name in
// each record proves where it came from.
TEST_F (ExternalControllers, CustomMappingsComeFromUsableControllersLastRowFirst)
{
    auto& usable = addCustomSurface ("Knobs", "Keys");
    // No device is called "Gone", so this controller has a port name but nothing to connect to,
    // and it counts as disabled.
    auto& disconnected = addCustomSurface ("Unplugged", "Gone");
    auto& unset = addCustomSurface ("Unset", {});

    for (auto* s : { &usable, &disconnected, &unset })
    {
        // The values are the controller id, the note, the channel and the target. Rows one and
        // three aim at target 24, while the middle one aims at 1100 and must not turn up in the
        // query for 24.
        s->addMapping ({ 0x10007, -1, 1, 24 });
        s->addMapping ({ 0, 60, 2, 1100 });
        s->addMapping ({ 0x10008, -1, 3, 24 });
    }

    usable.controller->setSelectionColour (juce::Colours::orange);
    EXPECT_TRUE (usable.controller->isEnabled());
    EXPECT_FALSE (disconnected.controller->isEnabled());

    auto records = manager->getAllCustomMappings (24);
    // Of the three rows of "Knobs", the last comes first: 0x10008 on channel 3, then 0x10007. The
    // same rows of the two unusable controllers would make it six.
    ASSERT_EQ (records.size(), 2);
    EXPECT_EQ (records[0].id, 0x10008);
    EXPECT_EQ (records[0].channel, 3);
    EXPECT_EQ (records[1].id, 0x10007);

    for (auto& r : records)
    {
        EXPECT_EQ (r.targetId, 24);
        EXPECT_EQ (r.note, -1);
        EXPECT_EQ (r.colour, juce::Colours::orange);
        EXPECT_EQ (r.controllerName, "Knobs");
    }

    // No row has 7 as its target; an empty list is the answer, not a failure.
    EXPECT_TRUE (manager->getAllCustomMappings (7).isEmpty());

    // Taking the port over moves it: one controller at a time holds an input.
    unset.controller->setMidiInputDevice ("Keys");
    // "Knobs" loses its input to "Unset" and becomes disabled, so the same query now finds the
    // rows of the other controller.
    EXPECT_FALSE (usable.controller->isEnabled());
    EXPECT_EQ (manager->getAllCustomMappings (24).getFirst().controllerName, "Unset");
}

TEST_F (ExternalControllers, OutputsOfControllersInUseAreNotOfferedToTracks)
{
    EXPECT_FALSE (ExternalControllerManager::isMidiOutputUsedByController (lights));

    auto& custom = addCustomSurface ("Knobs", {});
    custom.controller->setBackChannelDevice ("Lights");
    EXPECT_EQ (custom.controller->getOutputDevice(), lights);
    // Having an output is not enough: a custom surface is in use only once it has its input, so
    // the track menu may still offer "Lights".
    EXPECT_FALSE (ExternalControllerManager::isMidiOutputUsedByController (lights));   // no input port yet

    custom.controller->setMidiInputDevice ("Keys");
    EXPECT_TRUE (ExternalControllerManager::isMidiOutputUsedByController (lights));
    EXPECT_FALSE (ExternalControllerManager::isMidiOutputUsedByController (synth));
    EXPECT_FALSE (ExternalControllerManager::isMidiOutputUsedByController (nullptr));

    // An enabled surface without an input counts through its switch.
    auto* plain = manager->addController (std::make_unique<AttachingSurface> (*manager, "Plain"));
    plain->setBackChannelDevice ("Synth");
    // The output is assigned, but this surface has no input to count by and its switch is still
    // off.
    EXPECT_FALSE (ExternalControllerManager::isMidiOutputUsedByController (synth));
    plain->setEnabled (true);
    EXPECT_TRUE (ExternalControllerManager::isMidiOutputUsedByController (synth));

    // The track output menu leaves such outputs out.
    auto* track = collectAudioTracks (*edit)[0];
    juce::StringArray names, displayNames;
    juce::BigInteger audioBits, midiBits;
    TrackOutput::getPossibleOutputs ({ track }, names, displayNames, audioBits, midiBits);
    EXPECT_FALSE (names.contains ("Synth"));
    EXPECT_FALSE (names.contains ("Lights"));

    // Deletes the controller and its surface, which gives "Synth" back; the pointer must not be
    // used afterwards.
    manager->deleteController (plain);
    // Emptied so that "Synth" can only come from the second call.
    names.clear();
    TrackOutput::getPossibleOutputs ({ track }, names, displayNames, audioBits, midiBits);
    EXPECT_TRUE (names.contains ("Synth"));

    // "Lights" was in use up to here. The query is static, so it has to answer without a manager
    // too, and must not bring back the old state.
    ExternalControllerManager::deleteInstance();
    EXPECT_FALSE (ExternalControllerManager::isMidiOutputUsedByController (lights));
}

TEST_F (ExternalControllers, SwitchingAMidiOutputMakesControllersFindTheirPortsAgain)
{
    // Only the controller pointer is kept; it is owned by the manager, like the surface.
    auto* controller = addAttachingSurface ("Faders", juce::Colours::red).controller;
    controller->setBackChannelDevice ("Synth");
    EXPECT_EQ (controller->getOutputDevice(), synth);

    synth->setEnabled (false);
    EXPECT_EQ (controller->getOutputDevice(), nullptr) << "a switched-off port is let go";

    synth->setEnabled (true);
    // The controller finds the port again by itself: nothing assigns the back channel a second
    // time.
    EXPECT_EQ (controller->getOutputDevice(), synth);

    // Another output changing leaves the controller on its own port.
    lights->setEnabled (false);
    EXPECT_EQ (controller->getOutputDevice(), synth);
}

TEST_F (ExternalControllers, SelectionsWithAPluginAreTold)
{
    auto* track = collectAudioTracks (*edit)[0];

    EXPECT_FALSE (ExternalControllerManager::selectionContainsFilter ({}));
    // The track contains the plug-in, yet selecting the track alone does not count; the plug-in
    // itself must be in the selection.
    EXPECT_FALSE (ExternalControllerManager::selectionContainsFilter ({ track }));
    EXPECT_TRUE (ExternalControllerManager::selectionContainsFilter ({ track, plugin }));
}

TEST_F (ExternalControllers, TheTreeWatcherFollowsTheEditAndReleasesEveryTree)
{
    EXPECT_EQ (manager->getEditTreeWatcher(), nullptr);

    manager->setCurrentEdit (&edit->getViewState(), nullptr);
    auto* watcher = manager->getEditTreeWatcher();
    ASSERT_NE (watcher, nullptr);
    EXPECT_TRUE (watcher->isWatching (edit->state));
    EXPECT_EQ (watcher->getTree (0), edit->state);
    // The Edit's state is the single tree watched so far, so index 1 is past the end and gives an
    // invalid tree instead of failing.
    EXPECT_FALSE (watcher->getTree (1).isValid());

    juce::ValueTree loose ("LOOSE"), gone ("GONE");
    // Taken before the watcher sees the tree, so the later comparisons show exactly the one
    // reference it adds and gives back.
    const auto looseCount = loose.getReferenceCount();
    watcher->watchTree (loose);
    watcher->watchTree (gone);
    EXPECT_EQ (loose.getReferenceCount(), looseCount + 1);
    gone = {};   // the watcher's reference is the last one now

    // Has to drop its reference to each tree, including the one whose last owner it is, and must
    // not touch that tree after letting it go.
    watcher->stopWatchingTrees();
    EXPECT_EQ (watcher->getNumTrees(), 0);
    EXPECT_FALSE (watcher->isWatching (edit->state));
    EXPECT_EQ (loose.getReferenceCount(), looseCount);

    // Another Edit gets a new watcher; no Edit, none.
    manager->setCurrentEdit (nullptr, nullptr);
    EXPECT_EQ (manager->getEditTreeWatcher(), nullptr);
}

TEST_F (ExternalControllers, SurfaceBanksShowTheirChannelTracksInTheirColours)
{
    auto banked = openEdit ("<EDIT><TRACK mediaId=\"1234/11\"/><TRACK mediaId=\"1234/12\" hidden=\"1\"/>"
                            "<TRACK mediaId=\"1234/13\"/><TRACK mediaId=\"1234/14\"/></EDIT>");
    manager->setCurrentEdit (&banked->getViewState(), nullptr);

    // Track positions as the Edit visits them, and whether each is an audio track that is shown.
    juce::Array<int> shownAudioTracks, hiddenTracks, otherTracks;
    // Counts each track the walk visits, including hidden and non-audio ones, because the bank
    // queries below take that position and not the channel number.
    int index = 0;

    banked->forEachTrack ([&] (Track& t)
    {
        if (dynamic_cast<AudioTrack*> (&t) == nullptr)
            otherTracks.add (index);
        else if (t.isHidden())
            hiddenTracks.add (index);
        else
            shownAudioTracks.add (index);

        ++index;
        return true;
    });

    ASSERT_EQ (shownAudioTracks.size(), 3);
    ASSERT_EQ (hiddenTracks.size(), 1);

    auto& narrow = addAttachingSurface ("Narrow", juce::Colours::blue);
    // Two channels hold the first and the third audio track of the XML. The hidden second one is
    // skipped without using up a channel, so the fourth would be channel 2 and falls outside.
    narrow.numFaderChannels = 2;

    // Channels 0 and 1 are in the bank; the hidden track has no channel and the third is beyond.
    EXPECT_TRUE (manager->isTrackInSurfaceBank (shownAudioTracks[0]));
    EXPECT_TRUE (manager->isTrackInSurfaceBank (shownAudioTracks[1]));
    EXPECT_FALSE (manager->isTrackInSurfaceBank (shownAudioTracks[2]));
    EXPECT_FALSE (manager->isTrackInSurfaceBank (hiddenTracks[0]));
    // A negative position is answered with false, like a track outside the bank.
    EXPECT_FALSE (manager->isTrackInSurfaceBank (-1));

    for (auto i : otherTracks)
        EXPECT_FALSE (manager->isTrackInSurfaceBank (i));

    EXPECT_EQ (manager->getSurfaceColourForTrack (shownAudioTracks[0]), juce::Colours::blue);
    EXPECT_EQ (manager->getSurfaceColourForTrack (shownAudioTracks[2]), juce::Colour());

    // A second surface shows through the first at 80 %; one that is off or not showing its
    // selection adds nothing.
    auto& wide = addAttachingSurface ("Wide", juce::Colours::yellow);
    wide.numFaderChannels = 8;
    addAttachingSurface ("Off", juce::Colours::green, false).numFaderChannels = 8;
    manager->getControllers().getLast()->setShowSelection (true);
    auto& hiding = addAttachingSurface ("Hiding", juce::Colours::red);
    hiding.numFaderChannels = 8;
    hiding.controller->setShowSelection (false);

    EXPECT_EQ (manager->getSurfaceColourForTrack (shownAudioTracks[0]),
               juce::Colours::blue.overlaidWith (juce::Colours::yellow.withAlpha (0.8f)));
    // This track is channel 2: beyond the two channels of "Narrow" but within the eight of "Wide",
    // so yellow stands alone and at full strength.
    EXPECT_EQ (manager->getSurfaceColourForTrack (shownAudioTracks[2]), juce::Colours::yellow);
    EXPECT_TRUE (manager->isTrackInSurfaceBank (shownAudioTracks[2]));

    // This Edit is local to the test and ends before TearDown deletes the manager, so it has to be
    // detached here.
    manager->setCurrentEdit (nullptr, nullptr);
    EXPECT_FALSE (manager->isTrackInSurfaceBank (shownAudioTracks[0]));
}

} // namespace fervaline_test
