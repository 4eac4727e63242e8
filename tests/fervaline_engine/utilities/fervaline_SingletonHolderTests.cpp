/*
 * Checks how getInstance(), getInstanceWithoutCreating() and deleteInstance() behave under the
 * policies createdOnce, recreatable and unchecked. Small structs declare a singleton each, and
 * their destructors call clearSingletonInstance() so that a deleted object is no longer handed
 * out. The instances last for the whole process, so the tests share them and tidy up by deleting
 * what they made.
 */
#include <fervaline_engine/utilities/fervaline_SingletonHolder.h>

#include <support/fervaline_TestSupport.h>

#include <atomic>
#include <thread>

using namespace fervaline_engine;

namespace
{

// Atomic because a holder that let two threads through would run the constructor in both at once,
// and the count has to show that reliably.
std::atomic<int> constructions { 0 };

//==============================================================================
/** Slow to build, so that racing callers overlap inside the constructor. */
struct SlowManager
{
    FERVALINE_DECLARE_SINGLETON (SlowManager, SingletonPolicy::createdOnce)
    SlowManager()   { ++constructions; juce::Thread::sleep (50); }
    ~SlowManager()  { clearSingletonInstance(); }
};

struct OnceOnlyManager
{
    FERVALINE_DECLARE_SINGLETON (OnceOnlyManager, SingletonPolicy::createdOnce)
    ~OnceOnlyManager()  { clearSingletonInstance(); }
};

struct RecreatableManager
{
    FERVALINE_DECLARE_SINGLETON (RecreatableManager, SingletonPolicy::recreatable)
    ~RecreatableManager()  { clearSingletonInstance(); }
};

/** Asks for itself while being built, as a constructor that reaches a helper might. */
struct SelfAskingManager
{
    FERVALINE_DECLARE_SINGLETON (SelfAskingManager, SingletonPolicy::recreatable)
    SelfAskingManager()   { seenDuringConstruction = getInstance(); }
    ~SelfAskingManager()  { clearSingletonInstance(); }

    // Starts as `this`, so the test's null can only come from the getInstance() call in the
    // constructor.
    SelfAskingManager* seenDuringConstruction = this;
};

/** A constructor that needs another manager: the locks are separate, so this works. */
struct DependentManager
{
    FERVALINE_DECLARE_SINGLETON (DependentManager, SingletonPolicy::recreatable)
    DependentManager()   { other = RecreatableManager::getInstance(); }
    ~DependentManager()  { clearSingletonInstance(); }

    RecreatableManager* other = nullptr;
};

struct UncheckedManager
{
    FERVALINE_DECLARE_SINGLETON (UncheckedManager, SingletonPolicy::unchecked)
    ~UncheckedManager()  { clearSingletonInstance(); }
};

//==============================================================================
TEST (SingletonHolder, RacingThreadsGetOneInstance)
{
    constexpr int numThreads = 8;
    // Holds the early threads in a spin until the last one exists, so that they reach
    // getInstance() close together.
    std::atomic<bool> go { false };
    SlowManager* seen[numThreads] = {};
    std::vector<std::thread> threads;

    for (int i = 0; i < numThreads; ++i)
        threads.emplace_back ([&, i] { while (! go) {} seen[i] = SlowManager::getInstance(); });

    go = true;

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (constructions.load(), 1);
    // Without this, eight null results would match each other and pass the loop below.
    ASSERT_NE (seen[0], nullptr);

    for (auto* s : seen)
        EXPECT_EQ (s, seen[0]);

    SlowManager::deleteInstance();
}

// No other test here uses OnceOnlyManager, because after this deletion getInstance() gives null
// for the rest of the process.
TEST (SingletonHolder, OnceOnlyManagerIsGoneForGoodAfterDeletion)
{
    auto* first = OnceOnlyManager::getInstance();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (OnceOnlyManager::getInstance(), first);

    delete first;   // as the shut-down does; the destructor forgets the pointer
    EXPECT_EQ (OnceOnlyManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (OnceOnlyManager::getInstance(), nullptr);
    // Asked twice to show that the first refusal does not reset the holder and let a later call
    // create.
    EXPECT_EQ (OnceOnlyManager::getInstance(), nullptr);
}

TEST (SingletonHolder, RecreatableManagerComesBackAfterDeletion)
{
    auto* first = RecreatableManager::getInstance();
    ASSERT_NE (first, nullptr);

    RecreatableManager::deleteInstance();
    EXPECT_EQ (RecreatableManager::getInstanceWithoutCreating(), nullptr);

    auto* second = RecreatableManager::getInstance();
    // Compared with null and not with `first`, since the allocator may put the new object at the
    // old address.
    EXPECT_NE (second, nullptr);
    RecreatableManager::deleteInstance();
    RecreatableManager::deleteInstance();   // nothing left: harmless
}

TEST (SingletonHolder, CallDuringConstructionGetsNull)
{
    auto* manager = SelfAskingManager::getInstance();
    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (manager->seenDuringConstruction, nullptr);
    EXPECT_EQ (SelfAskingManager::getInstance(), manager);
    SelfAskingManager::deleteInstance();
}

TEST (SingletonHolder, ConstructorMayCreateAnotherManager)
{
    auto* manager = DependentManager::getInstance();
    ASSERT_NE (manager, nullptr);
    EXPECT_NE (manager->other, nullptr);
    // The manager made inside the constructor must be the shared one, not a private extra.
    EXPECT_EQ (manager->other, RecreatableManager::getInstance());
    // The destructor of DependentManager leaves `other` alone, so each manager needs its own
    // deletion.
    DependentManager::deleteInstance();
    RecreatableManager::deleteInstance();
}

TEST (SingletonHolder, UncheckedManagerIsRemadeWhenMissing)
{
    auto* first = UncheckedManager::getInstance();
    ASSERT_NE (first, nullptr);
    UncheckedManager::deleteInstance();
    EXPECT_NE (UncheckedManager::getInstance(), nullptr);
    UncheckedManager::deleteInstance();
}

} // namespace
