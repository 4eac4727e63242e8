#pragma once

#include "../support/WindowTest.h"
#include "ui/ColourScheme.h"

#include <fervaline_engine/control_surfaces/fervaline_CustomControlSurface.h>
#include <fervaline_engine/control_surfaces/fervaline_ExternalController.h>
#include <fervaline_engine/control_surfaces/fervaline_ExternalControllerManager.h>
#include <fervaline_engine/model/automation/fervaline_MidiLearn.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_PhysicalMidiInputDevice.h>
#include <fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>

namespace fervaline_test
{

/** Custom control surfaces without hardware: each made on its own loopback MIDI input and fed
    messages directly; MIDI learn is switched off again after the test. */
class MidiLearnSurfaceTest  : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        fervaline_engine::GlobalFunctions::PropsFileHolder::deleteInstance();
        fervaline_engine::ExternalControllerManager::deleteInstance();
        manager = fervaline_engine::ExternalControllerManager::getInstance();
        devices = fervaline_engine::DeviceManager::getInstance();
        devices->clearAllDevices();

        for (auto name : { "Keys", "Pads" })
            devices->addMidiInputDevice (std::make_unique<fervaline_engine::PhysicalMidiInputDevice> (name, 0, &ports))->setEnabled (true);
    }

    void TearDown() override
    {
        fervaline_engine::MidiLearn::getInstance()->setActive (false);
        fervaline_engine::ExternalControllerManager::deleteInstance();
        devices->clearAllDevices();
        WindowTest::TearDown();
    }

    /** A switched-on custom surface of that name on that input. Added as the manager adds a
        stored surface, so two may share a name (the user's menu refuses a second one). */
    fervaline_engine::CustomControlSurface& addSurface (const juce::String& name, const juce::String& input)
    {
        auto* c = manager->addController (std::make_unique<fervaline_engine::CustomControlSurface> (*manager, name));
        jassert (c != nullptr);
        c->setMidiInputDevice (input);
        EXPECT_TRUE (c->isEnabled());
        return dynamic_cast<fervaline_engine::CustomControlSurface&> (*c->getSurface());
    }

    /** Records what MIDI-learn listeners hear of assignments. */
    struct AssignmentLog  : public fervaline_engine::MidiLearn::Listener
    {
        void midiLearnStatusChanged (bool) override         {}
        void midiLearnAssignmentChanged (int type) override { heard.add (type); }
        juce::Array<int> heard;
    };

    fervaline_engine::ExternalControllerManager* manager = nullptr;
    fervaline_engine::DeviceManager* devices = nullptr;
    fervaline_engine::LoopbackMidiPortBackend ports { { "Keys", "Pads" }, {} };
};

} // namespace fervaline_test
