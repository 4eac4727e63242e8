#pragma once

#include "NotificationsTree.h"
#include "misc/TreeViewWhichIgnoresFileDrag.h"

class StandardButton;

//==============================================================================
/**
    Pops up each notification that reaches the stored list, and transient ones handed to it
    directly, in a small window at the top right of the screen that slides away by itself.

    One per process (getInstance), deleted at shut-down. addNotification works from any thread;
    the rest runs on the message thread.
*/
class GlobalNotifications  : private juce::DeletedAtShutdown,
                             private juce::ValueTree::Listener,
                             private juce::AsyncUpdater
{
public:
    /** The process's pop-ups, made on the first call over the notification centre's list. */
    static GlobalNotifications* getInstance();

    /** Shows the notification (stored or not); one tree queued twice shows once. Any thread. */
    void addNotification (const juce::ValueTree&);

    /** Hands the queued notifications to the window now (as the message loop would). */
    void showPendingNotifications()                         { handleUpdateNowIfNeeded(); }

    class NotificationDisplay;

    /** The window shown now, or null. */
    NotificationDisplay* getDisplay() const noexcept        { return display.get(); }

    //==============================================================================
    /** The pop-up window: the new notifications without delete buttons, "Show Notifications"
        and "Close". */
    class NotificationDisplay  : public juce::Component,
                                 public juce::DragAndDropContainer,
                                 private juce::Timer,
                                 private juce::Button::Listener
    {
    public:
        static constexpr int width = 250, maxHeight = 250, hideDelayMs = 10000, slideMs = 750;

        explicit NotificationDisplay (GlobalNotifications& owner);
        ~NotificationDisplay() override;

        /** Lists the notification: a first one slides the window in, more make it taller. */
        void addNotification (const juce::ValueTree&);

        using juce::Component::getBounds;

        /** Where the window is: 0 hidden above the work area, 1 shown, 2 hidden to its right. */
        juce::Rectangle<int> getBounds (int mode) const;

        /** getBounds for a given work area and list height. */
        static juce::Rectangle<int> getBoundsIn (juce::Rectangle<int> workArea, int listHeight, int mode);

        /** The user area of the display under the active main window (the main display's without one). */
        static juce::Rectangle<int> getWorkArea();

        /** Slides the window away, then deletes it (after any drag from it has ended). */
        void hide();

        /** Deletes the window through its owner unless a drag from it is still going on, in
            which case it tries again every 200 ms. */
        void attemptToDelete();

        bool isWaitingToDelete() const noexcept             { return deleter != nullptr; }
        const juce::Array<juce::ValueTree>& getNotificationList() const noexcept   { return notificationList; }
        juce::TreeView& getTreeView() noexcept              { return treeView; }
        juce::Button& getShowButton() noexcept;
        juce::Button& getCloseButton() noexcept;

        /** The 500 ms check: hides once the pointer is away and the time is up. */
        void checkWhetherToHide (juce::Point<int> mousePosition, juce::Time now);

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        class Deleter;

        GlobalNotifications& owner;
        juce::ComponentAnimator& animator;
        juce::Array<juce::ValueTree> notificationList;
        TreeViewWhichIgnoresFileDrag treeView;
        NotificationsTree root { notificationList, nullptr };
        std::unique_ptr<Deleter> deleter;
        juce::Time shownTime;
        juce::Path outline;
        juce::Image shadowImage;
        std::unique_ptr<StandardButton> showButton, closeButton;
        int hideCount = 0;

        int getListHeight() const;
        void timerCallback() override;
        void buttonClicked (juce::Button*) override;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationDisplay)
    };

private:
    GlobalNotifications();
    ~GlobalNotifications() override;

    juce::ValueTree notifications;
    juce::Array<juce::ValueTree> pendingNotifications;
    juce::CriticalSection lock;
    std::unique_ptr<NotificationDisplay> display;

    void displayHasHidden();
    void handleAsyncUpdate() override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalNotifications)
};
