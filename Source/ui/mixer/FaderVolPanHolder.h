#pragma once

#include "FaderVolPanComp.h"

#include <fervaline_engine/model/tracks/fervaline_AudioTrack.h>
#include <fervaline_engine/selection/fervaline_SelectableListener.h>

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The place of a mixer strip's volume-and-pan control: it follows the track's volume-and-pan
    plug-in (the first of its chain) and shows a FaderVolPanComp on it, or an empty inset box
    while the track has none.

    Owned by its FaderComponent, whose counted reference keeps the track alive. Message thread
    only.
*/
class FaderVolPanHolder  : public juce::Component,
                           private fervaline_engine::SelectableListener
{
public:
    explicit FaderVolPanHolder (fervaline_engine::Track&);
    ~FaderVolPanHolder() override;

    /** Looks for the track's volume-and-pan plug-in again; a new one gets a new control. */
    void update();

    FaderVolPanComp* getControl() const noexcept        { return control.get(); }

    //==============================================================================
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;

private:
    fervaline_engine::Track& track;
    juce::WeakReference<fervaline_engine::Selectable> filter;
    std::unique_ptr<FaderVolPanComp> control;

    void stopWatching();
    void selectableObjectChanged (fervaline_engine::Selectable*) override;
    void selectableObjectAboutToBeDeleted (fervaline_engine::Selectable*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaderVolPanHolder)
};
