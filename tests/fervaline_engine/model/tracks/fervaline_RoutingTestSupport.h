#pragma once

#include "../fervaline_EditTestSupport.h"
#include "fervaline_engine/model/tracks/fervaline_TrackOutput.h"
#include "fervaline_engine/playback/devices/fervaline_DeviceManager.h"
#include "fervaline_engine/playback/devices/ports/fervaline_LoopbackMidiPortBackend.h"

namespace fervaline_test
{

/** An Edit over XML, with a device list of two wave outputs (the second disabled) and one
    MIDI output, emptied again afterwards. */
class RoutingTest  : public EditTest
{
protected:
    std::unique_ptr<fervaline_engine::Edit> edit;
    fervaline_engine::DeviceManager* devices = nullptr;
    fervaline_engine::OutputDevice* speakers = nullptr;
    fervaline_engine::OutputDevice* headphones = nullptr;
    fervaline_engine::MidiOutputDevice* synth = nullptr;
    fervaline_engine::LoopbackMidiPortBackend midiPorts { {}, { "Synth Port" } };

    void SetUp() override
    {
        EditTest::SetUp();
        devices = fervaline_engine::DeviceManager::getInstance();
        ASSERT_NE (devices, nullptr);
        devices->clearAllDevices();
        devices->setCurrentAudioDeviceTypeName ("JACK");

        using namespace fervaline_engine;
        speakers = devices->addWaveOutputDevice (std::make_unique<WaveOutputDevice> ("Speakers", "JACK", -1, -1, true));
        headphones = devices->addWaveOutputDevice (std::make_unique<WaveOutputDevice> ("Headphones", "JACK", -1, -1, false));
        synth = devices->addMidiOutputDevice (std::make_unique<MidiOutputDevice> ("Synth Port", 0, &midiPorts));
        synth->setEnabled (true);
        synth->setAlias ("My Synth");
    }

    void TearDown() override
    {
        edit.reset();
        devices->clearAllDevices();
        EditTest::TearDown();
    }

    void openWith (const juce::String& body)
    {
        edit = openEdit ("<EDIT>" + body + "</EDIT>");
    }

    /** A TRACK node "1234/<id>" whose output text is the given one (no DEVICE id). */
    static juce::String audioTrackXml (const juce::String& id, const juce::String& output = {},
                                       const juce::String& attributes = {}, const juce::String& children = {})
    {
        juce::String s;
        s << "<TRACK mediaId=\"1234/" << id << "\" " << attributes << ">" << children;

        if (output.isNotEmpty())
            s << "<OUTPUTDEVICES><DEVICE name=\"" << output << "\"/></OUTPUTDEVICES>";

        return s + "</TRACK>";
    }

    /** A folder with a volume plug-in (a submix) or none. */
    static juce::String folderXml (const juce::String& id, bool submix, const juce::String& children)
    {
        return "<FOLDERTRACK mediaId=\"1234/" + id + "\">"
                 + juce::String (submix ? "<FILTER type=\"volume\"/>" : "") + children + "</FOLDERTRACK>";
    }

    fervaline_engine::AudioTrack* audio (const juce::String& id) const
    {
        return dynamic_cast<fervaline_engine::AudioTrack*> (edit->findTrackForID (fervaline_engine::ProjectItemID ("1234/" + id)));
    }

    fervaline_engine::Track* anyTrack (const juce::String& id) const
    {
        return edit->findTrackForID (fervaline_engine::ProjectItemID ("1234/" + id));
    }

    /** The short id ("a" of "1234/a") of the track's destination, or "-". */
    static juce::String destinationOf (fervaline_engine::AudioTrack* t)
    {
        if (auto* d = t->getOutput().getDestinationTrack())
            return d->itemID.toString().fromFirstOccurrenceOf ("/", false, false);

        return "-";
    }

    /** Clears every track's mute, solo and isolate switch, sets the given ones and works the
        audibility out again. */
    void applySwitchesAlone (const std::function<void()>& setSwitches)
    {
        for (auto* t : collectAllTracks (*edit))
        {
            t->setMute (false);
            t->setSolo (false);
            t->setSoloIsolate (false);
        }

        setSwitches();
        edit->updateTrackStatuses();
    }

    /** Re-opens the Edit from the text of its current tree. */
    void reopen()
    {
        auto xml = edit->state.createXml();
        ASSERT_NE (xml, nullptr);
        auto text = xml->toString();
        edit.reset();
        edit = openEdit (text);
    }
};

} // namespace fervaline_test
