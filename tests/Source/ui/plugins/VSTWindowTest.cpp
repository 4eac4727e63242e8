#include "../support/WindowTest.h"
#include "ui/plugins/PluginEditorWindow.h"
#include "fervaline_engine/plugins/vst/fervaline_TestPluginBundles.h"

using namespace fervaline_engine;

namespace
{
    /** The window state of a real test plug-in instance, showing that instance's own editor. */
    struct InstanceWindowState  : public PluginWindowState
    {
        explicit InstanceWindowState (juce::AudioPluginInstance* i)  : instance (i) {}

        std::unique_ptr<juce::Component> createEditorComponent() override
        {
            return std::unique_ptr<juce::Component> (instance != nullptr ? instance->createEditorIfNeeded() : nullptr);
        }

        juce::String getWindowTitle() const override   { return "FvTest Gain"; }

        juce::AudioPluginInstance* instance;
    };

    std::unique_ptr<juce::AudioPluginInstance> loadGain()
    {
        juce::VST3PluginFormat format;
        juce::String error;
        return format.createInstanceFromDescription (fervaline_test::TestPluginBundles::describe (fervaline_test::TestPluginBundles::gain()),
                                                     44100.0, 512, error);
    }
}

class PluginEditorWindowTest  : public fervaline_test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        PluginWindowState::setWindowOpener (&opener);
    }

    void TearDown() override
    {
        PluginWindowState::setWindowOpener (nullptr);
        WindowTest::TearDown();
    }

    PluginEditorWindowOpener opener;
};

TEST_F (PluginEditorWindowTest, ARealEditorOpensInItsOwnWindowAndGoesWhenTheUserClosesIt)
{
    auto instance = loadGain();
    ASSERT_NE (instance, nullptr);
    const auto peersBefore = juce::ComponentPeer::getNumPeers();

    {
        InstanceWindowState state (instance.get());
        state.rememberedBounds = { 40, 50, 300, 200 };
        state.showWindowNow();
        ASSERT_NE (state.window, nullptr);

        auto* window = dynamic_cast<PluginEditorWindow*> (state.window->getWindow());
        ASSERT_NE (window, nullptr);
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return state.window->isShowing(); }, 5000));
        EXPECT_EQ (juce::ComponentPeer::getNumPeers(), peersBefore + 1);
        EXPECT_NE (instance->getActiveEditor(), nullptr);
        EXPECT_EQ (window->getName(), "FvTest Gain");
        EXPECT_GT (window->getContentComponent()->getWidth(), 0);
        EXPECT_EQ (window->getScreenPosition(), juce::Point<int> (40, 50));     // where it was

        window->closeButtonPressed();
        ASSERT_TRUE (fervaline_test::pumpUntil ([&] { return state.window == nullptr; }, 5000));
        EXPECT_TRUE (state.closedByUser);
        EXPECT_EQ (juce::ComponentPeer::getNumPeers(), peersBefore);
        EXPECT_EQ (instance->getActiveEditor(), nullptr);

        // Control: a state with nothing to show opens no window.
        PluginWindowState empty;
        empty.showWindowNow();
        EXPECT_EQ (empty.window, nullptr);
        EXPECT_EQ (juce::ComponentPeer::getNumPeers(), peersBefore);
    }
}

TEST_F (PluginEditorWindowTest, ARememberedPlaceIsKeptOnlyWhileTheWindowsMiddleIsOnADisplay)
{
    const auto area = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    ASSERT_FALSE (area.isEmpty());

    struct Case { const char* what; juce::Rectangle<int> bounds; bool kept; };
    const Case cases[] =
    {
        { "inside",                    { 40, 50, 300, 200 },                                       true },
        { "a third off the right",     { area.getRight() - 200, 50, 300, 200 },                    true },
        { "the middle off the right",  { area.getRight() - 120, 50, 300, 200 },                    false },
        { "only the title bar inside", { 40, area.getBottom() - 30, 300, 200 },                    false },
        { "nothing remembered",        { 0, 0, 0, 0 },                                             false },
        { "a position alone",          { 120, 80, 1, 1 },                                          true },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (PluginEditorWindow::isOnScreen (c.bounds), c.kept) << c.what;
        EXPECT_EQ (PluginEditorWindow::chooseWindowPosition (c.bounds) == c.bounds.getPosition(), c.kept) << c.what;
    }
}
