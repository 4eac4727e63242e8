#pragma once

#include "PropertyComp.h"

#include <fervaline_engine/plugins/fervaline_PluginWindowState.h>

//==============================================================================
/**
    An invisible row that keeps a plug-in's window open while the panel holding it is on screen:
    each time it comes on screen it adds one show request to the window state, each time it
    leaves (or dies on screen) it takes one back, and the state's timer opens or closes the
    window. So a panel shown and hidden any number of times leaves the count where it found it.
    A panel's section hidden or its window closed hides the row without telling it, so it also
    watches its parents.

    Message thread.
*/
class PluginWindowShower  : public PropertyComp
{
public:
    explicit PluginWindowShower (fervaline_engine::PluginWindowState&);
    ~PluginWindowShower() override;

    /** @internal */
    void visibilityChanged() override;
    /** @internal */
    void parentHierarchyChanged() override;

private:
    struct ParentWatcher;

    juce::WeakReference<fervaline_engine::PluginWindowState> windowState;
    bool countedAsShowing = false;
    std::unique_ptr<ParentWatcher> parentWatcher;

    void followShowing();
    void countShowing (bool showing);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindowShower)
};
