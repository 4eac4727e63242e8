/*
 * Turns plug-in picture files into small images off the message thread and shows them. A
 * component's updateThumb asks the cache for a thumb keyed by id and area. A miss queues a new
 * one, which run renders, marks ready and announces through thumbnailReady, and an asynchronous
 * update then swaps the spinner for the picture. The cache keeps weak pointers plus a queue of
 * strong ones, so a thumb lives as long as a component, the queue or the current batch holds it.
 * Releasing the last holder starts a timer that later drops the dead entries.
 */
#include "PluginThumbClasses.h"
#include "BuiltInPluginTypes.h"

#include "misc/SpinningWaitComponent.h"
#include "ui/ColourVariables.h"
#include "ui/PredefinedGraphics.h"
#include "ui/SafeImageDecoding.h"
#include "ui/plugins/PluginLibrary.h"

namespace PluginThumbClasses
{

namespace
{
    // Guards the pointer below, and is static because thumbs and components may outlive the cache
    // and still need to ask whether it exists.
    juce::CriticalSection instanceLock;
    PluginThumbCache* instance = nullptr;

    constexpr juce::int64 maxSourceBytes = 64 * 1024 * 1024;

    /** The PNG file's picture, or a null image for a file that is missing, too big, claims more
        than maxSide pixels a side, or does not decode (SafeImageDecoding). */
    juce::Image decodePngSafely (const juce::File& file, int maxSide)
    {
        // The size is checked before loading, so an oversized file is not read into memory. A file
        // of exactly maxSourceBytes still passes.
        if (! file.existsAsFile() || file.getSize() <= 0 || file.getSize() > maxSourceBytes)
            return {};

        juce::MemoryBlock data;

        if (! file.loadFileAsData (data))
            return {};

        return SafeImageDecoding::decodePng (data.getData(), data.getSize(), maxSide);
    }

    /** The toolkit's shut-down deletes its singletons newest first, this cache among them. What
        the worker's rendering would otherwise make lazily (the image cache, the timer thread its
        timer starts, the typeface cache a Graphics asks for) is made here, before the cache, so
        that it goes only after the cache has stopped its worker. */
    void makeWhatTheWorkerUses()
    {
        juce::Image pixel (juce::Image::ARGB, 1, 1, true), target (juce::Image::ARGB, 1, 1, true);
        juce::ImageCache::addImageToCache (pixel, juce::String ("PluginThumbCache warm-up").hashCode64());
        juce::Graphics g (target);
        g.drawImageAt (pixel, 0, 0);
    }
}

//==============================================================================
PluginThumb::PluginThumb (const juce::String& id, juce::Rectangle<int> a, const juce::File& f)
    : pluginId (id), area (a), source (f)
{
}

bool PluginThumb::hasKey (const juce::String& id, juce::Rectangle<int> a) const
{
    return pluginId == id && area == a;
}

bool isPluginThumbnailKeyDifferent (const PluginThumb& thumb, const juce::String& id, juce::Rectangle<int> area)
{
    return ! thumb.hasKey (id, area);
}

//==============================================================================
PluginThumbCache& PluginThumbCache::getInstance()
{
    const juce::ScopedLock sl (instanceLock);

    if (instance == nullptr)
    {
        makeWhatTheWorkerUses();
        instance = new PluginThumbCache();
    }

    return *instance;
}

PluginThumbCache::PluginThumbCache()  : juce::Thread ("Plugin Thumb Cache")
{
}

// The order matters: clear the pointer, stop the timer, then stop the worker, and only then empty
// the queue.
PluginThumbCache::~PluginThumbCache()
{
    {
        const juce::ScopedLock sl (instanceLock);
        // From here on, thumbs released by the worker or by pending.clear() find no instance and
        // leave the timer alone. A release that got the lock earlier may have started it, which is
        // why stopTimer comes after this block.
        instance = nullptr;
    }

    stopTimer();
    signalThreadShouldExit();
    // The worker may be asleep in work.wait (-1), which does not watch the exit flag, so it has to
    // be woken through this event.
    work.signal();
    stopThread (5000);

    const juce::ScopedLock sl (queueLock);
    pending.clear();
}

PluginThumbPtr PluginThumbCache::getThumb (const juce::String& id, int x, int y, int width, int height)
{
    const juce::Rectangle<int> area (x, y, width, height);

    {
        const juce::ScopedLock sl (cacheLock);

        // Linear search; an expired entry locks to null and is passed over until the purge removes
        // it.
        for (auto& weak : known)
            if (auto thumb = weak.lock(); thumb != nullptr && thumb->hasKey (id, area))
                return thumb;
    }

    // The library is read here, on the message thread, so that the worker never touches it.
    auto thumb = makeThumb (id, area);

    {
        // Both lists are filled under both locks, cache lock first.
        const juce::ScopedLock sl (cacheLock);
        const juce::ScopedLock ql (queueLock);
        known.push_back (thumb);
        pending.push_back (thumb);
    }

    if (! isThreadRunning())
        startThread (juce::Thread::Priority::low);

    // Signalled after the push: a worker woken earlier could find the queue empty and go back to
    // sleep with this thumb still waiting.
    work.signal();
    return thumb;
}

PluginThumbPtr PluginThumbCache::makeThumb (const juce::String& id, juce::Rectangle<int> area)
{
    // The custom deleter runs on whichever thread drops the last reference, so thumbReleased must
    // work from the worker as well as the message thread.
    return PluginThumbPtr (new PluginThumb (id, area, PluginLibrary::getThumbnail (id)),
                           [] (PluginThumb* t) { thumbReleased (t); });
}

// Leaves the expired entry in the list for the timer to remove. getThumb's search can itself drop
// the last reference while iterating over that list, so erasing here would invalidate its loop.
void PluginThumbCache::thumbReleased (PluginThumb* thumb)
{
    delete thumb;

    const juce::ScopedLock sl (instanceLock);

    if (instance != nullptr)
        instance->startPurgeTimer();
}

void PluginThumbCache::addListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (l);
}

void PluginThumbCache::removeListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeFirstMatchingValue (l);
}

// The instance lock is held for the whole call. The destructor takes the same lock first, so the
// cache cannot go away between the null check and the removal.
void PluginThumbCache::removeListenerIfAlive (Listener* l)
{
    const juce::ScopedLock sl (instanceLock);

    if (instance != nullptr)
        instance->removeListener (l);
}

void PluginThumbCache::startPurgeTimer()
{
    // A running timer is not restarted, so a burst of releases leads to one purge, 3000 ms after
    // the first of them.
    if (! isTimerRunning())
        startTimer (purgeDelayMs);
}

void PluginThumbCache::timerCallback()
{
    stopTimer();
    purgeForgottenThumbs();
}

void PluginThumbCache::purgeForgottenThumbs()
{
    const juce::ScopedLock sl (cacheLock);
    known.erase (std::remove_if (known.begin(), known.end(), [] (auto& w) { return w.expired(); }), known.end());
}

int PluginThumbCache::getNumLiveThumbs() const
{
    const juce::ScopedLock sl (cacheLock);
    return (int) std::count_if (known.begin(), known.end(), [] (auto& w) { return ! w.expired(); });
}

bool PluginThumbCache::isBusy() const
{
    const juce::ScopedLock sl (queueLock);
    return ! pending.empty() || rendering.load() > 0;
}

void PluginThumbCache::run()
{
    while (! threadShouldExit())
    {
        std::vector<PluginThumbPtr> batch;

        {
            const juce::ScopedLock sl (queueLock);
            batch.swap (pending);
            // Set under the same lock as the swap, so isBusy cannot see an empty queue and a zero
            // count while a batch is in hand. With three thumbs taken it stays 3 until the whole
            // batch is done.
            rendering = (int) batch.size();
        }

        if (batch.empty())
        {
            // The event stays set from a request made since the swap, so none is missed.
            work.wait (-1);
            continue;
        }

        for (auto& thumb : batch)
        {
            // Thumbs left in the batch at exit stay not ready.
            if (threadShouldExit())
                break;

            renderThumb (*thumb);

            // Taken anew for each thumb, so a component can add or remove itself between two
            // pictures instead of waiting for the whole batch.
            const juce::ScopedLock sl (listenerLock);

            for (int i = listeners.size(); --i >= 0;)
                listeners.getUnchecked (i)->thumbnailReady (thumb.get());
        }

        batch.clear();   // may release the last holder: the purge timer starts
        rendering = 0;
    }
}

void PluginThumbCache::renderThumb (PluginThumb& thumb)
{
    // Decoded once per file while anything holds the picture, through the toolkit's cache.
    const auto hash = thumb.source.hashCode64();
    // The key is a hash of the file's path, not its contents, so a file replaced in place keeps
    // its old picture while the cached one lives.
    auto picture = juce::ImageCache::getFromHashCode (hash);

    if (! picture.isValid())
    {
        picture = decodePngSafely (thumb.source, maxSourceSide);

        if (picture.isValid())
            juce::ImageCache::addImageToCache (picture, hash);
    }

    const auto w = thumb.area.getWidth(), h = thumb.area.getHeight();

    if (picture.isValid() && w > 0 && h > 0)
    {
        auto drawAt = [&picture] (int width, int height)
        {
            juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
            juce::Graphics g (image);
            g.drawImageWithin (picture, 0, 0, image.getWidth(), image.getHeight(), juce::RectanglePlacement::centred);
            return image;
        };

        // Both sizes are drawn from the source picture, so the small one is not a rescaled copy.
        // An area of 200 x 150 gives images of 200 x 150 and 180 x 135.
        auto image = drawAt (w, h);
        thumb.smallImage = drawAt (juce::roundToInt ((float) w * PluginThumb::smallScale),
                                   juce::roundToInt ((float) h * PluginThumb::smallScale));
        thumb.image = image;
        // Example: a 400 x 200 picture in a 200 x 150 image is scaled by 0.5 and moved down by 25.
        thumb.transform = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                              .getTransformToFit (picture.getBounds().toFloat(), image.getBounds().toFloat());
    }
    else
    {
        // A failed decode also ends as ready, with null images, so the component stops its spinner
        // and shows no picture.
        thumb.image = {};
        thumb.smallImage = {};
        thumb.transform = {};
    }

    // Must stay last: the release store pairs with the acquire in isReady and publishes the images
    // and transform written above.
    thumb.ready.store (true, std::memory_order_release);
}

//==============================================================================
PluginThumbComponent::PluginThumbComponent()
{
    imageComponent.setImagePlacement (juce::RectanglePlacement::centred);
    imageComponent.setInterceptsMouseClicks (false, false);
    addChildComponent (imageComponent);
}

PluginThumbComponent::~PluginThumbComponent()
{
    // Unregister first: a callback arriving after the cancel could trigger another update on a
    // dying component.
    stopListening();
    cancelPendingUpdate();
}

void PluginThumbComponent::updateThumb()
{
    const auto bounds = getLocalBounds();

    if (pluginId.isEmpty())
    {
        stopListening();
        thumb = nullptr;
        return;
    }

    // Without a size the held thumb is kept, and the next resized asks again.
    if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0)
        return;

    if (thumb != nullptr && ! isPluginThumbnailKeyDifferent (*thumb, pluginId, bounds))
        return;

    // thumbnailReady reads the thumb pointer on the worker, so it is replaced only while this
    // component is unregistered.
    stopListening();
    thumb = PluginThumbCache::getInstance().getThumb (pluginId, bounds.getX(), bounds.getY(),
                                                      bounds.getWidth(), bounds.getHeight());
    // Registered before updateImage checks readiness: a thumb finished before this line is seen by
    // that check, and one finished later is announced.
    PluginThumbCache::getInstance().addListener (this);
    listening = true;
    updateImage();
}

void PluginThumbComponent::stopListening()
{
    if (listening)
    {
        PluginThumbCache::removeListenerIfAlive (this);
        listening = false;
    }
}

void PluginThumbComponent::updateImage()
{
    if (thumb != nullptr && thumb->isReady())
    {
        stopListening();
        spinner = nullptr;
        imageComponent.setVisible (true);
    }
    else
    {
        imageComponent.setVisible (false);

        if (spinner == nullptr)
            spinner = std::make_unique<SpinningWaitComponent>();

        addAndMakeVisible (*spinner);
    }

    // Calls back into updateThumb, which returns early because the thumb now matches the id and
    // size.
    resized();
    repaint();
}

void PluginThumbComponent::thumbnailReady (PluginThumb* t)
{
    // Worker thread: the thumb held is only compared, never read.
    if (t == thumb.get())
        triggerAsyncUpdate();
}

void PluginThumbComponent::handleAsyncUpdate()
{
    updateImage();
}

void PluginThumbComponent::resized()
{
    // Comes first so that placeImage works with the thumb for the new size.
    updateThumb();

    const auto bounds = getLocalBounds();
    placeImage();

    if (spinner != nullptr)
    {
        const int side = juce::jmin (bounds.getWidth(), bounds.getHeight(), 30);
        spinner->setBounds (bounds.withSizeKeepingCentre (side, side));
    }
}

void PluginThumbComponent::placeImage()
{
    if (thumb == nullptr || ! thumb->isReady() || ! thumb->getImage().isValid())
    {
        imageComponent.setImage ({});
        return;
    }

    const auto bounds = getLocalBounds();

    if (highlighted)
    {
        imageComponent.setBounds (bounds);
        imageComponent.setImage (thumb->getImage());
        return;
    }

    const auto& small = thumb->getSmallImage();
    // Example: in a 200 x 150 component the 180 x 135 image lies at (10, 7).
    imageComponent.setBounds (bounds.withSizeKeepingCentre (small.getWidth(), small.getHeight()));
    imageComponent.setImage (small);
}

const juce::Drawable* PluginThumbComponent::getPluginFormatDrawable (const juce::String& id)
{
    auto& graphics = PredefinedGraphics::getInstance();

    if (id.startsWith ("AudioUnit"))    return graphics.audioUnitIcon.get();
    // Tested before "VST", which is also a prefix of every "VST3" id.
    if (id.startsWith ("VST3"))         return graphics.vst3Icon.get();
    if (id.startsWith ("VST"))          return graphics.vstIcon.get();

    if (id == BuiltInPluginTypes::internalFormatName)
        return graphics.pluginFormatIcon.get();

    return nullptr;
}

void PluginThumbComponent::paintOverChildren (juce::Graphics& g)
{
    if (! highlighted || thumb == nullptr)
        return;

    auto* badge = getPluginFormatDrawable (pluginId);

    if (badge == nullptr)
        return;

    auto topLeft = juce::Point<int>();

    if (thumb->isReady() && ! thumb->getTransform().isIdentity())
        topLeft = getLocalBounds().toFloat().transformedBy (thumb->getTransform()).getTopLeft().roundToInt();

    const juce::Rectangle<int> box (topLeft.x, topLeft.y, badgeSize, badgeSize);

    g.setColour (dark.withAlpha (0.7f));
    g.fillRect (box);
    badge->drawWithin (g, box.reduced (2).toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

} // namespace PluginThumbClasses
