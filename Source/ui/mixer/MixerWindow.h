#pragma once

#include "MixerComponent.h"

#include <functional>

//==============================================================================
/**
    The floating window that shows an Edit's mixer view, opened from the Edit menu's Tracks
    menu. Its close button asks its owner (onCloseRequest) to close it.

    Owned by the Edit tab of its Edit, which deletes it before the Edit goes. Message thread
    only.
*/
class MixerWindow  : public juce::DocumentWindow
{
public:
    MixerWindow (fervaline_engine::Edit&, fervaline_engine::TransportControl&, fervaline_engine::SelectionManager&);
    ~MixerWindow() override;

    MixerComponent& getMixer() const noexcept           { return *mixer; }

    /** Called by the close button. */
    std::function<void()> onCloseRequest;

    static constexpr int defaultWidth = 800, defaultHeight = 420;

    //==============================================================================
    /** @internal */
    void closeButtonPressed() override;

private:
    MixerComponent* mixer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerWindow)
};
