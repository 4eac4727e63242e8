/*
 * Checks which audio system a device manager opens: the one its saved set-up names, then JACK,
 * then ALSA, then none. A FakeMachine stands for the computer, and its probes tell the manager
 * what is running and hand it fake driver types with one device apiece. The tests install the
 * probes before initialise(), then look at the opened device, the log and the count of JACK
 * queries. The probes read the machine's flags when they are called, so a test can change the
 * machine between two openings.
 */
#include "fervaline_DeviceTestSupport.h"
#include "support/fervaline_LogCapture.h"

using namespace fervaline_engine;
using namespace fervaline_test;

namespace
{
    /** A driver type of a given name with one device of a given name. */
    class NamedCardType  : public juce::AudioIODeviceType
    {
    public:
        NamedCardType (const juce::String& typeName, const juce::String& device)
            : juce::AudioIODeviceType (typeName), deviceName (device) {}

        void scanForDevices() override                                      { ++scans; }
        juce::StringArray getDeviceNames (bool) const override              { return { deviceName }; }
        int getDefaultDeviceIndex (bool) const override                     { return 0; }
        int getIndexOfDevice (juce::AudioIODevice* d, bool) const override  { return d != nullptr && d->getName() == deviceName ? 0 : -1; }
        bool hasSeparateInputsAndOutputs() const override                   { return true; }

        // The output name wins and the input name serves when no output is asked for, so an empty
        // output with "system" as input still makes the JACK type's device. A name other than
        // deviceName gives nullptr. The caller owns what is returned.
        juce::AudioIODevice* createDevice (const juce::String& out, const juce::String& in) override
        {
            auto name = out.isNotEmpty() ? out : in;
            return name == deviceName ? new Device (name, getTypeName()) : nullptr;
        }

        /** Reports the type it was made by, as the toolkit's devices do. */
        struct Device  : public FakeAudioDevice
        {
            Device (const juce::String& name, const juce::String& type)  : FakeAudioDevice (name, 2, 2)  { typeName = type; }
        };

        const juce::String deviceName;
        int scans = 0;
    };

    struct FakeMachine
    {
        bool jackRunning = false, soundCard = false;
        int jackProbes = 0;

        // The first two lambdas hold a pointer to this machine, so it must outlive the manager
        // that is given them.
        ProbingAudioDeviceManager::Probes probes()
        {
            ProbingAudioDeviceManager::Probes p;
            p.isJackServerRunning = [this] { ++jackProbes; return jackRunning; };
            p.hasAlsaSoundCard = [this] { return soundCard; };
            p.createJackType = [] { return std::make_unique<NamedCardType> ("JACK", "system"); };
            p.createAlsaType = [] { return std::make_unique<NamedCardType> ("ALSA", "default"); };
            return p;
        }
    };

    // Builds a saved set-up with one device as both output and input. The names are pasted in
    // unescaped, so they must hold no quotes or other XML marks.
    juce::String setupNaming (const juce::String& type, const juce::String& device)
    {
        return "<DEVICESETUP deviceType=\"" + type + "\" audioOutputDeviceName=\"" + device
                 + "\" audioInputDeviceName=\"" + device + "\"/>";
    }
}

class DeviceChoiceTest  : public DeviceManagerTest {};

TEST_F (DeviceChoiceTest, SettingsThenJackThenAlsaThenNone)
{
    struct Case
    {
        const char* name;
        juce::String savedSetup;
        bool jackRunning, soundCard;
        juce::String expectedChoice;     // "type (device)" or "none"
        // A saved set-up that cannot be opened counts one error and ending with no device counts
        // another: "ASIO" saved, with neither JACK nor a card, makes 2.
        int expectedErrors;
    };

    const Case cases[] = {
        { "new user, JACK running, a card",        {},                                true,  true,  "JACK (system)",  0 },
        { "new user, no JACK, a card",             {},                                false, true,  "ALSA (default)", 0 },
        { "new user, nothing",                     {},                                false, false, "none",           1 },
        { "settings name the card, JACK running",  setupNaming ("ALSA", "default"),   true,  true,  "ALSA (default)", 0 },
        { "settings name a card that is gone",     setupNaming ("ALSA", "hw:7"),      true,  true,  "JACK (system)",  1 },
        { "settings name JACK, which is down",     setupNaming ("JACK", "system"),    false, true,  "ALSA (default)", 1 },
        { "settings name a type never offered",    setupNaming ("ASIO", "Card"),      true,  false, "JACK (system)",  1 },
        { "a type never offered, and nothing",     setupNaming ("ASIO", "Card"),      false, false, "none",           2 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GlobalFunctions::PropsFileHolder::deleteInstance();

        if (c.savedSetup.isNotEmpty())
            settings().setValue ("audio_device_setup", c.savedSetup);

        FakeMachine machine { c.jackRunning, c.soundCard };
        LogCapture log;
        {
            // The manager goes away at the end of this block, before the log is counted, while the
            // machine outside it is still there for the probes.
            DeviceManager dm;
            dm.setAudioSystemProbes (machine.probes());
            dm.initialise();

            auto* device = dm.getAudioDeviceManager().getCurrentAudioDevice();
            EXPECT_EQ (device != nullptr ? dm.getAudioDeviceManager().getCurrentAudioDeviceType() + " (" + device->getName() + ")"
                                         : juce::String ("none"),
                       c.expectedChoice);
            dm.shutdown();
        }

        // One line names the choice; JACK is asked once; each error a line of its own.
        EXPECT_EQ (log.countLinesContaining ("Audio system: "), 1);
        EXPECT_TRUE (log.contains ("Audio system: " + c.expectedChoice));
        // The count is one even where the saved set-up names the card and JACK's state does not
        // decide the choice.
        EXPECT_EQ (machine.jackProbes, 1);
        EXPECT_EQ (log.countLinesContaining ("*** ERROR: "), c.expectedErrors) << log.getLines().joinIntoString ("\n");
    }
}

TEST_F (DeviceChoiceTest, AServerThatAppearsLaterIsFoundAtTheNextOpening)
{
    FakeMachine machine { false, true };
    DeviceManager dm;
    dm.setAudioSystemProbes (machine.probes());
    dm.initialise();
    EXPECT_EQ (dm.getAudioDeviceManager().getCurrentAudioDeviceType(), "ALSA");
    dm.shutdown();
    // With the toolkit's device closed as well, the next initialise() has a device to open again.
    dm.getAudioDeviceManager().closeAudioDevice();

    // The earlier choice of ALSA must not count as a saved set-up, for a saved set-up naming the
    // card would win over JACK.
    machine.jackRunning = true;
    dm.initialise();
    EXPECT_EQ (dm.getAudioDeviceManager().getCurrentAudioDeviceType(), "JACK");
    dm.shutdown();
}
