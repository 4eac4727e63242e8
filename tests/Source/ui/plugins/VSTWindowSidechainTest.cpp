/*
 * Opens the windows of two real plug-in modules and checks when the side-chain buttons appear and
 * what their caption says. The known plug-in list, the window opener and the Edit are set up in
 * that order, and the tests then reach the modules through the Edit's first track. A source is
 * chosen by calling the window's menu handler directly, and the result is read both from the
 * button's text and from the plug-in's input channels, through undo and redo.
 */
#include "../support/WindowTest.h"
#include "ui/plugins/VSTWindow.h"
#include "ui/ColourScheme.h"
#include "fervaline_engine/plugins/vst/fervaline_TestPluginBundles.h"

#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/plugins/fervaline_AudioFilterList.h>
#include <fervaline_engine/plugins/fervaline_FilterManager.h>
#include <fervaline_engine/plugins/vst/fervaline_VSTPlugin.h>

using namespace fervaline_engine;

/** "Bass" holds the real test gain (its side-chain bus starts off) and the test synth (no input
    bus to add); "Kick" can feed the gain's side-chain. */
class VSTWindowSidechainTest  : public fervaline_test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        applyColourScheme (ColourScheme());
        FilterManager::resetForTests();
        FilterManager::getInstance()->initialise();
        // The opener is a member of the fixture and is handed over by address, so TearDown must
        // take it back before the fixture goes.
        PluginWindowState::setWindowOpener (&opener);

        auto& known = FilterManager::getInstance()->getKnownPluginList();
        const auto gain = fervaline_test::TestPluginBundles::describe (fervaline_test::TestPluginBundles::gain());
        const auto synth = fervaline_test::TestPluginBundles::describe (fervaline_test::TestPluginBundles::midi());
        // Both modules are listed before the Edit that names them is opened.
        known.addType (gain);
        known.addType (synth);

        auto xml = [] (const juce::PluginDescription& d)
        {
            // The header is left out because this text is put inside a larger document, and an XML
            // declaration may stand only at the very start of one.
            return VSTPlugin::createState (d).toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        };

        openEditFromXml ("<EDIT><TRACK mediaId=\"1/1\" name=\"Bass\">" + xml (gain) + xml (synth) + "</TRACK>"
                         "<TRACK mediaId=\"1/2\" name=\"Kick\"/></EDIT>");
    }

    void TearDown() override
    {
        // The windows hold editors that belong to these plug-ins, so they are closed while the
        // Edit and its plug-ins still exist.
        for (auto* t : collectAudioTracks (*edit))
            for (auto* f : t->getPluginList().getFilters())
                if (auto* p = dynamic_cast<VSTPlugin*> (f))
                    p->getWindowState().closeWindow();

        PluginWindowState::setWindowOpener (nullptr);
        WindowTest::TearDown();
        FilterManager::resetForTests();
    }

    VSTPlugin& plugin (int index) const
    {
        // Index 0 is the gain and 1 the synth, the order in which SetUp writes them. The cast to a
        // reference throws if the filter is of another type, so no null comes back.
        return dynamic_cast<VSTPlugin&> (*collectAudioTracks (*edit)[0]->getPluginList().getFilters()[index]);
    }

    VSTWindow* open (VSTPlugin& p)
    {
        p.showWindowNow();
        auto& state = p.getWindowState();

        if (state.window == nullptr)
            return nullptr;

        // A window that never shows is recorded as a failure, but the helper still returns it;
        // callers test the result only for null.
        EXPECT_TRUE (fervaline_test::pumpUntil ([&] { return state.window->isShowing(); }, 5000));
        return dynamic_cast<VSTWindow*> (state.window->getWindow());
    }

    VSTWindowOpener opener;
};

// The gain's window offers the side-chain buttons although its bus starts off (the synth's, the
// control, has none); a choice from the source menu opens the bus, and the caption follows the
// choice and its undo.
TEST_F (VSTWindowSidechainTest, AModuleWithItsSidechainBusOffShowsTheButtonsAndTheCaptionFollowsTheSource)
{
    auto& gain = plugin (0);
    ASSERT_FALSE (gain.isUnavailable());
    auto* window = open (gain);
    ASSERT_NE (window, nullptr);
    auto* source = window->getSidechainSourceButton();
    ASSERT_NE (source, nullptr) << "no side-chain button for a module whose bus is off";
    ASSERT_NE (window->getSidechainEditorButton(), nullptr);
    EXPECT_TRUE (source->isVisible());
    EXPECT_GT (source->getWidth(), 100);
    EXPECT_EQ (source->getButtonText(), "Sidechain: <none><p>");

    auto* synthWindow = open (plugin (1));
    ASSERT_NE (synthWindow, nullptr);
    EXPECT_EQ (synthWindow->getSidechainSourceButton(), nullptr) << "the control: nothing to add, no button";
    EXPECT_EQ (synthWindow->getSidechainEditorButton(), nullptr);

    // The menu's items: 1 "<none>", 2 "2. Kick".
    auto& um = edit->getUndoManager();
    // A transaction of its own makes the undo below take back just this choice.
    um.beginNewTransaction();
    window->sidechainSourceChosen (2);
    // No messages are pumped between the choice and this check, so the caption has to change
    // within the call itself. The same holds for the undo and redo below.
    EXPECT_EQ (source->getButtonText(), "Sidechain: Kick<p>");
    // Two channels with the bus off, four once it is open: the side-chain adds a pair.
    EXPECT_EQ (gain.getInputChannelNames().size(), 4);

    ASSERT_TRUE (um.undo());
    EXPECT_EQ (source->getButtonText(), "Sidechain: <none><p>");
    EXPECT_EQ (gain.getInputChannelNames().size(), 2);

    ASSERT_TRUE (um.redo());
    EXPECT_EQ (source->getButtonText(), "Sidechain: Kick<p>");
    // Choosing item 1 directly must close the bus as undo did, bringing the four channels back to
    // two.
    window->sidechainSourceChosen (1);
    EXPECT_EQ (source->getButtonText(), "Sidechain: <none><p>");
    EXPECT_EQ (gain.getInputChannelNames().size(), 2);
}
