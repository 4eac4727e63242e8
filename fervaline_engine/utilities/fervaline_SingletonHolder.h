#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace fervaline_engine
{

//==============================================================================
/** How a process-wide manager behaves once its instance has been deleted. */
enum class SingletonPolicy
{
    /** A later getInstance() makes a fresh instance; a call from inside the constructor gets null. */
    recreatable,

    /** Made at most once per process: after deletion getInstance() returns null for good. */
    createdOnce,

    /** No re-entrancy or once-only checks: the instance is simply made under the lock when missing. */
    unchecked
};

//==============================================================================
/**
    Holds the one instance of a process-wide manager and creates it on first use.

    The fast path reads the pointer without the lock (acquire); creation is serialised by this
    holder's own lock, so two threads racing to create the manager get the same object, and one
    manager's constructor may create another one (each class has its own lock). A call that comes
    back in while the constructor runs gets null instead of recursing.

    Any thread. Declare one per class with FERVALINE_DECLARE_SINGLETON; the class's destructor
    calls clearSingletonInstance() so that the pointer never dangles.
*/
template <typename Type, SingletonPolicy policy>
class SingletonHolder
{
public:
    SingletonHolder() = default;

    /** The instance, created when needed; null while it is being constructed, and null after
        deletion for a class that is created only once. */
    Type* get()
    {
        if (auto* existing = instance.load (std::memory_order_acquire))
            return existing;

        const juce::ScopedLock sl (lock);

        if (auto* existing = instance.load (std::memory_order_acquire))
            return existing;

        if constexpr (policy != SingletonPolicy::unchecked)
        {
            if (beingCreated)
                return nullptr;
        }

        if constexpr (policy == SingletonPolicy::createdOnce)
        {
            if (createdOnce)
                return nullptr;

            createdOnce = true;
        }

        beingCreated = true;
        auto* newInstance = new Type();
        beingCreated = false;

        instance.store (newInstance, std::memory_order_release);
        return newInstance;
    }

    /** The instance if it exists; never creates one. */
    Type* getWithoutCreating() const noexcept       { return instance.load (std::memory_order_acquire); }

    /** Deletes the instance, if any, under the creation lock. */
    void deleteInstance()
    {
        const juce::ScopedLock sl (lock);

        if (auto* old = instance.load (std::memory_order_acquire))
        {
            // The destructor clears the pointer itself; clearing it first also covers a class
            // whose destructor forgot to.
            instance.store (nullptr, std::memory_order_release);
            delete old;
        }
    }

    /** Deletes the instance and forgets that one was ever made, as in a new process. Only for
        tests that need a fresh manager of a class that is created only once. */
    void resetForTests()
    {
        deleteInstance();

        const juce::ScopedLock sl (lock);
        createdOnce = false;
    }

    /** Called by the instance's destructor: forgets the pointer if it is this object. */
    void clear (Type* dying) noexcept
    {
        instance.compare_exchange_strong (dying, nullptr, std::memory_order_acq_rel);
    }

private:
    //==============================================================================
    std::atomic<Type*> instance { nullptr };    // set under the lock by the creating thread, cleared by the instance's destructor
    juce::CriticalSection lock;
    bool beingCreated = false;
    bool createdOnce = false;

    JUCE_DECLARE_NON_COPYABLE (SingletonHolder)
};

} // namespace fervaline_engine

//==============================================================================
/**
    Declares the accessors of a process-wide manager inside its class:

    @code
    class RenderManager  : public juce::DeletedAtShutdown
    {
    public:
        FERVALINE_DECLARE_SINGLETON (RenderManager, fervaline_engine::SingletonPolicy::recreatable)
        ~RenderManager() override   { clearSingletonInstance(); }
        ...
    };
    @endcode

    It gives getInstance(), getInstanceWithoutCreating(), deleteInstance() and, for tests only,
    resetForTests() (deletes the instance and lets it be made again); the destructor must
    call clearSingletonInstance(). The class needs a default constructor that the holder can reach
    (private constructors are fine, the holder is a friend).
*/
#define FERVALINE_DECLARE_SINGLETON(ClassName, policy) \
    static inline ::fervaline_engine::SingletonHolder<ClassName, policy> singletonHolder; \
    friend class ::fervaline_engine::SingletonHolder<ClassName, policy>; \
    \
    /** The process-wide instance, created on first use (may be null, see SingletonHolder::get). */ \
    static ClassName* getInstance()                     { return singletonHolder.get(); } \
    static ClassName* getInstanceWithoutCreating()      { return singletonHolder.getWithoutCreating(); } \
    static void deleteInstance()                        { singletonHolder.deleteInstance(); } \
    static void resetForTests()                         { singletonHolder.resetForTests(); } \
    void clearSingletonInstance() noexcept              { singletonHolder.clear (this); }
