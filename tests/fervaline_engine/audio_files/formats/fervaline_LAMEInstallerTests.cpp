/*
 * Checks how the LAME encoder is located, what the user is told when it is missing, and that
 * exported MP3s have the right length. A stored setting and the PATH variable drive the search,
 * and the fixture puts both back after each test. Small shell scripts stand in for encoders where
 * only the name and permissions matter, while the first and last tests need the real program in
 * /usr/bin. The user's answers are scripted through a replacement for the application services.
 */
#include "../../../support/fervaline_ServicesTest.h"
#include "../../../support/fervaline_LogCapture.h"

#include <fervaline_engine/audio_files/formats/fervaline_LAMEInstaller.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileFormatManager.h>
#include <fervaline_engine/audio_files/fervaline_AudioFileUtils.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    /** Headless services that note the addresses they were asked to open. */
    struct WebsiteServices  : public HeadlessApplicationServices
    {
        juce::StringArray opened;
        bool openWebsite (const juce::String& address) override    { opened.add (address); return true; }
    };

    class LameEncoder  : public fervaline_test::ServicesTest
    {
    protected:
        void SetUp() override
        {
            ServicesTest::SetUp();
            folder = appDataFolder.getChildFile ("encoders");
            folder.createDirectory();
            // Kept because setenv changes the whole process; without the restore in TearDown,
            // later tests would run with whatever PATH the last case left.
            previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        }

        void TearDown() override
        {
            ::setenv ("PATH", previousPath.toRawUTF8(), 1);
            GlobalFunctions::removeSettingValue (SettingKeys::lameEncoder);
            GlobalFunctions::removeSettingValue (SettingKeys::lameWebsite);
            ServicesTest::TearDown();
        }

        juce::File makeProgram (const juce::String& name, bool executable = true)
        {
            auto f = folder.getChildFile (name);
            // A valid script that does nothing, so a rejection comes from its name or permission
            // and not from unusable content.
            f.replaceWithText ("#!/bin/sh\nexit 0\n");
            f.setExecutePermission (executable);
            return f;
        }

        static bool haveLame()      { return juce::File ("/usr/bin/lame").existsAsFile(); }

        juce::File folder;
        juce::String previousPath;
    };
}

//==============================================================================
TEST_F (LameEncoder, OnlyARunnableProgramNamedLameCounts)
{
    if (! haveLame())
        FERVALINE_SKIP_UNLESS_PROMISED ("the lame package is needed");

    // A folder can exist, carry the right name and have execute permission, so only a check for a
    // regular file rejects it.
    auto folderNamedLame = folder.getChildFile ("lame");
    folderNamedLame.createDirectory();

    struct Case { const char* name; juce::String setting; juce::String path; bool expected; };

    // A program counts if its name contains "lame", as "mylame" does and "encoder.exe" does not,
    // and if it can be run, as "lame-plain" cannot. The PATH is searched only when the setting is
    // empty: the failing cases with previousPath stay false even where that PATH has a lame on it.
    const Case cases[] =
    {
        { "the system's encoder",       "/usr/bin/lame",                                   previousPath, true },
        { "another name",               makeProgram ("encoder.exe").getFullPathName(),     previousPath, false },
        { "own copy",                   makeProgram ("mylame").getFullPathName(),          previousPath, true },
        { "stale path",                 folder.getChildFile ("gone/lame").getFullPathName(), previousPath, false },
        { "a folder",                   folderNamedLame.getFullPathName(),                 previousPath, false },
        { "cannot be run",              makeProgram ("lame-plain", false).getFullPathName(), previousPath, false },
        { "empty, lame on the PATH",    {},                                                "/usr/bin:/bin", true },
        { "empty, no lame on the PATH", {},                                                folder.getChildFile ("none").getFullPathName(), false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ::setenv ("PATH", c.path.toRawUTF8(), 1);
        GlobalFunctions::setSettingValue (SettingKeys::lameEncoder, c.setting);
        EXPECT_EQ (LAMEInstaller::isLameEncoderInstalled(), c.expected);
    }

    // The last case left a PATH without any encoder, so the location read back here can only come
    // from the setting.
    LAMEInstaller::setLameEncoderLocation (juce::File ("/usr/bin/lame"));
    EXPECT_EQ (LAMEInstaller::getLameEncoderLocation(), juce::File ("/usr/bin/lame"));
    EXPECT_EQ (GlobalFunctions::getSettingValue (SettingKeys::lameEncoder).toString(), "/usr/bin/lame");
}

TEST_F (LameEncoder, MissingEncodersAreExplainedNotDownloaded)
{
    WebsiteServices website;
    // The replacement is a local object, so the previous services must be put back before this
    // function returns.
    auto* previous = ApplicationServices::setInstance (&website);
    // A non-empty path to a missing file keeps the search away from the PATH, so the encoder is
    // missing even on machines that have lame installed.
    GlobalFunctions::setSettingValue (SettingKeys::lameEncoder, folder.getChildFile ("gone/lame").getFullPathName());
    GlobalFunctions::setSettingValue (SettingKeys::lameWebsite, "https://lame.example.org/");

    website.addAnswer (1);      // "Visit Website"
    // Visiting the website installs nothing, so the result stays false even when the user accepts.
    EXPECT_FALSE (LAMEInstaller::ensureLameEncoder());
    website.addAnswer (0);      // "Cancel"
    LAMEInstaller::offerToDownloadLame();

    auto shown = website.getShownItems();
    // Restored before the first ASSERT, because a failing ASSERT returns at once and would leave
    // the engine pointing at a destroyed object.
    ApplicationServices::setInstance (previous);

    ASSERT_EQ (shown.size(), 2u);
    EXPECT_EQ (shown[0].kind, "okCancel");
    EXPECT_EQ (shown[0].title, "MP3 Encoder Not Found");
    EXPECT_TRUE (shown[0].text.contains ("\"lame\" package"));
    // Two dialogs were shown but only the first was accepted, so exactly one address may be
    // recorded.
    EXPECT_EQ (website.opened, juce::StringArray ({ "https://lame.example.org/" }));
}

TEST_F (LameEncoder, RegisteredFormatWritesMp3sThatDecodeToTheirLength)
{
    if (! haveLame() || ! juce::File ("/usr/bin/mpg123").existsAsFile())
        FERVALINE_SKIP_UNLESS_PROMISED ("the lame and mpg123 packages are needed");

    LAMEInstaller::setLameEncoderLocation (juce::File ("/usr/bin/lame"));
    auto& formats = AudioFileFormatManager::getInstance();
    // Read before registering, because the log message checked below is expected only when this
    // test is the one that adds the format.
    auto wasRegistered = formats.getLameFormat() != nullptr;
    fervaline_test::LogCapture log;
    LAMEInstaller::registerLameFormatIfFound();
    // The repeat is deliberate: a second registration must not add another entry, which the count
    // of one MP3 format confirms.
    LAMEInstaller::registerLameFormatIfFound();
    EXPECT_TRUE (LAMEInstaller::ensureLameEncoder());

    if (! wasRegistered)
        EXPECT_TRUE (log.contains ("LAME: using exe: /usr/bin/lame"));

    juce::AudioFormat* lame = nullptr;
    int mp3Formats = 0;

    for (auto* f : formats.getExportFormats())
    {
        if (f->getFormatName() == "MP3 file")
        {
            ++mp3Formats;
            lame = f;
        }
    }

    EXPECT_EQ (mp3Formats, 1);
    ASSERT_NE (lame, nullptr);
    EXPECT_TRUE (formats.isLameFormat (lame));

    // The manager keeps the first MP3 format registered in the process; another test may have
    // registered a stand-in of its own.
    if (dynamic_cast<juce::LAMEEncoderAudioFormat*> (lame) == nullptr)
        GTEST_SKIP() << "another MP3 format is registered in this process";

    constexpr int frames = 3 * 44100;
    auto mp3 = folder.getChildFile ("tone.mp3");

    {
        // The inner scope matters: JUCE's LAME writer runs the encoder when it is destroyed, so
        // the MP3 is complete only after the closing brace, before mpg123 reads it.
        std::unique_ptr<juce::AudioFormatWriter> writer (AudioFileUtils::createWriterFor (mp3, lame, 2, 44100.0, 16, {}, 4));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> tone (2, frames);

        // Both channels get the same sine. A step of 0.0626 radians per frame at 44100 frames per
        // second is about 439 Hz.
        for (int i = 0; i < frames; ++i)
            tone.setSample (0, i, 0.5f * std::sin ((float) i * 0.0626f)), tone.setSample (1, i, tone.getSample (0, i));

        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, frames));
    }

    auto decoded = folder.getChildFile ("decoded.wav");
    int exitCode = -1;
    fervaline_test::runProgram ({ "mpg123", "-q", "-w", decoded.getFullPathName(), mp3.getFullPathName() }, exitCode);
    ASSERT_EQ (exitCode, 0);
    // soxi -s prints the length in samples, so the comparison is independent of the WAV header's
    // size or the sample format mpg123 chose.
    auto length = fervaline_test::runProgram ({ "soxi", "-s", decoded.getFullPathName() }, exitCode).trim().getIntValue();
    // MP3 stores whole frames of 1152 samples. The 132300 samples written fill about 114.8 of
    // them, so padding can shift the decoded length, and an exact match would be too strict.
    EXPECT_NEAR (length, frames, 1152);     // one MP3 frame
}
