#include "ui/firstrun/QuickStartGuide.h"
#include "ui/firstrun/TutorialWindow.h"
#include "../support/WindowTest.h"
#include "support/fervaline_HttpFixtureServer.h"
#include "support/fervaline_TestSupport.h"

#include <fervaline_engine/utilities/fervaline_BackgroundJobManager.h>

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    juce::MemoryBlock makeZip (const std::vector<std::pair<juce::String, juce::String>>& entries)
    {
        juce::ZipFile::Builder builder;

        for (auto& [name, content] : entries)
            builder.addEntry (new juce::MemoryInputStream (content.toRawUTF8(), content.getNumBytesAsUTF8(), true), 9, name,
                              juce::Time::getCurrentTime());

        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }

    /** A fake xdg-open first on PATH that records its arguments, for the test's lifetime. */
    struct FakeDesktopHandler
    {
        explicit FakeDesktopHandler (const juce::File& folder)
            : log (folder.getChildFile ("xdg-open.log")), previousPath (juce::SystemStats::getEnvironmentVariable ("PATH", {}))
        {
            auto bin = folder.getChildFile ("bin");
            bin.createDirectory();
            fervaline_test::getTestSourceFolder().getChildFile ("helpers/fake-xdg-open").createSymbolicLink (bin.getChildFile ("xdg-open"), true);
            ::setenv ("PATH", (bin.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
            ::setenv ("FERVALINE_FAKE_XDG_OPEN_LOG", log.getFullPathName().toRawUTF8(), 1);
        }

        ~FakeDesktopHandler()
        {
            ::setenv ("PATH", previousPath.toRawUTF8(), 1);
            ::unsetenv ("FERVALINE_FAKE_XDG_OPEN_LOG");
        }

        /** The arguments of the first call, once it came. */
        juce::var waitForCall()
        {
            fervaline_test::pumpUntil ([this] { return log.loadFileAsString().isNotEmpty(); }, 10000);
            return juce::JSON::parse (log.loadFileAsString().upToFirstOccurrenceOf ("\n", false, false));
        }

        const juce::File log;
        const juce::String previousPath;
    };

    using QuickStartGuideTest = fervaline_test::WindowTest;
}

// The guide is found under a sub-folder too, is written under this version's name (never over a
// copy of the guide's own name that the user keeps), and an empty or missing entry gives nothing.
TEST_F (QuickStartGuideTest, TheGuideIsUnpackedUnderAVersionedNameAndOnlyWhenItHasBytes)
{
    auto folder = appDataFolder.getChildFile ("temp");
    auto usersCopy = folder.getChildFile (QuickStartGuide::entryName);
    folder.createDirectory();
    usersCopy.replaceWithText ("my notes");

    struct Case { std::vector<std::pair<juce::String, juce::String>> entries; const char* expected; };
    const Case cases[] = {
        { { { "readme.txt", "x" }, { "docs/fervaline 7 quick start guide.PDF", "%PDF-1.4 guide" } }, "%PDF-1.4 guide" },
        { { { QuickStartGuide::entryName, "%PDF-1.4 second" } },                                         "%PDF-1.4 second" },
        { { { QuickStartGuide::entryName, "" } },                                                          nullptr },
        { { { "other.pdf", "%PDF" } },                                                                     nullptr },
    };

    for (auto& c : cases)
    {
        auto zip = makeZip (c.entries);
        auto result = QuickStartGuide::extract (zip.getData(), zip.getSize(), folder);

        if (c.expected == nullptr)
        {
            EXPECT_EQ (result, juce::File());
        }
        else
        {
            EXPECT_EQ (result, folder.getChildFile (QuickStartGuide::getVersionedFileName()));
            EXPECT_EQ (result.loadFileAsString(), c.expected);
        }
    }

    EXPECT_EQ (QuickStartGuide::getVersionedFileName(), "Fervaline 7.2.1 Quick Start Guide.pdf");
    EXPECT_EQ (usersCopy.loadFileAsString(), "my notes");
    EXPECT_EQ (QuickStartGuide::extract (nullptr, 0, folder), juce::File());
    EXPECT_EQ (QuickStartGuide::extract ("not a zip", 9, folder), juce::File());
}

// The program's own guide goes to the desktop's PDF viewer as one argument: the PDF's path.
TEST_F (QuickStartGuideTest, ShowingTheGuideHandsThePdfToTheDesktop)
{
    FakeDesktopHandler handler (appDataFolder);
    QuickStartGuide::show();
    auto call = handler.waitForCall();
    ASSERT_TRUE (call.isArray()) << handler.log.loadFileAsString();
    ASSERT_EQ (call.size(), 1);
    juce::File pdf (call[0].toString());
    EXPECT_EQ (pdf.getFileName(), QuickStartGuide::getVersionedFileName());
    EXPECT_TRUE (pdf.loadFileAsString().startsWith ("%PDF"));
    EXPECT_TRUE (services.getShownItems().empty());
}

//==============================================================================
// Only a "TUTORIAL" reply with an https address on the server's own host is shown.
TEST_F (QuickStartGuideTest, OnlyAnHttpsTutorialAddressOnTheServersHostIsShown)
{
    struct Case { const char* reply; const char* shown; };
    const Case cases[] = {
        { R"(<TUTORIAL url="https://apps.example.org/video/1"/>)",          "https://apps.example.org/video/1" },
        { R"(<TUTORIAL url="http://apps.example.org/video/1"/>)",           "" },
        { R"(<TUTORIAL url="https://elsewhere.example.com/video"/>)",       "" },
        { R"(<TUTORIAL url="https://apps.example.org.evil.com/v"/>)",       "" },
        { R"(<TUTORIAL url="https://apps.example.org/a&quot;b"/>)",         "" },
        { R"(<TUTORIAL url=""/>)",                                          "" },
        { R"(<OTHER url="https://apps.example.org/video/1"/>)",             "" },
        { "",                                                               "" },
    };

    for (auto& c : cases)
    {
        auto xml = juce::parseXML (c.reply);
        EXPECT_EQ (TutorialWindow::getVideoAddress (xml.get(), "apps.example.org"), c.shown) << c.reply;
    }
}

// Without a server setting the user is told; the window's link opens through the desktop.
TEST_F (QuickStartGuideTest, TheTutorialSaysWhenNoServerIsSetAndItsLinkOpensTheBrowser)
{
    GlobalFunctions::setSettingValue (SettingKeys::appRequestsHost, "");
    TutorialWindow::requestAndShow();
    auto shown = services.getShownItems();
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].kind, "warning");
    EXPECT_TRUE (shown[0].text.isNotEmpty());

    FakeDesktopHandler handler (appDataFolder);
    TutorialWindow window (juce::URL ("https://apps.example.org/video/1"));
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 660, 390));
    window.getLink().triggerClick();
    auto call = handler.waitForCall();
    ASSERT_TRUE (call.isArray()) << handler.log.loadFileAsString();
    EXPECT_EQ (call[0].toString(), "https://apps.example.org/video/1");
}

// The request goes to the server as a POST in the background; its reply opens the window with
// the video's link.
TEST_F (QuickStartGuideTest, TheTutorialRequestOpensTheWindowWithTheServersVideo)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display");

    fervaline_test::HttpFixtureServer server;
    ASSERT_TRUE (server.start());
    GlobalFunctions::setSettingValue (SettingKeys::appRequestsHost, server.getBaseAddress());

    auto findWindow = []() -> TutorialWindow*
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
                if (auto* window = dynamic_cast<TutorialWindow*> (dialog->getContentComponent()))
                    return window;

        return nullptr;
    };

    TutorialWindow::requestAndShow();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return findWindow() != nullptr; }, 20000)) << "no window came";
    EXPECT_EQ (findWindow()->getLink().getTooltip(), "https://127.0.0.1/tutorial/video");
    EXPECT_EQ (findWindow()->getTopLevelComponent()->getName(), "Fervaline Tutorial");

    delete findWindow()->getTopLevelComponent();
    BackgroundJobManager::resetForTests();
}
