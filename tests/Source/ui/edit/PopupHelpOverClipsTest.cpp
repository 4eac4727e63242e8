#include "EditWindowTestFixture.h"
#include "../support/ComponentTestHelpers.h"
#include "support/fervaline_TestSupport.h"

#include "misc/UserSettings.h"
#include "ui/PopupHelp.h"
#include "ui/PopupHelpComponent.h"
#include "ui/edit/trackitems/TrackItemComponent.h"
#include "ui/mainwindow/MainWindow.h"

#include <fervaline_engine/model/clips/fervaline_Clip.h>
#include <fervaline_engine/model/tracks/fervaline_ClipTrack.h>

namespace fervaline_test
{

namespace fe = fervaline_engine;

//==============================================================================
/** The edit window of a one-clip Edit inside a main window on the display, clicked through
    the window's peer as the toolkit delivers a real click. */
class PopupHelpOverClipsTest  : public EditWindowTest
{
protected:
    void TearDown() override
    {
        PopupHelp::resetForTests();

        if (mainWindow != nullptr)
            mainWindow->getContentComponent()->removeAllChildren();

        mainWindow = nullptr;
        EditWindowTest::TearDown();
        UserSettings::deleteInstance();
    }

    bool openInMainWindow()
    {
        if (! hasDisplay())
            return false;

        open ("<EDIT>" + track ("a1", clip (1.0, 4.0, "c1"), "height=\"80\"") + "</EDIT>");
        mainWindow = std::make_unique<MainWindow> ("PopupHelpOverClipsTest");
        auto* content = mainWindow->getContentComponent();
        content->addAndMakeVisible (*window);
        window->setBounds (content->getLocalBounds().withSize (1000, 600));
        update();

        clipComponent = findClipComponent (*window);
        return clipComponent != nullptr && clipComponent->isShowing();
    }

    static TrackItemComponent* findClipComponent (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* item = dynamic_cast<TrackItemComponent*> (child))
                if (dynamic_cast<fe::Clip*> (&item->getItem()) != nullptr)
                    return item;

            if (auto* found = findClipComponent (*child))
                return found;
        }

        return nullptr;
    }

    fe::Clip& getClip() const   { return dynamic_cast<fe::Clip&> (clipComponent->getItem()); }

    juce::Point<int> clipCentreInWindow() const
    {
        return mainWindow->getLocalArea (clipComponent, clipComponent->getLocalBounds()).getCentre();
    }

    void click (juce::Point<int> positionInWindow)
    {
        sendMouseThroughPeer (*mainWindow, positionInWindow, juce::ModifierKeys::leftButtonModifier);
        sendMouseThroughPeer (*mainWindow, positionInWindow, {});
    }

    std::unique_ptr<MainWindow> mainWindow;
    TrackItemComponent* clipComponent = nullptr;
};

// A pop-up help bubble over a clip takes none of the click: the clip under it is selected, and
// the bubble goes. A component that does take clicks, laid over the clip the same way, keeps
// the clip from being selected (the control).
TEST_F (PopupHelpOverClipsTest, AClickOnAClipUnderABubbleSelectsTheClip)
{
    if (! openInMainWindow())
        FERVALINE_SKIP_UNLESS_PROMISED ("needs an X display (scripts/test starts Xvfb)");

    const auto centre = clipCentreInWindow();
    auto& help = *PopupHelp::getInstance();
    help.setPopupHelpEnabled (true);

    // Each press a little apart from the last: two at one place would be a double-click.
    struct Case { const char* name; bool realBubble; bool selects; int dx; };
    const Case cases[] = { { "a click-taking cover (control)", false, false, -40 }, { "the help bubble", true, true, 0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto at = centre.translated (c.dx, 0);
        selection->deselectAll();
        juce::Component cover;
        juce::Component* over = &cover;

        if (c.realBubble)
        {
            // Help for the lane's track, its bubble then laid over the clip.
            help.showHelpFor ("timebar", &window->getTimeBar(), true);
            ASSERT_TRUE (pumpUntil ([&] { return help.getBubble() != nullptr; }));
            over = help.getBubble();
        }
        else
        {
            mainWindow->Component::addAndMakeVisible (cover);
        }

        over->setBounds (juce::Rectangle<int> (300, 120).withCentre (centre));
        over->toFront (false);
        ASSERT_TRUE (over->getBounds().contains (at));

        click (at);
        EXPECT_EQ (selection->isSelected (&getClip()), c.selects);

        if (c.realBubble)
        {
            EXPECT_EQ (help.getBubble(), nullptr) << "the click removes the help";
        }
    }
}

} // namespace fervaline_test
