#pragma once

#include "../export/fervaline_RenderTestSupport.h"

#include <fervaline_engine/audio_files/fervaline_AudioFileCache.h>
#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/playback/fervaline_EditPlaybackContext.h>
#include <fervaline_engine/playback/fervaline_PlayHead.h>
#include <fervaline_engine/playback/audionodes/fervaline_AudioNode.h>
#include <fervaline_engine/playback/devices/fervaline_OutputDeviceInstance.h>
#include <fervaline_engine/playback/devices/fervaline_DeviceManager.h>
#include <fervaline_engine/playback/devices/fervaline_WaveOutputDevice.h>
#include <fervaline_engine/plugins/fervaline_AudioFilter.h>

namespace fervaline_test
{

//==============================================================================
/** Edits with sox-made clips on tracks that play to two stereo wave outputs ("Speakers",
    "Headphones"); renders run through the headless services, playback through a context of the
    test's own that it drives block by block. */
class FreezeTest  : public RenderTest
{
protected:
    fervaline_engine::DeviceManager* devices = nullptr;
    fervaline_engine::OutputDevice* speakers = nullptr;
    fervaline_engine::OutputDevice* headphones = nullptr;

    void SetUp() override
    {
        RenderTest::SetUp();
        devices = fervaline_engine::DeviceManager::getInstance();
        devices->clearAllDevices();
        devices->setCurrentAudioDeviceTypeName ("JACK");

        using fervaline_engine::WaveOutputDevice;
        speakers = devices->addWaveOutputDevice (std::make_unique<WaveOutputDevice> ("Speakers", "JACK", 0, 1, true));
        headphones = devices->addWaveOutputDevice (std::make_unique<WaveOutputDevice> ("Headphones", "JACK", 0, 1, true));
    }

    void TearDown() override
    {
        RenderTest::TearDown();
        devices->clearAllDevices();
    }

    /** A stereo sine of the frequency and amplitude, the given seconds at 44.1 kHz. */
    fervaline_engine::ProjectItemID makeTone (const juce::String& name, double seconds, int hz, float amplitude)
    {
        return makeSource (name, { "-r", "44100", "-c", "2", "-b", "24" },
                           { "synth", juce::String (seconds), "sine", juce::String (hz), "vol", juce::String (amplitude) });
    }

    /** An audio track "1234/<id>" named after the id, on the device, with the children. */
    static juce::String trackXml (int id, const juce::String& children, const juce::String& device = "Speakers",
                                  const juce::String& attributes = {})
    {
        return "<TRACK mediaId=\"1234/" + juce::String (id) + "\" name=\"T" + juce::String (id) + "\" " + attributes + ">"
                + children + "<OUTPUTDEVICES><DEVICE name=\"" + device + "\"/></OUTPUTDEVICES></TRACK>";
    }

    fervaline_engine::AudioTrack* track (int id) const
    {
        return dynamic_cast<fervaline_engine::AudioTrack*> (edit->findTrackForID (fervaline_engine::ProjectItemID ("1234/" + juce::String (id))));
    }

    /** The chain as type names, a frozen plug-in marked with "*": "4bandEq*, freezePoint, volume". */
    static juce::String chainOf (fervaline_engine::Track& t)
    {
        juce::StringArray s;

        for (auto* f : t.getPluginList().getFilters())
            s.add (f->getPluginType() + (f->isFrozen() ? "*" : ""));

        return s.joinIntoString (", ");
    }

    /** Writes the buffer as a 32-bit float WAV. */
    juce::File writeWav (const juce::AudioBuffer<float>& b, const juce::String& name) const
    {
        auto f = out (name);
        f.getParentDirectory().createDirectory();
        f.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (f), 44100.0,
                                                                         (unsigned int) b.getNumChannels(), 32, {}, 0));
        w->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
        return f;
    }

    /** sox's peak level (dBFS) of a - b: "sox -m a -v -1 b -n stats". */
    static double peakOfDifferenceDb (const juce::File& a, const juce::File& b)
    {
        int exitCode = -1;
        auto text = runProgram ({ "sox", "-m", a.getFullPathName(), "-v", "-1", b.getFullPathName(), "-n", "stats" },
                                exitCode, 30000);
        EXPECT_EQ (exitCode, 0) << text;
        auto line = text.fromFirstOccurrenceOf ("Pk lev dB", false, false).trim();
        return line.startsWith ("-inf") ? -1000.0 : line.getDoubleValue();
    }

    /** python3's reading of a raw float file's header: "rate frames channels", or the reason it
        is not one (a wrong magic, data offset or length). */
    static juce::String readFloatHeader (const juce::File& f)
    {
        const auto script = R"PY(
import sys, struct, os
p = sys.argv[1]
d = open(p, 'rb').read(512)
magic, offset, rate, frames = struct.unpack('<IIII', d[:16])
ch = struct.unpack('<H', d[16:18])[0]
if magic != 0x464c5646: print('bad magic'); sys.exit()
if offset != 512: print('bad offset'); sys.exit()
if os.path.getsize(p) != 512 + frames * ch * 4: print('bad length'); sys.exit()
print(rate, frames, ch)
)PY";
        int exitCode = -1;
        auto text = runProgram ({ "/usr/bin/python3", "-c", script, f.getFullPathName() }, exitCode, 30000);
        return exitCode == 0 ? text.trim() : "python failed: " + text;
    }

    juce::StringArray bubbles() const
    {
        juce::StringArray s;

        for (auto& item : services.getShownItems())
            if (item.kind == "bubble")
                s.add (item.text);

        return s;
    }
};

} // namespace fervaline_test
