/*
 * Lists a notification centre's entries in a tree and lets the user clear them. Changes in the
 * centre's ValueTree trigger an async update, which joins several changes into one refresh() and
 * runs it after the click that caused them has returned. refresh() refills the array first, then
 * has the root item rebuild its entries.
 */
#include "NotificationPanel.h"
#include "../../ColourVariables.h"
#include "../../StandardButton.h"
#include "projects/NotificationCentre.h"

NotificationPanel::NotificationPanel (NotificationCentre* centreToShow)
    : Panel (pageName),
      centre (centreToShow != nullptr ? centreToShow : NotificationCentre::getInstance())
{
    if (centre != nullptr)
    {
        notifications = centre->getNotifications();
        // Listeners belong to this ValueTree object, not to the data it shares, so the tree is
        // kept as a member.
        notifications.addListener (this);
    }

    NotificationsTree::setUpTreeView (treeView);
    addAndMakeVisible (treeView);

    clearAllButton = std::make_unique<StandardButton> (TRANS ("Clear All"), 3, juce::String());
    clearAllButton->addListener (this);
    addAndMakeVisible (*clearAllButton);

    refresh();
}

NotificationPanel::~NotificationPanel()
{
    notifications.removeListener (this);
    clearAllButton->removeListener (this);
    // root is declared after treeView and so is destroyed first; the view has to let go of it
    // before that.
    treeView.setRootItem (nullptr);
}

juce::Button& NotificationPanel::getClearAllButton() noexcept
{
    return *clearAllButton;
}

void NotificationPanel::refresh()
{
    // A queued refresh would only repeat this one.
    cancelPendingUpdate();
    notificationList.clearQuick();

    for (const auto& child : notifications)
        notificationList.add (child);

    if (root == nullptr)
    {
        root = std::make_unique<NotificationsTree> (notificationList, centre);
        treeView.setRootItem (root.get());
    }

    root->refresh();
    repaint();
}

void NotificationPanel::paint (juce::Graphics& g)
{
    if (! notificationList.isEmpty())
        return;

    g.setColour (textColour);
    g.setFont (15.0f);
    g.drawText (TRANS ("No Notifications"), treeView.getBounds(), juce::Justification::centred, false);
}

void NotificationPanel::resized()
{
    auto r = getLocalBounds().reduced (6);
    clearAllButton->setBounds (r.removeFromBottom (20));
    // The trim of -2 widens the tree: at width 200 it ends at x 196, the button at 194.
    treeView.setBounds (r.withTrimmedBottom (4).withTrimmedRight (-2));
}

void NotificationPanel::lookAndFeelChanged()
{
    // The entries draw the scheme's colours into their thumbnails when they are made.
    if (root != nullptr)
        root->refresh();
}

void NotificationPanel::buttonClicked (juce::Button* button)
{
    if (button == clearAllButton.get() && centre != nullptr)
        centre->clearAllNotifications (this);
}
