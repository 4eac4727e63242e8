/*
 * Sets up what control surface tests share: a fresh controller manager, loopback MIDI ports in
 * place of real ones, and an Edit with a selection manager for the surfaces to follow. The manager
 * is given pointers to the Edit's view state and to the selection, so opening another Edit and the
 * teardown both detach or delete the manager's side before those objects go. A test has to call
 * openSurfaceEdit before it uses audioTrack; addRecorder needs only the manager.
 */
#pragma once

#include "../model/fervaline_EditTestSupport.h"
#include "support/fervaline_RecordingControlSurface.h"
#include "support/fervaline_SurfaceTestEdit.h"
#include "fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h"
#include "fervaline_engine/control_surfaces/fervaline_ExternalController.h"
#include "fervaline_engine/control_surfaces/fervaline_CustomControlSurface.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h"
#include "fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h"
#include "fervaline_engine/plugins/fervaline_VolumeAndPanFilter.h"
#include "fervaline_engine/selection/fervaline_SelectionManager.h"
#include "fervaline_engine/utilities/fervaline_PropsFileHolder.h"
#include "fervaline_engine/utilities/fervaline_GlobalFunctions.h"
#include "fervaline_engine/model/view/fervaline_EditViewState.h"

namespace fervaline_test
{

/** A fresh controller manager and headless services over a device list with the MIDI input
    "Keys" (a loopback port, switched on) and the MIDI output "Lights"; the Edit a test opens
    with openSurfaceEdit is followed with a selection manager of its own. */
class ControlSurfaceTest  : public EditServicesTest
{
protected:
    fervaline_engine::ExternalControllerManager* manager = nullptr;
    fervaline_engine::DeviceManager* devices = nullptr;
    // The devices are given this backend's address, so TearDown clears them while it still exists.
    fervaline_engine::LoopbackMidiPortBackend ports { { "Keys" }, { "Lights" } };
    fervaline_engine::PhysicalMidiInputDevice* keys = nullptr;
    std::unique_ptr<fervaline_engine::Edit> edit;
    std::unique_ptr<fervaline_engine::SelectionManager> selection;

    void SetUp() override
    {
        EditServicesTest::SetUp();
        // Both singletons are deleted before the manager is asked for again, so that settings and
        // controllers from an earlier test don't reach this one.
        fervaline_engine::GlobalFunctions::PropsFileHolder::deleteInstance();
        fervaline_engine::ExternalControllerManager::deleteInstance();
        manager = fervaline_engine::ExternalControllerManager::getInstance();

        devices = fervaline_engine::DeviceManager::getInstance();
        devices->clearAllDevices();
        keys = dynamic_cast<fervaline_engine::PhysicalMidiInputDevice*> (
                  devices->addMidiInputDevice (std::make_unique<fervaline_engine::PhysicalMidiInputDevice> ("Keys", 0, &ports)));
        keys->setEnabled (true);
        devices->addMidiOutputDevice (std::make_unique<fervaline_engine::MidiOutputDevice> ("Lights", 0, &ports))->setEnabled (true);
    }

    void TearDown() override
    {
        // The order follows the pointers: the manager refers to the selection and the view state,
        // and the selection to the Edit, so each goes before what it points to.
        fervaline_engine::ExternalControllerManager::deleteInstance();
        selection.reset();
        edit.reset();
        devices->clearAllDevices();
        fervaline_engine::GlobalFunctions::PropsFileHolder::deleteInstance();
        EditServicesTest::TearDown();
    }

    /** Opens the Edit and makes the surfaces follow it. */
    fervaline_engine::Edit& openSurfaceEdit (const juce::String& xml, int flags = fervaline_engine::Edit::noPlayback)
    {
        // Assigning to edit destroys the previous Edit, so the manager is detached and the old
        // selection dropped first. On the first call there is nothing to drop and the steps do no
        // harm.
        manager->setCurrentEdit (nullptr, nullptr);
        selection.reset();
        edit = openEdit (xml, projectNumber, flags);
        selection = std::make_unique<fervaline_engine::SelectionManager>();
        selection->setEditViewState (&edit->getViewState(), edit.get());
        manager->setCurrentEdit (&edit->getViewState(), selection.get());
        return *edit;
    }

    /** A recording surface in a new, switched-on controller (it needs no input port). */
    RecordingControlSurface& addRecorder (const juce::String& name = "Recorder", int channels = 8)
    {
        auto surface = std::make_unique<RecordingControlSurface> (*manager, name);
        // The channel count is set before the controller takes over the surface, so it is in place
        // when the controller is switched on.
        surface->numFaderChannels = channels;
        auto* c = manager->addController (std::move (surface));
        c->setEnabled (true);
        auto& s = *dynamic_cast<RecordingControlSurface*> (c->getSurface());
        // Drops what was recorded while the controller was added and switched on. The controller
        // owns the surface, so the returned reference is good only as long as the controller
        // lives.
        s.clear();
        return s;
    }

    fervaline_engine::AudioTrack* audioTrack (int index) const     { return collectAudioTracks (*edit)[index]; }
};

} // namespace fervaline_test
