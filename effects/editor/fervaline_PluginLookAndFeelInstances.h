#pragma once

#include "fervaline_PluginIconSet.h"

namespace fervaline
{

class PluginLookAndFeel;

//==============================================================================
/**
    The process-wide holder of the suite's look: one dark and one light look-and-feel and the
    pictures they share. Made under a lock by the first getInstance, deleted at shut-down (its
    destructor clears the published pointer). The look-and-feels themselves are message thread
    only.
*/
class PluginLookAndFeelInstances  : private juce::DeletedAtShutdown
{
public:
    /** The holder, made on the first call; null to a call from inside its own construction. */
    static PluginLookAndFeelInstances* getInstance();

    /** The holder, or null before the first getInstance and after shut-down. */
    static PluginLookAndFeelInstances* getInstanceWithoutCreating() noexcept;

    ~PluginLookAndFeelInstances() override;

    /** The dark look-and-feel when useDark is true, else the light one. */
    PluginLookAndFeel& getLookAndFeel (bool useDark) const;

    const PluginIconSet& getIconSet() const noexcept    { return *iconSet; }

private:
    PluginLookAndFeelInstances();

    std::unique_ptr<PluginLookAndFeel> dark, light;
    std::unique_ptr<PluginIconSet> iconSet;

    static std::atomic<PluginLookAndFeelInstances*> instance;
    static juce::CriticalSection creationLock;
    static bool underConstruction;  // guarded by creationLock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginLookAndFeelInstances)
};

} // namespace fervaline
