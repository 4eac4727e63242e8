/*
 * Checks how input devices derive short names and aliases, how wave inputs load and save settings,
 * and how a filename mask becomes a take's file. Most tests are tables of cases run through one
 * loop, with SCOPED_TRACE naming the failing case. Where persistence matters, a value is stored
 * before the device is built, or one device is destroyed and another of the same name made, so it
 * has to travel through the stored settings. The virtual MIDI test instead watches a list shared
 * by all such devices, which follows their construction and destruction.
 */
#include <fervaline_engine/playback/devices/fervaline_WaveInputDevice.h>
#include <fervaline_engine/playback/devices/fervaline_VirtualMidiInputDevice.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include "../../../support/fervaline_TestSupport.h"
#include "../../../support/fervaline_LogCapture.h"

#include <memory>
#include <vector>

namespace fervaline_test
{

using fervaline_engine::InputDevice;
using fervaline_engine::WaveInputDevice;
using fervaline_engine::VirtualMidiInputDevice;
using fervaline_engine::AudioFileFormatManager;
namespace GlobalFunctions = fervaline_engine::GlobalFunctions;

class InputDeviceSettingsTest  : public ScratchAppDataTest {};

// The one string fills both leading constructor arguments, so the expected alias, settings key and
// description all follow from it. The caller owns the device and must keep it alive while raw
// pointers to it sit in a device list.
static std::unique_ptr<WaveInputDevice> makeWaveIn (const juce::String& name,
                                                    InputDevice::DeviceType type = InputDevice::waveDevice)
{
    return std::make_unique<WaveInputDevice> (name, name, type, 0, 1);
}

//==============================================================================
TEST_F (InputDeviceSettingsTest, ShortNamesCutLongNamesAtAWordAndKeepTheBracket)
{
    struct Case { const char* name; InputDevice::DeviceType type; const char* expected; };

    // The first name is exactly 20 characters and stays whole, so the limit is inclusive. In the
    // second, the first 17 characters are "Scarlett Front Mi"; going back to the space leaves
    // "Scarlett Front", and " (USB)" brings it to 20 again. With the long bracket, the
    // 10-character head "Input Chan" goes back to "Input", and the result may exceed 20. The last
    // case shows that a track input's name is not shortened at all.
    const Case cases[] = {
        { "Twenty Chars Input 1",                 InputDevice::waveDevice,      "Twenty Chars Input 1" },
        { "Scarlett Front Mic Pre (USB)",         InputDevice::waveDevice,      "Scarlett Front (USB)" },  // 17 kept, back to a space
        { "Studio Interface Input Pair",          InputDevice::waveDevice,      "Studio Interface" },
        { "Line Pair + Monitor Outputs",          InputDevice::waveDevice,      "Line Pair" },             // trailing "+" dropped
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZ",           InputDevice::waveDevice,      "ABCDEFGHIJKLMNOPQRST" },  // no space: the head
        { "Input Channel (a long bracket text)",  InputDevice::waveDevice,      "Input (a long bracket text)" },  // head of at least 10
        { "Track Wave Input Of A Long Track",     InputDevice::trackWaveDevice, "Track Wave Input Of A Long Track" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto d = makeWaveIn (c.name, c.type);
        // The list holds this device alone, so no earlier one can have taken the name and only the
        // cutting is tested.
        d->updateDefaultShortName ({ d.get() });
        EXPECT_EQ (d->getDefaultShortName(), c.expected);
        // No alias has been stored, so the alias falls back to the short name.
        EXPECT_EQ (d->getAlias(), c.expected);
    }
}

TEST_F (InputDeviceSettingsTest, AShortNameTakenByAnEarlierDeviceBecomesTheFirstFortyCharacters)
{
    auto first = makeWaveIn ("Big Studio Interface Input Channel Number 1 Left");
    auto second = makeWaveIn ("Big Studio Interface Input Channel Number 2 Left");
    auto other = makeWaveIn ("Another Device With A Long Name");
    // Order matters: the first two names both shorten to "Big Studio", and the device that comes
    // first in this list keeps it. The second then takes its first 40 characters, which end inside
    // "Number", without going back to a space.
    juce::Array<InputDevice*> all { first.get(), second.get(), other.get() };

    for (auto* d : all)
        d->updateDefaultShortName (all);

    EXPECT_EQ (first->getAlias(), "Big Studio");
    EXPECT_EQ (second->getAlias(), "Big Studio Interface Input Channel Numbe");
    EXPECT_EQ (other->getAlias(), "Another Device");
}

TEST_F (InputDeviceSettingsTest, AliasesAreCutTrimmedAndReadFromTheUntranslatedKey)
{
    // Stored before the device exists, so the device has to find it under the key it builds
    // itself: type name, "in_", device name and "_alias", joined with no space between the first
    // two.
    GlobalFunctions::setSettingValue (fervaline_engine::EngineSetting { "Wave Audio Inputin_Mic_alias" }, "Vocal Mic");
    auto mic = makeWaveIn ("Mic");
    EXPECT_EQ (mic->getAliasPropertyName().name, "Wave Audio Inputin_Mic_alias");
    EXPECT_EQ (mic->getAlias(), "Vocal Mic");
    EXPECT_EQ (mic->getDescription(), "Mic (Wave Audio Input)");

    struct Case { const char* alias; const char* shown; };
    // The second case fixes the order of the steps. The first 20 characters, leading spaces
    // included, are "  A very long alias ", which trims to "A very long alias"; trimming first
    // would have left "A very long alias fo".
    const Case cases[] = {
        { "   ",                                   "Mic" },                    // blank: the short name
        { "  A very long alias for this input  ",  "A very long alias" },      // cut to 20, then trimmed
        { "Mic",                                   "Mic" },                    // the short name clears it
    };

    // One device goes through all the cases, so each starts from the alias the last one left. The
    // final "Mic" therefore has a real alias to clear.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.alias);
        mic->setAlias (c.alias);
        EXPECT_EQ (mic->getAlias(), c.shown);
    }

    // The track's own inputs keep their aliases in memory only.
    auto keys = std::make_unique<VirtualMidiInputDevice> ("1234/a M", InputDevice::trackMidiDevice);
    EXPECT_EQ (keys->getAliasPropertyName().name, "Track MIDI Inputin_1234/a M_alias");
    EXPECT_EQ (keys->getDescription(), "1234/a M (Track MIDI Input)");
}

TEST_F (InputDeviceSettingsTest, VirtualMidiInputsAreListedWhileTheyExist)
{
    // The list is shared by the whole process, so the checks compare against this count rather
    // than assume it starts empty.
    auto before = VirtualMidiInputDevice::getAllVirtualDevices().size();
    std::vector<std::unique_ptr<VirtualMidiInputDevice>> made;

    // Asking for physicalMidiDevice gives the type check below its meaning: the device must report
    // virtualMidiDevice all the same.
    for (int i = 0; i < 100; ++i)
        made.push_back (std::make_unique<VirtualMidiInputDevice> ("v" + juce::String (i), InputDevice::physicalMidiDevice));

    EXPECT_EQ (made.front()->getDeviceType(), InputDevice::virtualMidiDevice);   // anything but 4 reads as 3
    EXPECT_EQ (made.front()->getTypeName(), "Virtual MIDI Input");
    EXPECT_EQ (VirtualMidiInputDevice::getAllVirtualDevices().size(), before + 100);
    EXPECT_TRUE (VirtualMidiInputDevice::getAllVirtualDevices().contains (made[50].get()));

    // Destroys the last 99 devices and keeps the front one, so the count can only fall if each
    // destructor takes its device off the list.
    made.resize (1);
    EXPECT_EQ (VirtualMidiInputDevice::getAllVirtualDevices().size(), before + 1);
    EXPECT_LT (VirtualMidiInputDevice::getListCapacityForTests(), (size_t) 100);   // storage shrank
    EXPECT_GE (VirtualMidiInputDevice::getListCapacityForTests(), (size_t) 16);
}

//==============================================================================
TEST_F (InputDeviceSettingsTest, WaveSettingsFallBackToWhatTheFormatOffers)
{
    auto& afm = AudioFileFormatManager::getInstance();
    auto wavName = afm.getWavFormat()->getFormatName();
    auto aiffName = afm.getAiffFormat()->getFormatName();
    // Taking the last entry as the highest depth relies on the format listing its depths in
    // ascending order.
    auto highestWav = afm.getWavFormat()->getPossibleBitDepths().getLast();

    struct Case { juce::String format; int bits; juce::String expectedFormat; int expectedBits; };
    const Case cases[] = {
        { "Bogus format", 16, wavName,  16 },            // unknown format: WAV
        { wavName,        20, wavName,  highestWav },    // 20 bits: the highest WAV depth
        { aiffName,       16, aiffName, 16 },            // control: a valid choice stays
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.format + " " + juce::String (c.bits));
        juce::XmlElement xml ("SETTINGS");
        xml.setAttribute ("format", c.format);
        xml.setAttribute ("bits", c.bits);
        // Written as text, and expected back as the number 120.0. No filename mask is set, which
        // is what the default mask check below depends on.
        xml.setAttribute ("adjustMs", "120");
        GlobalFunctions::setXmlSettingValue (fervaline_engine::EngineSetting { "wavein_Mic" }, xml);

        // Has to be in place before the device is made, or it could miss an adjustment line logged
        // while the settings load.
        LogCapture log;
        auto mic = makeWaveIn ("Mic");
        EXPECT_EQ (mic->getRecordFormatName(), c.expectedFormat);
        EXPECT_EQ (mic->getBitDepth(), c.expectedBits);
        EXPECT_EQ (mic->getRecordAdjustmentMs(), 120.0);
        EXPECT_TRUE (log.contains ("Manual record adjustment: 120"));
        EXPECT_EQ (mic->getFilenamePattern(), WaveInputDevice::getDefaultFilenameMask());   // missing: default
    }
}

TEST_F (InputDeviceSettingsTest, ChangesAreSavedAndTrackInputsShareOneKey)
{
    {
        // Both devices are gone at the end of this block, so the values checked after it must come
        // from the stored settings.
        auto mic = makeWaveIn ("Mic");
        mic->setGainDb (-6.5f);
        mic->setRecordMode (WaveInputDevice::getRecordModeNames()[1]);
        mic->setFilenameMask ("%projectdir%/mine_%take%");
        // Values beyond 500 ms either way are clamped, not rejected. The negative one is set last,
        // so -500 is what the next device must load.
        mic->setRecordAdjustmentMs (750.0);
        EXPECT_EQ (mic->getRecordAdjustmentMs(), 500.0);
        mic->setRecordAdjustmentMs (-750.0);
        EXPECT_EQ (mic->getRecordAdjustmentMs(), -500.0);

        auto trackA = makeWaveIn ("1234/a A", InputDevice::trackWaveDevice);
        trackA->setTriggerDb (-20.0f);
    }

    auto mic = makeWaveIn ("Mic");
    EXPECT_EQ (mic->getGainDb(), -6.5f);
    EXPECT_EQ (mic->getRecordModeName(), WaveInputDevice::getRecordModeNames()[1]);
    EXPECT_EQ (mic->getFilenamePattern(), "%projectdir%/mine_%take%");
    EXPECT_EQ (mic->getRecordAdjustmentMs(), -500.0);
    EXPECT_EQ (mic->getTriggerDb(), -50.0f);                  // the track input's change went elsewhere

    auto trackB = makeWaveIn ("1234/b A", InputDevice::trackWaveDevice);
    EXPECT_EQ (trackB->getSettingsKey().name, "wavein_FERVALINE_TRACK_DEVICE");
    EXPECT_EQ (trackB->getTriggerDb(), -20.0f);

    // An empty mask means the default one, not an empty file name.
    mic->setFilenameMask ({});
    EXPECT_EQ (mic->getFilenamePattern(), WaveInputDevice::getDefaultFilenameMask());

    // A reset removes the stored element as well as restoring the values, so the lookup below
    // returns null.
    mic->resetToDefault();
    EXPECT_EQ (mic->getGainDb(), 0.0f);
    EXPECT_EQ (GlobalFunctions::getXmlSettingValue (fervaline_engine::EngineSetting { "wavein_Mic" }), nullptr);
}

TEST_F (InputDeviceSettingsTest, TheRecordAdjustmentStaysWithinThreeSeconds)
{
    struct Case { double adjustMs, latencyMs, seconds; };
    // Inputs are in milliseconds and the result in seconds: 100 + 12 = 112 ms gives 0.112. The sum
    // is what gets limited, so 500 + 4000 = 4500 ms comes out as 3.0, and the negative pair
    // mirrors it.
    const Case cases[] = {
        { 250.0,   0.0,     0.25 },
        { 500.0,   4000.0,  3.0 },
        { -500.0, -4000.0, -3.0 },
        { 100.0,   12.0,    0.112 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.adjustMs + c.latencyMs);
        EXPECT_NEAR (WaveInputDevice::combineRecordAdjustment (c.adjustMs, c.latencyMs), c.seconds, 1e-12);
    }
}

TEST_F (InputDeviceSettingsTest, TakeFileNamesStayInsideTheirFolder)
{
    auto folder = appDataFolder.getChildFile ("Recorded");
    // juce::Time counts months from 0, so 11 is December. The single-digit hour shows that %time%
    // does not pad it: 90503.
    auto when = juce::Time (2026, 11, 7, 9, 5, 3);   // 7 Dec 2026, 09:05:03

    struct Case { const char* mask; const char* edit; const char* track; const char* expected; };
    // Slashes in the mask make subfolders, but those in the edit or track name are dropped: "a/b"
    // becomes "ab", and "../.." leaves nothing usable, so "Unknown" stands in, as it does for an
    // empty name. A mask without %take% gets the take number appended.
    const Case cases[] = {
        { "%projectdir%/%edit%_%track%_Take_%take%", "Song",   "Bass",  "Song_Bass_Take_3" },
        { "%projectdir%/%EDIT%-%Track%",             "Song",   "Bass",  "Song-Bass_3" },          // any case; "_n" added
        { "%projectdir%/%edit%_%date%_%time%_%take%", "Song",  "Bass",  "Song_7Dec2026_90503_3" },
        { "%projectdir%/%edit%/%track%_%take%",      "../..",  "a/b",   "Unknown/ab_3" },         // no way out of the folder
        { "%projectdir%/%edit%_%track%_%take%",      "",       "",      "Unknown_Unknown_3" },
        { "%edit%_%take%",                           "Song",   "Bass",  "Song_3" },               // not a full path: in the folder
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.mask);
        auto f = WaveInputDevice::expandFilenameMask (c.mask, folder, c.edit, c.track, 3, when);
        EXPECT_EQ (f, folder.getChildFile (c.expected));
        // isAChildOf also accepts deeper levels, so the case with a subfolder passes too.
        EXPECT_TRUE (f.isAChildOf (folder));
    }

    // The default mask uses "/" on every platform.
    EXPECT_EQ (WaveInputDevice::getDefaultFilenameMask(), "%projectdir%/%edit%_%track%_Take_%take%");
    // With null for both pointers the names become "Unknown" and the current working directory
    // serves as the project folder. The mask has no %take%, so "_2" is added.
    EXPECT_EQ (WaveInputDevice::expandRecordingFilename (nullptr, "%projectdir%/%edit%_%track%", nullptr, 2),
               juce::File::getCurrentWorkingDirectory().getChildFile ("Unknown_Unknown_2"));
}

} // namespace fervaline_test
