#pragma once

#include "../propertypanels/PropertyComp.h"

namespace fervaline_engine { class AudioClipBase; }

class WarpTimeComponent;

//==============================================================================
/**
    The wave-clip panel's row that edits the clip's warp markers: a WarpTimeComponent with the
    clip's context, filling the row. Message thread only.
*/
class WarpTimePreviewComponent  : public PropertyComp
{
public:
    WarpTimePreviewComponent (fervaline_engine::AudioClipBase&, const fervaline_engine::SelectableList&);
    ~WarpTimePreviewComponent() override;

    /** Null when the clip has no warp time manager. */
    WarpTimeComponent* getWarpTimeComponent() const noexcept     { return component.get(); }

    void resized() override;

private:
    std::unique_ptr<WarpTimeComponent> component;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WarpTimePreviewComponent)
};
