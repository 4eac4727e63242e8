#include <fervaline_engine/selection/fervaline_SelectionManager.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_PropsFileHolder.h>
#include <fervaline_engine/utilities/fervaline_TempoRemapSettings.h>
#include <fervaline_engine/utilities/fervaline_UserFolders.h>

#include <support/fervaline_ServicesTest.h>
#include "support/fervaline_LogCapture.h"

using namespace fervaline_engine;
using PropsFileHolder = GlobalFunctions::PropsFileHolder;

namespace
{

//==============================================================================
class GlobalFunctionsTest  : public fervaline_test::SettingsStoresTest
{
protected:
    juce::File getSettingsFile() const
    {
        return appDataFolder.getChildFile ("Fervaline 4").getChildFile (PropsFileHolder::settingsFileName);
    }

    juce::StringArray shownKinds() const
    {
        juce::StringArray kinds;

        for (auto& item : services.getShownItems())
            kinds.add (item.kind + ":" + item.title + ":" + item.text);

        return kinds;
    }
};

//==============================================================================
TEST_F (GlobalFunctionsTest, SavingWritesOnlyWhatIsPendingAndSaysSo)
{
    fervaline_test::LogCapture log;
    GlobalFunctions::setSettingValue (SettingKeys::cpu, 2);
    GlobalFunctions::saveSettingsFile();

    EXPECT_TRUE (getSettingsFile().existsAsFile());
    EXPECT_EQ (log.getLines(), juce::StringArray ("Wrote settings file: " + getSettingsFile().getFullPathName()));

    // Nothing pending: nothing written, nothing logged.
    log.clear();
    GlobalFunctions::saveSettingsFile();
    EXPECT_TRUE (log.getLines().isEmpty()) << log.getLines().joinIntoString ("\n");

    // A file that cannot be written is reported and the value stays pending for the next save.
    GlobalFunctions::setSettingValue (SettingKeys::cpu, 3);
    ASSERT_TRUE (getSettingsFile().deleteFile());
    ASSERT_TRUE (getSettingsFile().createDirectory());
    GlobalFunctions::saveSettingsFile();
    EXPECT_TRUE (log.contains ("*** ERROR: Failed to write settings file: " + getSettingsFile().getFullPathName()));

    ASSERT_TRUE (getSettingsFile().deleteRecursively());
    log.clear();
    GlobalFunctions::saveSettingsFile();
    EXPECT_TRUE (log.contains ("Wrote settings file: "));
    PropsFileHolder::deleteInstance();
    EXPECT_EQ (GlobalFunctions::getSettingValue (SettingKeys::cpu).toString(), "3");
}

TEST_F (GlobalFunctionsTest, ChildProcessesNeverSave)
{
    services.setChildProcessOrSecondInstance (true);
    fervaline_test::LogCapture log;
    GlobalFunctions::setSettingValue (SettingKeys::cpu, 2);
    GlobalFunctions::saveSettingsFile();

    EXPECT_FALSE (getSettingsFile().exists());
    EXPECT_TRUE (log.getLines().isEmpty());
}

TEST_F (GlobalFunctionsTest, AlternateTimingIsStoredAsItsInverse)
{
    struct Case { const char* stored; bool option; };
    const Case cases[] = { { nullptr, true }, { "1", false }, { "true", false }, { "0", true }, { "", true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored != nullptr ? c.stored : "absent");
        PropsFileHolder::deleteInstance();
        getSettingsFile().deleteFile();

        if (c.stored != nullptr)
            PropsFileHolder::getInstance()->getPropertiesFile().setValue ("alternateTiming", c.stored);

        GlobalFunctions::rereadCachedSettings();
        EXPECT_EQ (GlobalFunctions::getAlternateTimingSetting(), c.option);
    }

    // The setter stores the inverse and the kept value follows at once.
    GlobalFunctions::setAlternateTiming (false);
    EXPECT_EQ (GlobalFunctions::getSettingValue (SettingKeys::alternateTiming).toString(), "1");
    EXPECT_FALSE (GlobalFunctions::getAlternateTimingSetting());

    GlobalFunctions::setAlternateTiming (true);
    EXPECT_EQ (GlobalFunctions::getSettingValue (SettingKeys::alternateTiming).toString(), "0");
    EXPECT_TRUE (GlobalFunctions::getAlternateTimingSetting());
}

TEST_F (GlobalFunctionsTest, RemapSettersChangeTheFlagAndTheFile)
{
    using Option = TempoRemapSettings::Option;
    auto& remap = getTempoRemapSettings();
    const bool before = remap.get (Option::midiClips);

    GlobalFunctions::setRemapMidiOnTempo (! before);
    EXPECT_EQ (remap.get (Option::midiClips), ! before);
    EXPECT_EQ ((bool) GlobalFunctions::getSettingValue (SettingKeys::remapMidiOnTempo), ! before);

    GlobalFunctions::setRemapPluginAutomationOnTempo (true);
    EXPECT_TRUE (remap.get (Option::pluginAutomation));
    EXPECT_EQ (GlobalFunctions::getSettingValue (SettingKeys::remapPluginAutomationOnTempo).toString(), "1");

    GlobalFunctions::setRemapMidiOnTempo (before);
    GlobalFunctions::setRemapPluginAutomationOnTempo (false);
}

TEST_F (GlobalFunctionsTest, MiddleCOctaveIsKeptAndItsSetterRefreshesThePanels)
{
    services.setUserSetting ("middleC_Octave", "3");
    EXPECT_EQ (GlobalFunctions::getMiddleCOctave(), 3);

    services.setUserSetting ("middleC_Octave", "5");
    EXPECT_EQ (GlobalFunctions::getMiddleCOctave(), 3) << "read once, then kept";

    SelectionManager manager;
    const auto changesBefore = manager.getChangeCount();
    GlobalFunctions::setMiddleCOctave (2);

    EXPECT_EQ (GlobalFunctions::getMiddleCOctave(), 2);
    EXPECT_EQ (services.getUserSetting ("middleC_Octave", {}).toString(), "2");
    EXPECT_GT (manager.getChangeCount(), changesBefore);
}

TEST_F (GlobalFunctionsTest, UserPreferencesHaveTheirDefaults)
{
    EXPECT_TRUE (GlobalFunctions::getWaveformsVisible());
    EXPECT_TRUE (GlobalFunctions::getPlayMidiGuideNotes());
    EXPECT_EQ (GlobalFunctions::getUserName(), juce::SystemStats::getLogonName());

    services.setUserSetting ("waveformsVisible", "0");
    services.setUserSetting ("playMidiGuideNotes", "0");
    EXPECT_FALSE (GlobalFunctions::getWaveformsVisible());
    EXPECT_FALSE (GlobalFunctions::getPlayMidiGuideNotes());
}

TEST_F (GlobalFunctionsTest, EveryNoticeGoesThroughTheOneDoor)
{
    fervaline_test::LogCapture log;
    GlobalFunctions::showWarningMessage ("Title", "async warning");
    GlobalFunctions::showBubbleMessage ("near the mouse");
    GlobalFunctions::showBubbleMessageIfNotEmpty ({});
    GlobalFunctions::showBubbleMessageInActiveEditWindow ("in the edit window");
    ApplicationServices::get().showMessageBox (ApplicationServices::BoxType::info, "Info", "modal info");
    GlobalFunctions::setBrowserEmulationMode (11000);

    EXPECT_EQ (shownKinds(), juce::StringArray ({ "warning:Title:async warning",
                                                  "bubble::near the mouse",
                                                  "editWindowBubble::in the edit window",
                                                  "info:Info:modal info",
                                                  "log::Browser emulation mode 11000 requested: nothing to set on this platform" }));
    EXPECT_TRUE (log.contains ("Browser emulation mode 11000"));
}

TEST_F (GlobalFunctionsTest, WindowQuestionsAnswerNoneWithoutWindows)
{
    EXPECT_EQ (GlobalFunctions::getActiveEdit(), nullptr);
    EXPECT_EQ (GlobalFunctions::getLastActiveEdit(), nullptr);
    EXPECT_TRUE (GlobalFunctions::getAllOpenEdits().isEmpty());
    EXPECT_FALSE (GlobalFunctions::showSettingsTab());
    EXPECT_EQ (GlobalFunctions::getProjectShownInProjectsTab(), nullptr);
    EXPECT_EQ (GlobalFunctions::getCurrentProjectFolder (2), UserFolders::get (UserFolders::Kind::documents));
    EXPECT_EQ (GlobalFunctions::getApplicationNameAndVersion(), "Fervaline 7.2.1");
}

TEST_F (GlobalFunctionsTest, WebPagesAreOffUntilSet)
{
    EXPECT_FALSE (GlobalFunctions::getHelpPageURL().isWellFormed());
    EXPECT_TRUE (GlobalFunctions::getWebsiteAddress().isEmpty());

    GlobalFunctions::setSettingValue (SettingKeys::helpPageURL, " https://help.example.org/start ");
    EXPECT_EQ (GlobalFunctions::getHelpPageURL().toString (true), "https://help.example.org/start");
}

} // namespace
