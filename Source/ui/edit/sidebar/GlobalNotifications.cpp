/*
 * Queues notifications from any thread and shows them in one pop-up window on the message thread.
 * Both the stored list's listener and direct callers go through addNotification, which fills a
 * locked queue and triggers an async update; that update makes the window if there is none and
 * hands it the batch. The window slides in, checks twice a second whether to leave, and slides
 * out. Its deletion runs through the owner, and it is put off while a drag from the window is
 * active or dropped when a new notification arrives first.
 */
#include "GlobalNotifications.h"
#include "../../ColourVariables.h"
#include "../../PredefinedGraphics.h"
#include "../../RenderingHelpers.h"
#include "../../StandardButton.h"
#include "../StripWindow.h"
#include "projects/NotificationCentre.h"
#include "ui/macros/ActionContext.h"
#include "ui/mainwindow/MainWindow.h"

namespace
{
    juce::CriticalSection& singletonLock()
    {
        // Local to the function so that it is built on first use, whatever the order in which
        // other statics are set up.
        static juce::CriticalSection lock;
        return lock;
    }

    GlobalNotifications* processNotifications = nullptr;
    // Kept apart from the pointer and not reset by the destructor: after shut-down has deleted the
    // object, getInstance returns null instead of making a second one.
    bool processNotificationsMade = false;
}

//==============================================================================
class GlobalNotifications::NotificationDisplay::Deleter  : private juce::Timer
{
public:
    explicit Deleter (NotificationDisplay& d) : display (d)    { startTimer (200); }
    ~Deleter() override                                         { stopTimer(); }

private:
    NotificationDisplay& display;

    // A successful attempt destroys the display and this timer with it, so nothing may follow the
    // call.
    void timerCallback() override                               { display.attemptToDelete(); }
};

//==============================================================================
GlobalNotifications* GlobalNotifications::getInstance()
{
    const juce::ScopedLock sl (singletonLock());

    if (! processNotificationsMade)
    {
        processNotificationsMade = true;
        processNotifications = new GlobalNotifications();
    }

    return processNotifications;
}

GlobalNotifications::GlobalNotifications()
{
    if (auto* centre = NotificationCentre::getInstance())
    {
        notifications = centre->getNotifications();
        notifications.addListener (this);
    }
}

GlobalNotifications::~GlobalNotifications()
{
    // The sources of new work are cut off first, then the window goes while its owner is still
    // whole.
    notifications.removeListener (this);
    cancelPendingUpdate();
    display = nullptr;

    const juce::ScopedLock sl (singletonLock());

    if (processNotifications == this)
        processNotifications = nullptr;
}

void GlobalNotifications::addNotification (const juce::ValueTree& notification)
{
    {
        const juce::ScopedLock sl (lock);
        // Compares tree identity, not contents, and just against what is still queued: A, A, B
        // gives A, B, but A is accepted again once the queue has been taken.
        pendingNotifications.addIfNotAlreadyThere (notification);
    }

    triggerAsyncUpdate();
}

void GlobalNotifications::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // The listener also hears of children added deeper in the tree; only direct children of the
    // list are notifications.
    if (parent == notifications)
        addNotification (child);
}

void GlobalNotifications::handleAsyncUpdate()
{
    juce::Array<juce::ValueTree> batch;

    {
        const juce::ScopedLock sl (lock);
        // Taking the whole queue by swap keeps the lock short: other threads can go on adding
        // while the window is built.
        batch.swapWith (pendingNotifications);
    }

    // Possible when an earlier update has already taken an item whose own trigger came just after;
    // without this test an empty window would appear.
    if (batch.isEmpty())
        return;

    if (display == nullptr)
        display = std::make_unique<NotificationDisplay> (*this);

    // Last first, so that a batch reads newest first, as the stored list does.
    for (int i = batch.size(); --i >= 0;)
        display->addNotification (batch.getReference (i));
}

void GlobalNotifications::displayHasHidden()
{
    display = nullptr;
}

//==============================================================================
GlobalNotifications::NotificationDisplay::NotificationDisplay (GlobalNotifications& o)
    : owner (o), animator (juce::Desktop::getInstance().getAnimator())
{
    auto& graphics = PredefinedGraphics::getInstance();
    showButton = std::make_unique<StandardButton> (TRANS ("Show Notifications"), StandardButton::plainButton, juce::String());
    closeButton = std::make_unique<StandardButton> (TRANS ("Close"), new juce::Path (graphics.crossShape),
                                                    StandardButton::plainButton, juce::String(), 0.6f);

    for (auto* button : { showButton.get(), closeButton.get() })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    NotificationsTree::setUpTreeView (treeView);
    treeView.setRootItem (&root);
    addAndMakeVisible (treeView);

    // The shadow needs a see-through window. It starts at zero alpha and is faded in by the first
    // addNotification.
    setOpaque (false);
    setAlwaysOnTop (true);
    addToDesktop (juce::ComponentPeer::windowIsTemporary);
    setVisible (true);
    toFront (false);
    setAlpha (0.0f);
}

GlobalNotifications::NotificationDisplay::~NotificationDisplay()
{
    stopTimer();
    animator.cancelAnimation (this, false);
    // The root item is declared after the tree view and so destroyed before it; the view must let
    // go of it first.
    treeView.setRootItem (nullptr);

    for (auto* button : { showButton.get(), closeButton.get() })
        button->removeListener (this);
}

juce::Button& GlobalNotifications::NotificationDisplay::getShowButton() noexcept   { return *showButton; }
juce::Button& GlobalNotifications::NotificationDisplay::getCloseButton() noexcept  { return *closeButton; }

void GlobalNotifications::NotificationDisplay::addNotification (const juce::ValueTree& notification)
{
    const auto wasEmpty = notificationList.isEmpty();
    // Calls off a deletion that was waiting for a drag to end.
    deleter = nullptr;
    ++hideCount;   // a slide away still running no longer ends in a deletion

    notificationList.add (notification);
    // The new item must be in the tree before getBounds is asked below, as the window's height is
    // summed from the tree's items.
    root.refresh();
    setVisible (true);

    if (wasEmpty)
    {
        // Just the first notification places the window above the work area and sets the start
        // time; for later ones the animation below starts from the present place.
        setBounds (getBounds (0));
        shownTime = juce::Time::getCurrentTime();
        startTimer (500);
    }

    animator.animateComponent (this, getBounds (1), 1.0f, slideMs, false, 0.5, 0.5);
}

int GlobalNotifications::NotificationDisplay::getListHeight() const
{
    int height = 0;

    for (int i = 0; i < root.getNumSubItems(); ++i)
        height += root.getSubItem (i)->getItemHeight();

    return height;
}

juce::Rectangle<int> GlobalNotifications::NotificationDisplay::getBounds (int mode) const
{
    return getBoundsIn (getWorkArea(), getListHeight(), mode);
}

juce::Rectangle<int> GlobalNotifications::NotificationDisplay::getBoundsIn (juce::Rectangle<int> workArea, int listHeight, int mode)
{
    // For a work area of 1920 by 1040 at the origin and a list height of 60, the height is 24 + 60
    // + 8 = 92 and the shown place (1665, 5, 250, 92). Mode 0 moves it to y -92, its bottom on the
    // area's top edge; mode 2 to x 1920, just past the right edge. Lists taller than 218 reach the
    // 250 limit.
    const auto height = juce::jmin (24 + listHeight + 8, maxHeight);
    const auto shown = workArea.withHeight (height).removeFromRight (width).translated (-5, 5);

    switch (mode)
    {
        case 0:     return shown.translated (0, -(height + 5));
        case 2:     return shown.translated (width + 5, 0);
        default:    return shown;
    }
}

juce::Rectangle<int> GlobalNotifications::NotificationDisplay::getWorkArea()
{
    auto& displays = juce::Desktop::getInstance().getDisplays();

    // The window's top-left corner decides the display when it spans two.
    if (auto* window = ActionContext::getMainWindow())
        if (auto* display = displays.getDisplayForPoint (window->getScreenPosition()))
            return display->userArea;

    if (auto* main = displays.getPrimaryDisplay())
        return main->userArea;

    return {};
}

void GlobalNotifications::NotificationDisplay::hide()
{
    stopTimer();
    const auto count = ++hideCount;
    animator.animateComponent (this, getBounds (2), 0.0f, slideMs, true, 0.5, 0.5);

    juce::Component::SafePointer<NotificationDisplay> safe (this);
    // The safe pointer covers a window already deleted, the count one that is wanted again: if
    // hide made it 2 and a notification 300 ms later makes it 3, this call finds 2 outdated and
    // does nothing.
    juce::Timer::callAfterDelay (slideMs, [safe, count]
    {
        if (safe != nullptr && safe->hideCount == count)
            safe->attemptToDelete();
    });
}

void GlobalNotifications::NotificationDisplay::attemptToDelete()
{
    if (! isDragAndDropActive())
    {
        owner.displayHasHidden();   // deletes this
        return;
    }

    // Made once and then kept, so an attempt that comes from the Deleter's own callback does not
    // replace the timer that is running.
    if (deleter == nullptr)
        deleter = std::make_unique<Deleter> (*this);
}

void GlobalNotifications::NotificationDisplay::checkWhetherToHide (juce::Point<int> mousePosition, juce::Time now)
{
    // A pointer over the window only postpones hiding: if it leaves after the 10 seconds are up,
    // the next check hides the window.
    if (getScreenBounds().contains (mousePosition))
        return;

    if (now - shownTime >= juce::RelativeTime::milliseconds (hideDelayMs))
        hide();
}

void GlobalNotifications::NotificationDisplay::timerCallback()
{
    checkWhetherToHide (juce::Desktop::getMousePosition(), juce::Time::getCurrentTime());
}

void GlobalNotifications::NotificationDisplay::buttonClicked (juce::Button* button)
{
    if (button == showButton.get())
    {
        if (auto* window = ActionContext::getActiveEditWindow())
            window->showNotificationPanel();
    }
    else if (button == closeButton.get())
    {
        hide();
    }
}

void GlobalNotifications::NotificationDisplay::paint (juce::Graphics& g)
{
    // The blurred shadow is costly to draw, so it is kept until resized discards it.
    if (shadowImage.isNull() && getWidth() > 0 && getHeight() > 0)
    {
        shadowImage = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::Graphics sg (shadowImage);
        juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 8, { 0, 2 }).drawForPath (sg, outline);
    }

    // Applies to the shadow alone; full opacity is restored before the panel is drawn.
    g.setOpacity (dark.getFloatAlpha());
    g.drawImageAt (shadowImage, 0, 0);
    g.setOpacity (1.0f);

    drawPanelBackground (g, getLocalBounds().toFloat(), containerBackground);
}

void GlobalNotifications::NotificationDisplay::resized()
{
    repaint();
    shadowImage = {};
    outline.clear();
    outline.setUsingNonZeroWinding (true);
    outline.addRoundedRectangle (getLocalBounds().reduced (2).toFloat(), 2.0f);

    auto r = getLocalBounds().reduced (2);
    auto top = r.removeFromTop (24).withTrimmedTop (4).withTrimmedLeft (4).withTrimmedRight (4);
    closeButton->setBounds (top.removeFromRight (top.getHeight()));
    showButton->setBounds (top.removeFromLeft (120));
    // The negative trim widens the tree: in a window 250 wide it runs from x 6 to 256, and the
    // last 6 pixels are clipped by the window's edge.
    treeView.setBounds (r.reduced (4).withTrimmedRight (-12));
}
