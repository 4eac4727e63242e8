#pragma once

#include "Panel.h"
#include "NotificationsTree.h"
#include "misc/TreeViewWhichIgnoresFileDrag.h"

class NotificationCentre;
class StandardButton;

//==============================================================================
/**
    The side panels' "Notifications" page: the stored notifications, newest first, each with a
    delete button, and "Clear All". It follows the centre's list.

    Owned by its side-panel slot. Message thread only.
*/
class NotificationPanel  : public Panel,
                           private juce::Button::Listener,
                           private juce::ValueTree::Listener,
                           private juce::AsyncUpdater
{
public:
    /** Over the process's centre, or another (a page over none lists nothing). */
    explicit NotificationPanel (NotificationCentre* = nullptr);
    ~NotificationPanel() override;

    static constexpr const char* pageName = "Notifications";

    /** The list as shown since the last refresh. */
    const juce::Array<juce::ValueTree>& getNotificationList() const noexcept    { return notificationList; }
    juce::TreeView& getTreeView() noexcept                  { return treeView; }
    juce::Button& getClearAllButton() noexcept;

    /** Shows the centre's list again now (as its change would, soon). */
    void refresh();

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void lookAndFeelChanged() override;

private:
    NotificationCentre* const centre;
    juce::ValueTree notifications;
    juce::Array<juce::ValueTree> notificationList;
    TreeViewWhichIgnoresFileDrag treeView;
    std::unique_ptr<NotificationsTree> root;
    std::unique_ptr<StandardButton> clearAllButton;

    void buttonClicked (juce::Button*) override;
    void handleAsyncUpdate() override                       { refresh(); }

    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override                  { triggerAsyncUpdate(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override           { triggerAsyncUpdate(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override                   { triggerAsyncUpdate(); }
    void valueTreeRedirected (juce::ValueTree&) override                                    { triggerAsyncUpdate(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationPanel)
};
