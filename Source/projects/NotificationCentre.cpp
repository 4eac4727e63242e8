/*
 * Keeps a list of notifications as a tree and writes it to a file after changes. addNotification
 * only queues a node under the lock and triggers the async update; the message thread then takes
 * the whole queue, inserts it and saves once. Removing and clearing work on the tree directly and
 * save straight away. The process-wide centre has a lock of its own, separate from the one for the
 * queue.
 */
#include "NotificationCentre.h"

#include <fervaline_engine/model/edit/fervaline_EditFileWriter.h>
#include <fervaline_engine/utilities/fervaline_ErrorLog.h>
#include <fervaline_engine/utilities/fervaline_GlobalFunctions.h>
#include <fervaline_engine/utilities/fervaline_OutsideXml.h>

#include <cmath>

namespace
{
    constexpr int storedPictureWidth = 128;

    // The picture must have a width and a height of at least 1, which createNotification checks,
    // because both are used in divisions. The proportions are kept: 640 by 480 gives 128 / 1.333 =
    // 96 rows.
    juce::String encodePicture (const juce::Image& picture)
    {
        // Half-way heights go to the even neighbour (the default rounding mode).
        const auto height = (int) std::nearbyint (storedPictureWidth / ((double) picture.getWidth() / (double) picture.getHeight()));
        // A very flat picture can round to no rows at all: 256 by 1 gives 0.5, which becomes 0 and
        // is raised to 1 here.
        const auto scaled = picture.rescaled (storedPictureWidth, juce::jmax (1, height), juce::Graphics::highResamplingQuality);

        juce::MemoryOutputStream png;

        // The empty text makes createNotification leave the image property out, so the
        // notification survives without its picture.
        if (! juce::PNGImageFormat().writeImageToStream (scaled, png))
            return {};

        return png.getMemoryBlock().toBase64Encoding();
    }

    // Made on first use, which C++ guarantees to happen once even with several threads, so it
    // doesn't depend on the order in which globals are set up.
    juce::CriticalSection& singletonLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    NotificationCentre* processCentre = nullptr;
    // Guarded by singletonLock like the pointer. The pointer alone can't tell "not made yet" from
    // "already deleted", and only the first may lead to a new centre.
    bool processCentreMade = false;
}

juce::ValueTree createNotification (const juce::String& name, const juce::String& description,
                                    const juce::String& type, const juce::Image& picture)
{
    juce::ValueTree notification (NotificationIDs::notification);
    notification.setProperty (NotificationIDs::name, name, nullptr);
    notification.setProperty (NotificationIDs::time, juce::Time::currentTimeMillis(), nullptr);
    notification.setProperty (NotificationIDs::description, description, nullptr);

    if (type.isNotEmpty())
        notification.setProperty (NotificationIDs::type, type, nullptr);

    if (picture.isValid() && picture.getWidth() >= 1 && picture.getHeight() >= 1)
        if (auto text = encodePicture (picture); text.isNotEmpty())
            notification.setProperty (NotificationIDs::image, text, nullptr);

    return notification;
}

//==============================================================================
NotificationCentre::NotificationCentre (const juce::File& notificationsFile)
    : file (notificationsFile)
{
    notifications = loadNotifications();

    // Children can't be added to an invalid tree, so a failed load still needs a root.
    if (! notifications.isValid())
        notifications = juce::ValueTree (NotificationIDs::notifications);
}

NotificationCentre::~NotificationCentre()
{
    // An update still on its way would otherwise call handleAsyncUpdate on a destroyed object.
    cancelPendingUpdate();
    saveNotificationsFile();

    const juce::ScopedLock sl (singletonLock());

    // Matters when the process's centre is deleted directly; deleteInstance has already taken the
    // pointer out. A centre made over a file of its own leaves it alone.
    if (processCentre == this)
        processCentre = nullptr;
}

NotificationCentre* NotificationCentre::getInstance()
{
    const juce::ScopedLock sl (singletonLock());

    if (! processCentreMade)
    {
        // Set before the constructor runs: the lock can be taken again by the same thread, so a
        // nested getInstance call gets null instead of making a second centre.
        processCentreMade = true;
        processCentre = new NotificationCentre (getNotificationsFile());
    }

    return processCentre;
}

void NotificationCentre::deleteInstance()
{
    NotificationCentre* centre = nullptr;

    {
        const juce::ScopedLock sl (singletonLock());
        // Set even if no centre was ever made, so that a late getInstance call at shut-down
        // doesn't create one.
        processCentreMade = true;
        std::swap (centre, processCentre);
    }

    // Deleted after the lock is let go, because the destructor writes the file and other threads
    // calling getInstance would wait for the disk.
    delete centre;
}

juce::File NotificationCentre::getNotificationsFile()
{
    return fervaline_engine::GlobalFunctions::getAppDataFolder().getChildFile ("Notifications.fvlnntfcs");
}

//==============================================================================
void NotificationCentre::addNotification (const juce::ValueTree& notification)
{
    if (! notification.hasType (NotificationIDs::notification))
        return;

    {
        const juce::ScopedLock sl (lock);
        pendingNotifications.add (notification);
    }

    // Triggers that come before the callback has run are merged into one, which is how a burst of
    // notifications leads to a single write.
    triggerAsyncUpdate();
}

juce::Array<juce::ValueTree> NotificationCentre::takePendingNotifications()
{
    juce::Array<juce::ValueTree> batch;
    const juce::ScopedLock sl (lock);
    // Swapping empties the queue without copying nodes, so producers are held up only for a
    // moment.
    batch.swapWith (pendingNotifications);
    return batch;
}

void NotificationCentre::insertPendingNotifications (bool saveUnderLock)
{
    if (saveUnderLock)
    {
        // takePendingNotifications takes the same lock again, which works because
        // juce::CriticalSection is re-entrant.
        const juce::ScopedLock sl (lock);
        insertAndSave (takePendingNotifications());
    }
    else
    {
        insertAndSave (takePendingNotifications());
    }
}

void NotificationCentre::insertAndSave (const juce::Array<juce::ValueTree>& batch)
{
    if (batch.isEmpty())
        return;

    // Each goes first, so the last one added ends up at the top.
    for (auto& notification : batch)
        notifications.addChild (notification, 0, nullptr);

    saveNotificationsFile();
}

void NotificationCentre::removeNotification (const juce::ValueTree& notification)
{
    // A node that isn't in the list is ignored, though the file is still written.
    notifications.removeChild (notification, nullptr);
    saveNotificationsFile();
}

void NotificationCentre::clearAllNotifications (juce::Component* caller)
{
    juce::ignoreUnused (caller);

    if (! fervaline_engine::GlobalFunctions::showOkCancelBox (TRANS ("Remove all notifications?"),
                                                              TRANS ("Are you sure you want to clear the list of notifications?") + "\n"
                                                                + TRANS ("Downloaded files will still be available from the various libraries."),
                                                              TRANS ("OK"), TRANS ("Cancel")))
        return;

    notifications.removeAllChildren (nullptr);
    saveNotificationsFile();
}

//==============================================================================
juce::ValueTree NotificationCentre::loadNotifications() const
{
    juce::MemoryBlock bytes;

    if (! file.existsAsFile() || file.getSize() == 0 || ! file.loadFileAsData (bytes))
        return {};

    juce::String error;
    auto tree = fervaline_engine::OutsideXml::parseTree (bytes.getData(), bytes.getSize(), error);

    if (! tree.isValid())
    {
        fervaline_engine::logError ("The notifications in " + file.getFullPathName() + " could not be read: " + error);
        return {};
    }

    // Another program's XML under our name would be shown, and written back, as notifications.
    if (! tree.hasType (NotificationIDs::notifications))
    {
        fervaline_engine::logError ("The notifications file " + file.getFullPathName() + " holds <" + tree.getType().toString()
                                      + "> instead of a list of notifications: the list starts empty");
        return {};
    }

    return tree;
}

bool NotificationCentre::saveNotificationsFile()
{
    auto xml = notifications.createXml();

    if (xml == nullptr)
        return false;

    // Must outlive utf8, which points into this string's own memory.
    const auto text = xml->toString();
    auto utf8 = text.toUTF8();
    ++numFileWrites;

    // sizeInBytes counts the terminating zero, which doesn't belong in the file: "abc" has size 4
    // and 3 bytes are written.
    if (auto result = fervaline_engine::EditFileWriter::writeAtomically (file, utf8.getAddress(), utf8.sizeInBytes() - 1); result.failed())
    {
        fervaline_engine::logError ("The notifications could not be saved to " + file.getFullPathName() + ": " + result.getErrorMessage());
        return false;
    }

    return true;
}
