#pragma once

#include "AutomationCurveEditor.h"
#include "ClipEffectEditor.h"

//==============================================================================
/**
    The base of the rows that edit an automation curve of their effect (volume, pitch shift,
    plug-in): the curve editor lies over the whole row and shows the row's source time.

    The subclass makes the curve editor (a subclass of AutomationCurveEditor that picks the
    parameter) and hands it over with setCurveEditor. Message thread only.
*/
class CurveClipEffectEditor  : public ClipEffectEditor
{
public:
    explicit CurveClipEffectEditor (fervaline_engine::ClipEffect&);
    ~CurveClipEffectEditor() override;

    /** Null until the subclass has made it. */
    AutomationCurveEditor* getCurveEditor() const noexcept     { return curveEditor.get(); }

    void setSourceTimeRange (juce::Range<double>) override;
    void resized() override;

protected:
    /** Takes the editor, makes it a visible child and lets it find its parameter. */
    void setCurveEditor (std::unique_ptr<AutomationCurveEditor>);

private:
    std::unique_ptr<AutomationCurveEditor> curveEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveClipEffectEditor)
};
