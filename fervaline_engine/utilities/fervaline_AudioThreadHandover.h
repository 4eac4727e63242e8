#pragma once

#include <atomic>
#include <memory>
#include <vector>

namespace fervaline_engine
{

//==============================================================================
/**
    An object that the message thread builds and the audio thread takes over at the start of
    its next block, so that neither the building (which allocates) nor the freeing happens on
    the audio thread, and neither side waits.

    The message thread owns every object: the one the audio thread plays with, and the one
    offered to it. An offer that was taken retires the object before it, which the message
    thread frees at a later offer once the audio thread has said it finished the swap (so an old
    object may linger until then); an offer that was not taken yet is simply replaced. set() and
    clear() are for when the audio thread is known not to run (initialisation under the
    processing lock, destruction).

    Message thread: set, offer, clear, getNewest. Audio thread: take, get.
*/
template <typename Object>
class AudioThreadHandover
{
public:
    AudioThreadHandover() = default;
    ~AudioThreadHandover()                  { clear(); }

    /** Installs the object at once, dropping everything else. */
    void set (std::unique_ptr<Object> newObject)
    {
        clear();
        live = std::move (newObject);
        audioObject = live.get();
        swapped.store (audioObject);
    }

    /** Hands the object over to the audio thread's next take(). */
    void offer (std::unique_ptr<Object> newObject)
    {
        if (pending.exchange (newObject.get()) == nullptr && waiting != nullptr)
        {
            // The previous offer was taken: the one before it retires, but the audio thread may
            // still be reading it while it swaps.
            retired.push_back (std::move (live));
            live = std::move (waiting);
        }

        waiting = std::move (newObject);

        // Once the audio thread has finished swapping to the live object (or past it), nothing
        // older is in use.
        const auto* done = swapped.load (std::memory_order_acquire);

        if (done == live.get() || done == waiting.get())
            retired.clear();
    }

    /** Frees every object. */
    void clear()
    {
        pending.store (nullptr);
        swapped.store (nullptr);
        audioObject = nullptr;
        waiting.reset();
        live.reset();
        retired.clear();
    }

    /** The latest object given: offered or in use (null when none). */
    Object* getNewest() const noexcept      { return waiting != nullptr ? waiting.get() : live.get(); }

    //==============================================================================
    /** At the start of a block: takes a waiting offer, calling onSwap (newObject, oldObject)
        first (the old one may be null), and returns the object to play with. Never allocates. */
    template <typename SwapFunction>
    Object* take (SwapFunction&& onSwap) noexcept
    {
        if (auto* offered = pending.exchange (nullptr))
        {
            onSwap (*offered, audioObject);
            audioObject = offered;
            swapped.store (offered, std::memory_order_release);
        }

        return audioObject;
    }

    Object* take() noexcept                 { return take ([] (Object&, Object*) {}); }

    /** The object the audio thread plays with (after take). */
    Object* get() const noexcept            { return audioObject; }

private:
    std::unique_ptr<Object> live, waiting;      // message thread
    std::vector<std::unique_ptr<Object>> retired;
    std::atomic<Object*> pending { nullptr };   // written by both: the handover itself
    std::atomic<Object*> swapped { nullptr };   // written by the audio thread once a swap is done
    Object* audioObject = nullptr;              // audio thread (and set/clear)

    AudioThreadHandover (const AudioThreadHandover&) = delete;
    AudioThreadHandover& operator= (const AudioThreadHandover&) = delete;
};

} // namespace fervaline_engine
