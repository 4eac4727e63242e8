/*
 * Checks how the tempo remap options and the meter values are read from stored settings, which
 * defaults stand in for them and how changes are stored. The fixture gives each test its own
 * headless services and a dropped settings holder, so a test stores values first and then
 * constructs a settings object to see what it reads. The last test turns to the records shared by
 * the whole process, which keep the values they were first read with.
 */
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_HeadlessApplicationServices.h>
#include <fervaline_engine/utilities/fervaline_MeterSettings.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>
#include <fervaline_engine/utilities/fervaline_TempoRemapSettings.h>

#include <support/fervaline_TestSupport.h>

#include <thread>

using namespace fervaline_engine;
using Option = TempoRemapSettings::Option;

namespace
{

class CachedSettingsTest  : public fervaline_test::ScratchAppDataTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, so the old holder is dropped and the services are swapped
        // only once its set-up is done.
        ScratchAppDataTest::SetUp();
        GlobalFunctions::PropsFileHolder::deleteInstance();
        previous = ApplicationServices::setInstance (&services);
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse. The earlier services must be back before the fixture is
        // destroyed, or the global pointer would be left pointing at the dead member.
        GlobalFunctions::PropsFileHolder::deleteInstance();
        ApplicationServices::setInstance (previous);
        ScratchAppDataTest::TearDown();
    }

    HeadlessApplicationServices services;
    ApplicationServices* previous = nullptr;
};

TEST_F (CachedSettingsTest, TempoRemapDefaultsWithoutASettingsFile)
{
    TempoRemapSettings settings;
    EXPECT_TRUE (settings.get (Option::audioClips));
    EXPECT_TRUE (settings.get (Option::autoTempoClips));
    EXPECT_TRUE (settings.get (Option::midiClips));
    EXPECT_FALSE (settings.get (Option::pluginAutomation));
}

TEST_F (CachedSettingsTest, TempoRemapReadsStoredTextsAsBools)
{
    struct Case { const char* stored; bool expected; };
    // Numbers other than zero and the words "true" and "yes" count as true. An empty text is a
    // stored value too: it reads as false, while an absent one would give this option's default,
    // true.
    Case cases[] = { { "0", false }, { "1", true }, { "true", true }, { "yes", true }, { "false", false },
                     { "", false }, { "7", true }, { "nonsense", false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        GlobalFunctions::setSettingValue (fervaline_engine::SettingKeys::remapMidiOnTempo, juce::String (c.stored));
        TempoRemapSettings settings;
        EXPECT_EQ (settings.get (Option::midiClips), c.expected);
        // Nothing was stored for this option, so it must still show its default whatever the MIDI
        // text was.
        EXPECT_TRUE (settings.get (Option::audioClips));
    }
}

TEST_F (CachedSettingsTest, SettingAnOptionStoresItAndTakesEffectAtOnce)
{
    TempoRemapSettings settings;
    settings.set (Option::pluginAutomation, true);
    settings.set (Option::audioClips, false);

    EXPECT_TRUE (settings.get (Option::pluginAutomation));
    EXPECT_FALSE (settings.get (Option::audioClips));
    EXPECT_EQ (GlobalFunctions::getSettingValue (fervaline_engine::SettingKeys::remapPluginAutomationOnTempo).toString(), "1");
    EXPECT_EQ (GlobalFunctions::getSettingValue (fervaline_engine::SettingKeys::remapAudioOnTempo).toString(), "0");

    // A second object has only the store to read from, so this shows that the values did not just
    // stay in the first one.
    TempoRemapSettings reread;
    EXPECT_TRUE (reread.get (Option::pluginAutomation));
    EXPECT_FALSE (reread.get (Option::audioClips));
}

TEST_F (CachedSettingsTest, MeterValuesKeepTheirDefaultsUnlessANonZeroNumberIsStored)
{
    struct Case { juce::var stored; float expectedSpeed; int expectedHold; };
    // Both keys get the same value. Texts are read as integers, so "30.7" gives 30 for each, and
    // "abc" gives 0, which counts as not set and leaves 48 and 2000.
    Case cases[] = { { juce::var(),       48.0f, 2000 },
                     { juce::var ("0"),   48.0f, 2000 },
                     { juce::var ("abc"), 48.0f, 2000 },
                     { juce::var (""),    48.0f, 2000 },
                     { juce::var ("30.7"), 30.0f, 30 },
                     { juce::var (500),   500.0f, 500 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored.toString());
        services.clearUserSettings();

        if (! c.stored.isVoid())
        {
            GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::meterDecaySpeed, c.stored);
            GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::peakHoldMs, c.stored);
        }

        MeterSettings settings;
        EXPECT_FLOAT_EQ (settings.getMeterDecaySpeed(), c.expectedSpeed);
        EXPECT_EQ (settings.getPeakHoldMs(), c.expectedHold);
    }
}

TEST_F (CachedSettingsTest, SavedMeterSettingsAreReadBack)
{
    MeterSettings settings;
    settings.setMeterDecaySpeed (24.5f);
    settings.setPeakHoldMs (750);
    settings.saveMeterSettings();

    // The key names are spelled out instead of taken from the constants, so a changed name in the
    // store fails here.
    EXPECT_EQ (services.getUserSetting ("meterDecaySpeed", {}).toString(), "24.5");
    EXPECT_EQ (services.getUserSetting ("peakHoldMs", {}).toString(), "750");

    MeterSettings reread;
    EXPECT_FLOAT_EQ (reread.getMeterDecaySpeed(), 24.0f);   // read as an integer, as stored values always are
    EXPECT_EQ (reread.getPeakHoldMs(), 750);
}

TEST_F (CachedSettingsTest, ProcessRecordsAreReadOnceEvenFromTwoThreads)
{
    // Each thread writes its own slot and both are joined before the comparison, so the array
    // needs no lock.
    MeterSettings* seen[2] = {};
    std::thread a ([&] { seen[0] = &getMeterSettings(); });
    std::thread b ([&] { seen[1] = &getMeterSettings(); });
    a.join();
    b.join();
    EXPECT_EQ (seen[0], seen[1]);
    EXPECT_EQ (&getTempoRemapSettings(), &getTempoRemapSettings());

    // Later changes of the stored values do not reach the process record.
    auto speed = getMeterSettings().getMeterDecaySpeed();
    // Ten more than the record holds, so a fresh read could not pass unnoticed: with 48 in the
    // record, 58 is stored and 48 must still come back.
    GlobalFunctions::setUserSetting (fervaline_engine::SettingKeys::meterDecaySpeed, speed + 10.0f);
    EXPECT_FLOAT_EQ (getMeterSettings().getMeterDecaySpeed(), speed);
}

} // namespace
