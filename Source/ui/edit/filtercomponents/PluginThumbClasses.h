#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

class SpinningWaitComponent;

namespace PluginThumbClasses
{

//==============================================================================
/**
    One plug-in picture rendered to the size a component shows it at. Made by the cache,
    shared by every component of that size showing that plug-in; the cache only remembers it.

    The picture file is chosen on the message thread when the thumb is asked for; the worker
    fills image and transform and then sets ready, so a thread that sees isReady() may read them.
*/
class PluginThumb
{
public:
    PluginThumb (const juce::String& pluginId, juce::Rectangle<int> area, const juce::File& source);

    const juce::String pluginId;
    const juce::Rectangle<int> area;
    const juce::File source;

    bool isReady() const noexcept                           { return ready.load (std::memory_order_acquire); }

    /** Null when the plug-in has no readable picture. Read only once isReady(). */
    const juce::Image& getImage() const noexcept            { return image; }

    /** The same picture made at 0.9 of the area, as an unhighlighted tile shows it: drawn
        unscaled, since a list of tiles repaints often. Null when image is. */
    const juce::Image& getSmallImage() const noexcept       { return smallImage; }

    static constexpr float smallScale = 0.9f;

    /** Where the source picture lies in the image; identity without a picture. */
    const juce::AffineTransform& getTransform() const noexcept  { return transform; }

    /** Same plug-in id (case-sensitive) and same area. */
    bool hasKey (const juce::String& id, juce::Rectangle<int> area) const;

private:
    friend class PluginThumbCache;

    juce::Image image, smallImage;
    juce::AffineTransform transform;
    std::atomic<bool> ready { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginThumb)
};

using PluginThumbPtr = std::shared_ptr<PluginThumb>;

/** True when the thumb's id or area differs from these. */
bool isPluginThumbnailKeyDifferent (const PluginThumb&, const juce::String& id, juce::Rectangle<int> area);

//==============================================================================
/**
    The process's thumbnail renderer: hands out one thumb per (plug-in id, area) while anything
    holds it, and renders new ones on its worker thread "Plugin Thumb Cache" (below normal
    priority), which decodes each file once through the toolkit's image cache.

    Locks: the cache lock (the remembered thumbs) is taken before the queue lock (the thumbs
    waiting); neither is held while a picture is decoded, so getThumb never waits for a pass. The
    worker stays alive and sleeps on an event between requests, so a request made as a pass ends
    is rendered by the next one. Listeners hear thumbnailReady on the worker thread, under the
    listener lock, which removal takes too: a listener that has removed itself is never called.

    getInstance: created on first use, deleted at shut-down. getThumb: message thread (it reads
    the plug-in library to find the file); the rest any thread.
*/
class PluginThumbCache  : private juce::Thread,
                          private juce::Timer,
                          public juce::DeletedAtShutdown
{
public:
    static PluginThumbCache& getInstance();

    /** The thumb of the plug-in at that size, new and waiting when no live one matches. */
    PluginThumbPtr getThumb (const juce::String& pluginId, int x, int y, int width, int height);

    //==============================================================================
    struct Listener
    {
        virtual ~Listener() = default;

        /** Worker thread: only trigger an asynchronous update from here. */
        virtual void thumbnailReady (PluginThumb*) = 0;
    };

    void addListener (Listener*);
    void removeListener (Listener*);

    /** removeListener on the cache when it still exists (a component may outlive it). */
    static void removeListenerIfAlive (Listener*);

    //==============================================================================
    /** Starts the 3 s purge of forgotten thumbs unless it runs already. */
    void startPurgeTimer();

    /** The remembered thumbs that are still alive (for tests and benches). */
    int getNumLiveThumbs() const;

    /** True while thumbs wait or are being rendered. */
    bool isBusy() const;

    /** Pictures claiming more pixels on a side than this are not decoded. */
    static constexpr int maxSourceSide = 8192;

    static constexpr int purgeDelayMs = 3000;

    /** The picture of a thumb, as the worker makes it: the PNG decoded (by libpng's own reader),
        drawn centred into the area's size. Any thread. */
    static void renderThumb (PluginThumb&);

private:
    PluginThumbCache();
    ~PluginThumbCache() override;

    juce::CriticalSection cacheLock, queueLock, listenerLock;
    std::vector<std::weak_ptr<PluginThumb>> known;   // under cacheLock
    std::vector<PluginThumbPtr> pending;              // under queueLock
    juce::Array<Listener*> listeners;                 // under listenerLock
    juce::WaitableEvent work;
    std::atomic<int> rendering { 0 };

    void run() override;
    void timerCallback() override;
    void purgeForgottenThumbs();
    PluginThumbPtr makeThumb (const juce::String& id, juce::Rectangle<int> area);

    static void thumbReleased (PluginThumb*);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginThumbCache)
};

//==============================================================================
/**
    Shows one plug-in's thumbnail at the component's size: a spinner until the cache has rendered
    it, then the picture centred, drawn at 0.9 of the size (full size while highlighted), and
    while highlighted a 24 x 24 format badge at the picture's top-left corner.

    The owner sets pluginId and highlighted and calls updateThumb; with an empty id it shows and
    asks for nothing. Message thread only.
*/
class PluginThumbComponent  : public juce::Component,
                              private PluginThumbCache::Listener,
                              private juce::AsyncUpdater
{
public:
    PluginThumbComponent();
    ~PluginThumbComponent() override;

    juce::String pluginId;
    bool highlighted = false;

    /** Asks for the thumb of the id at the current size when that differs from the one held. */
    void updateThumb();

    const PluginThumb* getThumb() const noexcept            { return thumb.get(); }
    bool isWaiting() const noexcept                         { return spinner != nullptr; }

    /** The format badge of a plug-in id: AudioUnit, VST3, VST by prefix (in that order), the
        built-in one for the internal format's name, else none. */
    static const juce::Drawable* getPluginFormatDrawable (const juce::String& pluginId);

    static constexpr int badgeSize = 24;
    static constexpr float unhighlightedScale = PluginThumb::smallScale;

    //==============================================================================
    void resized() override;
    void paintOverChildren (juce::Graphics&) override;

private:
    PluginThumbPtr thumb;
    juce::ImageComponent imageComponent;
    std::unique_ptr<SpinningWaitComponent> spinner;
    bool listening = false;

    void updateImage();
    void placeImage();
    void stopListening();
    void thumbnailReady (PluginThumb*) override;
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginThumbComponent)
};

} // namespace PluginThumbClasses
