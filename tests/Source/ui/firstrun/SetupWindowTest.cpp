#include "ui/firstrun/SetupWindow.h"
#include "ui/firstrun/AboutBox.h"
#include "ui/firstrun/FirstRunSetup.h"
#include "ui/firstrun/FirstRunSettingKeys.h"
#include "ui/ColourScheme.h"
#include "../support/WindowTest.h"
#include "support/fervaline_TestSupport.h"

#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_UserFolders.h>

#include <gtest/gtest.h>

using namespace fervaline_engine;

namespace
{
    /** The wizard inside a holder that is modal as the wizard's dialog window would be, so
        that the pages' ending of the modal state can be seen. */
    struct ModalHolder
    {
        explicit ModalHolder (FirstRunInstaller::Options options)  : wizard (std::move (options))
        {
            holder.addAndMakeVisible (wizard);
            holder.setSize (600, 500);
            wizard.setBounds (holder.getLocalBounds());
            holder.enterModalState (false, juce::ModalCallbackFunction::create ([this] (int r) { result = r; }), false);
        }

        ~ModalHolder()
        {
            if (holder.isCurrentlyModal (false))
                holder.exitModalState (-1);

            fervaline_test::deliverPendingMessages();
        }

        juce::Component holder;
        SetupWindow wizard;
        int result = -2;            // -2: still running
    };

    class SetupWindowTest  : public fervaline_test::WindowTest
    {
    protected:
        FirstRunInstaller::Options scratchOptions()
        {
            FirstRunInstaller::Options options;
            options.executable = appDataFolder.getChildFile ("bin/Fervaline");
            options.dataHome = appDataFolder.getChildFile ("data home");
            return options;
        }
    };
}

// The stored version decides: 7.2.0 and below (or none) run the wizard, 7.2.1 and above not.
TEST_F (SetupWindowTest, TheStoredVersionDecidesWhetherTheWizardRuns)
{
    struct Case { juce::var stored; bool needed; };

    for (auto c : { Case { juce::var(), true }, Case { 0x070200, true }, Case { 0x060000, true },
                    Case { 0x070201, false }, Case { 0x080000, false }, Case { "459265", false }, Case { "junk", true } })
    {
        if (c.stored.isVoid())
            GlobalFunctions::removeSettingValue (FirstRunSettingKeys::installedVersion);
        else
            GlobalFunctions::setSettingValue (FirstRunSettingKeys::installedVersion, c.stored);

        EXPECT_EQ (isFirstRunSetupNeeded(), c.needed) << c.stored.toString();
    }

    GlobalFunctions::setSettingValue (FirstRunSettingKeys::installedVersion, 0x070201);
    EXPECT_TRUE (runFirstRunSetupIfNeeded()) << "a completed set-up shows nothing and goes on";
}

// Cancel ends the wizard with 0 and installs nothing; the licence is the program's own text.
TEST_F (SetupWindowTest, CancelEndsTheWizardWithoutInstalling)
{
    auto options = scratchOptions();
    ModalHolder modal (options);
    auto* eula = dynamic_cast<SetupWindow::EulaPage*> (modal.wizard.getCurrentPage());
    ASSERT_NE (eula, nullptr);
    EXPECT_TRUE (eula->getText().getText().startsWith ("Fervaline licence agreement"));
    EXPECT_TRUE (eula->getText().isReadOnly());
    EXPECT_EQ (eula->getAgreeButton().getBounds(), juce::Rectangle<int> (600 - 20 - 150, 500 - 36 + 4, 150, 28));
    EXPECT_EQ (eula->getCancelButton().getBounds(), juce::Rectangle<int> (600 - 20 - 150 - 30 - 150, 500 - 36 + 4, 150, 28));

    eula->getCancelButton().triggerClick();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return modal.result != -2; }));
    EXPECT_EQ (modal.result, 0);
    EXPECT_FALSE (options.dataHome.exists());
}

// Agree shows the install page, which registers the file types and then ends the wizard with 1.
TEST_F (SetupWindowTest, AgreeInstallsAndEndsTheWizard)
{
    auto options = scratchOptions();
    ModalHolder modal (options);
    auto* eula = dynamic_cast<SetupWindow::EulaPage*> (modal.wizard.getCurrentPage());
    ASSERT_NE (eula, nullptr);

    eula->getAgreeButton().triggerClick();
    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return dynamic_cast<SetupWindow::InstallPage*> (modal.wizard.getCurrentPage()) != nullptr; }));
    EXPECT_EQ (modal.wizard.getCurrentPage()->getBounds(), modal.wizard.getLocalBounds());

    ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return modal.result != -2; }, 60000));
    EXPECT_EQ (modal.result, 1);
    EXPECT_TRUE (options.dataHome.getChildFile ("applications/fervaline.desktop").existsAsFile());
    EXPECT_TRUE ((bool) GlobalFunctions::getSettingValue (FirstRunSettingKeys::hasCheckedOldPlugFolders));

    // xdg-mime keeps the default in the run's own settings folder (inside its app-data folder
    // unless the run names one), not in the user's.
    if (juce::File ("/usr/bin/xdg-mime").existsAsFile())
        EXPECT_TRUE (UserFolders::getConfigHome().getChildFile ("mimeapps.list").existsAsFile());
}

//==============================================================================
// The about box: the version in its text, links hidden while their settings are empty and
// shown for vetted addresses, and the close button (or Escape) deletes it.
TEST_F (SetupWindowTest, TheAboutBoxShowsItsLinksOnlyWhenSetAndClosesItself)
{
    applyColourScheme (ColourScheme());
    {
        AboutBox box;
        EXPECT_EQ (box.getBounds().getWidth(), 600);
        EXPECT_EQ (box.getBounds().getHeight(), 700);
        EXPECT_TRUE (box.getText().getText().contains (FERVALINE_VERSION_STRING));
        EXPECT_FALSE (box.getWebsiteLink().isVisible());
        EXPECT_FALSE (box.getForumLink().isVisible());
        EXPECT_EQ (box.getText().getBounds(), juce::Rectangle<int> (25, 170, 560, 520));
    }

    GlobalFunctions::setSettingValue (SettingKeys::websiteAddress, "https://www.example.org/");
    GlobalFunctions::setSettingValue (SettingKeys::forumURL, "javascript:alert(1)");
    {
        AboutBox box;
        EXPECT_TRUE (box.getWebsiteLink().isVisible());
        EXPECT_EQ (box.getWebsiteLink().getBounds().withWidth (0), juce::Rectangle<int> (26, 700 - 57, 0, 22));
        EXPECT_GT (box.getWebsiteLink().getWidth(), 6 + 50) << "the link is narrower than its caption";
        EXPECT_FALSE (box.getForumLink().isVisible()) << "a refused address was offered";
    }

    // The shapes drift and start again once faded or gone.
    AboutBox::Shape shape;
    juce::Random random (7);
    shape.restart (random, 600, 700);
    EXPECT_FLOAT_EQ (shape.alpha, 0.02f);
    EXPECT_GE (shape.y, 0.4f * 700);
    shape.dAlpha = -0.01f;
    EXPECT_FALSE (shape.step (600, 700)) << "a faded shape lives on";
    shape.restart (random, 600, 700);
    shape.x = 600 + 149;
    shape.dx = 2.0f;
    shape.dAlpha = 0.001f;
    EXPECT_FALSE (shape.step (600, 700)) << "a shape far outside lives on";

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return;

    juce::Component::SafePointer<AboutBox> shownBox (AboutBox::show());
    ASSERT_NE (shownBox, nullptr);
    EXPECT_TRUE (shownBox->isCurrentlyModal());
    shownBox->getCloseButton().triggerClick();
    EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return shownBox == nullptr; }));
}
