/*
 * Runs the mastering window inside the test process, with a local HTTP server for the service, a
 * fake web view for its page and a canned answer for the save dialog. The fixture gives a project
 * one sound item; a test opens the window on it, pumps the message loop until the fake view has
 * been sent the ticket's page, then clicks links on that view. Results are read from the project,
 * the disk, the shown messages and the server's log.
 */
#include "support/fervaline_HttpFixtureServer.h"
#include "support/fervaline_ServicesTest.h"
#include "../mainwindow/MainWindowTest.h"
#include "FakeWebView.h"

#include "ui/OwnedDialogWindow.h"
#include "ui/online/MasteringComponent.h"
#include "ui/online/OnlineMasteringService.h"
#include "ui/online/SecretStore.h"

#include <fervaline_engine/project/fervaline_Project.h>
#include <fervaline_engine/project/fervaline_ProjectManager.h>

using namespace fervaline_engine;
using fervaline_test::FakeWebView;

namespace
{
    class MasteringWindowTest  : public fervaline_test::SettingsStoresTest
    {
    protected:
        void SetUp() override
        {
            SettingsStoresTest::SetUp();

            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "the progress windows need a display";

            ASSERT_TRUE (server.start ("mastering_fake_server.py"));
            GlobalFunctions::setSettingValue (OnlineMastering::apiHost, server.getBaseAddress());
            GlobalFunctions::setSettingValue (OnlineMastering::widgetHost, server.getBaseAddress());
            previousSecrets = SecretStore::setInstance (&secrets);
            // Stands in for the save dialog and answers inside the same call. It reads answer at
            // that moment, so a test must set answer before it clicks the link. The lambda
            // captures this, so TearDown has to put the old chooser back before the fixture goes.
            previousChooser = OnlineMastering::setSaveChooser ([this] (const juce::File& suggestion, std::function<void (const juce::File&)> chosen)
            {
                suggestions.add (suggestion);
                chosen (answer);
            });

            project = fervaline_test::addListedDemoProject (appDataFolder);
            auto source = project->getDirectory().getChildFile ("mix.wav");
            juce::ChildProcess sox;
            ASSERT_TRUE (sox.start (juce::StringArray { "sox", "-n", "-r", "44100", "-c", "1", "-b", "16", source.getFullPathName(), "synth", "0.5", "sine", "440" }));
            ASSERT_TRUE (sox.waitForProcessToFinish (20000));
            item = project->createNewItem (source, "wave", "mix", {}, 3, false);
            ASSERT_NE (item, nullptr);
        }

        void TearDown() override
        {
            // Windows a test left open go first, while the project, chooser and secret store they
            // were opened with still exist. Deleting a window takes it off the desktop's list, and
            // counting down keeps the lower indexes valid.
            for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
                if (auto* w = dynamic_cast<OwnedDialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
                    delete w;

            // The fixture's own references are dropped before the project manager is reset, so no
            // project is still held from here.
            item = nullptr;
            project = nullptr;
            ProjectManager::resetForTests();
            OnlineMastering::setSaveChooser (previousChooser);
            SecretStore::setInstance (previousSecrets);
            SettingsStoresTest::TearDown();
        }

        // The last dialog window in the desktop's list, or null when there is none, which the
        // tests take to mean that the window has closed. The title is not checked.
        static OwnedDialogWindow* findWindow()
        {
            for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
                if (auto* w = dynamic_cast<OwnedDialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
                    return w;

            return nullptr;
        }

        juce::String widgetPage() const     { return server.getBaseAddress() + "/widgets/daw/T123"; }

        fervaline_test::HttpFixtureServer server;
        fervaline_test::ScopedFakeWebViews fakeViews;
        SecretStore::InMemory secrets;
        Project::Ptr project;
        ProjectItem::Ptr item;
        juce::Array<juce::File> suggestions;
        juce::File answer;

    private:
        SecretStore* previousSecrets = nullptr;
        OnlineMastering::SaveChooser previousChooser;
    };
}

// The window runs the steps (ticket, upload request, upload, master) and shows the service's
// page for the ticket; the mastered-file link is downloaded, never shown, and becomes an
// exported item of the project; the window closes and says where the file is.
TEST_F (MasteringWindowTest, TheMasteredFileBecomesAnExportedItem)
{
    OnlineMastering::showMasteringWindow (*item);
    auto* window = findWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (juce::Rectangle<int> (800, 600), window->getContentComponent()->getLocalBounds());
    EXPECT_TRUE (window->isAlwaysOnTop());

    // The steps need the message loop, so nothing has been sent yet when the window appears. The
    // view may not exist at first, hence the null check before each look.
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return FakeWebView::latest() != nullptr && FakeWebView::latest()->sent.contains (widgetPage()); }, 30000))
        << (FakeWebView::latest() != nullptr ? FakeWebView::latest()->sent.joinIntoString (" ") : "no view");
    auto& view = *FakeWebView::latest();
    EXPECT_EQ (server.getBaseAddress() + "/widgets/daw/", view.sent[0]);

    // A link before the mastered file loads; the mastered file's does not.
    EXPECT_TRUE (view.click (server.getBaseAddress() + "/help/mastered/faq.html"));
    answer = project->getDirectory().getChildFile ("mix (mastered).wav");
    // Queued before the click, because the message comes up on its own once the download ends and
    // nobody is there to press its button.
    services.addAnswer (0);     // "OK" on "Download Complete"
    EXPECT_FALSE (view.click (server.getBaseAddress() + "/T123/mastered/out.wav"));

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return findWindow() == nullptr; }, 30000)) << "the window closes";
    ASSERT_EQ (1, suggestions.size());
    EXPECT_EQ (answer, suggestions[0]);
    ASSERT_TRUE (answer.existsAsFile());

    auto mastered = project->getProjectItemForFile (answer);
    ASSERT_NE (mastered, nullptr);
    EXPECT_EQ (3, mastered->getCategory());
    EXPECT_EQ ("mix (mastered)", mastered->getName());

    bool told = false;

    for (auto& shown : services.getShownItems())
        told = told || (shown.title == "Download Complete" && shown.text.contains (answer.getFullPathName()));

    EXPECT_TRUE (told);
}

// A failed download (a 500 with an HTML body) leaves no file and no item, and closes the window.
TEST_F (MasteringWindowTest, AFailedDownloadLeavesNoFileAndNoItem)
{
    // Switched before the window opens and read to the end, so the mode is in force by then. The
    // ticket's page is still reached in this mode; it is the download that fails.
    server.url ("/set-mode/error500").readEntireTextStream();
    OnlineMastering::showMasteringWindow (*item);
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return FakeWebView::latest() != nullptr && FakeWebView::latest()->sent.contains (widgetPage()); }, 30000));

    const auto itemsBefore = project->getAllItemIDs().size();
    answer = project->getDirectory().getChildFile ("broken.wav");
    EXPECT_FALSE (FakeWebView::latest()->click (server.getBaseAddress() + "/T123/mastered/out.wav"));
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return findWindow() == nullptr; }, 30000));
    EXPECT_FALSE (answer.exists());
    EXPECT_EQ (itemsBefore, project->getAllItemIDs().size());
}

// Closed before its steps run, the window asks the service nothing.
TEST_F (MasteringWindowTest, AWindowClosedAtOnceAsksNothing)
{
    OnlineMastering::showMasteringWindow (*item);
    auto* window = findWindow();
    ASSERT_NE (window, nullptr);
    // No message loop runs between opening and closing, so the steps have had no chance to start.
    // The pump afterwards gives a step that was still queued the time to reach the server and show
    // up in its log.
    window->closeButtonPressed();
    fervaline_test::pumpFor (500);
    EXPECT_EQ ("", server.url ("/log").readEntireTextStream().trim());
}

// The window comes back where it was closed ("masteringWindowPos").
TEST_F (MasteringWindowTest, TheWindowReopensWhereItWasClosed)
{
    OnlineMastering::showMasteringWindow (*item);
    auto* window = findWindow();
    ASSERT_NE (window, nullptr);
    window->setTopLeftPosition (60, 70);
    // Read back instead of assuming (60, 70), since the window may not end up exactly where it was
    // asked to go.
    const auto where = window->getPosition();
    window->closeButtonPressed();
    // Checked without pumping: closing removes the window before the call returns. The old pointer
    // must not be used from here on, so the reopened window is looked up afresh.
    EXPECT_EQ (nullptr, findWindow());
    EXPECT_TRUE (services.getUserSetting (OnlineMastering::windowPositionSetting, {}).toString().isNotEmpty());

    OnlineMastering::showMasteringWindow (*item);
    ASSERT_NE (findWindow(), nullptr);
    EXPECT_EQ (where, findWindow()->getPosition());
}
