#pragma once

#include "AutomationButtonBase.h"
#include "CurveClipEffectEditor.h"

#include <fervaline_engine/plugins/fervaline_FilterUnloadInhibitor.h>

namespace fervaline_engine { class FilterEffect; }

//==============================================================================
/**
    The row of a plug-in effect: the automation curve of one of the plug-in's parameters (the
    effect's "currentCurve"), chosen from the "A" button's menu. While the row lives it holds the
    plug-in loaded, so that its parameters and curves stay live. A plug-in that could not be
    made gives no button and an empty curve. Message thread only.
*/
class FilterEditor  : public CurveClipEffectEditor
{
public:
    FilterEditor (fervaline_engine::EditViewState&, fervaline_engine::SelectionManager&, fervaline_engine::FilterEffect&);
    ~FilterEditor() override;

    class CurveEditor  : public AutomationCurveEditor
    {
    public:
        CurveEditor (FilterEditor&, fervaline_engine::EditViewState&, fervaline_engine::SelectionManager&);
        fervaline_engine::AutomatableParameter* getParameterToShow() override;

    private:
        FilterEditor& row;
    };

    /** The "A" button: not draggable, a click shows the parameter menu. */
    class ParameterButton  : public AutomationButtonBase
    {
    public:
        ParameterButton()  : AutomationButtonBase (nullptr, false, "A", 2.0f) {}
        void setParameter (fervaline_engine::AutomatableParameter&) override {}
    };

    /** The "A" button, or null when the effect has no plug-in with parameters. */
    ParameterButton* getAutomationButton() const noexcept          { return automationButton.get(); }

    /** One item per parameter (id index + 1), by the last part of its name; "currentCurve" ticked. */
    juce::PopupMenu createParameterMenu() const;

    /** Shows the parameter chosen (a result of that menu; 0 does nothing). */
    void applyParameterMenuResult (int result);

    void resized() override;

private:
    fervaline_engine::FilterEffect& filterEffect;
    std::unique_ptr<fervaline_engine::FilterUnloadInhibitor::HoldGuard> pluginHold;
    std::unique_ptr<ParameterButton> automationButton;

    void showParameterMenu();

    JUCE_DECLARE_WEAK_REFERENCEABLE (FilterEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterEditor)
};
