#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** The node types and properties of the stored notifications. */
namespace NotificationIDs
{
    inline const juce::Identifier notifications { "NOTIFICATIONS" }, notification { "NOTIFICATION" },
                                  name { "name" }, time { "time" }, description { "description" },
                                  type { "type" }, image { "image" }, file { "file" };
}

/** A new notification node: its name, the current time and the description, then the type when
    it is not empty and the picture, 128 pixels wide as base-64 PNG, when it has an area. It is
    added nowhere. Any thread. */
juce::ValueTree createNotification (const juce::String& name, const juce::String& description,
                                    const juce::String& type, const juce::Image& picture);

//==============================================================================
/**
    The list of notifications the program keeps across runs (newest first), in the
    "Notifications.fvlnntfcs" file of the application data folder.

    Producers on any thread hand notifications in with addNotification; they are put into the
    tree, and the file written once per batch, on the message thread. The file is written after
    the producers' lock is let go, so that a producer never waits for the disk.

    One per process (getInstance), deleted at shut-down after the windows.
*/
class NotificationCentre  : private juce::AsyncUpdater
{
public:
    /** A centre of its own over that file (the process's one is getInstance's). */
    explicit NotificationCentre (const juce::File& notificationsFile);
    ~NotificationCentre() override;

    /** The process's centre, made on the first call; null while it is being made and after
        deleteInstance, since it is made only once. */
    static NotificationCentre* getInstance();
    static void deleteInstance();

    /** The application data folder's "Notifications.fvlnntfcs". */
    static juce::File getNotificationsFile();

    /** The root, whose children are the notifications, newest first. Message thread. */
    juce::ValueTree& getNotifications() noexcept            { return notifications; }

    /** Queues a NOTIFICATION node (other trees are ignored) to go first in the list. Any thread. */
    void addNotification (const juce::ValueTree&);

    /** Puts the queued notifications into the list now (as the message loop would). */
    void applyPendingNotifications()                        { handleUpdateNowIfNeeded(); }

    /** Takes the notification out of the list and writes the file. Message thread. */
    void removeNotification (const juce::ValueTree&);

    /** Asks "Remove all notifications?"; on OK empties the list and writes the file. */
    void clearAllNotifications (juce::Component* caller);

    /** The file's tree: invalid when it is missing, not XML or holds another root (logged). */
    juce::ValueTree loadNotifications() const;

    /** Writes the list to the file in one step; a failure is logged and leaves the old file. */
    bool saveNotificationsFile();

    /** How many times the file was written, for checking that a batch writes it once. */
    int getNumFileWrites() const noexcept                   { return numFileWrites; }

protected:
    /** Takes the queue in one step and inserts it; the file is written under the queue's lock
        when saveUnderLock (how a slower design did it; the bench compares the two). */
    void insertPendingNotifications (bool saveUnderLock);

private:
    const juce::File file;
    juce::ValueTree notifications;
    juce::Array<juce::ValueTree> pendingNotifications;
    juce::CriticalSection lock;
    int numFileWrites = 0;

    juce::Array<juce::ValueTree> takePendingNotifications();
    void insertAndSave (const juce::Array<juce::ValueTree>& batch);
    void handleAsyncUpdate() override                       { insertPendingNotifications (false); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationCentre)
};
