#pragma once

#include "AutomationButton.h"
#include "AutomationTrackButton.h"
#include "RemoveAutomationTrackButton.h"

#include <fervaline_engine/model/automation/fervaline_AutomatableEditElement.h>
#include <fervaline_engine/model/automation/fervaline_AutomatableParameter.h>
#include <fervaline_engine/utilities/fervaline_CurveEditor.h>
#include <fervaline_engine/utilities/fervaline_ValueTreeAllEventListener.h>

//==============================================================================
/**
    The curve editor over the lane of an audio, folder or automation track: it shows and edits
    the automation curve of the track's current automation parameter, and follows that parameter
    when it changes (updateFromModel). Without a parameter it paints nothing and lets every click
    through. The editor manages the undo of its drags itself.

    Subclasses (the clip-effect editors) change only which parameter is shown.

    Made by the lane of its track. Message thread only.
*/
class AutomationCurveEditor  : public fervaline_engine::CurveEditor,
                               public fervaline_engine::ValueTreeAllEventListener,
                               public fervaline_engine::AutomatableParameter::Listener
{
public:
    AutomationCurveEditor (fervaline_engine::EditViewState&, fervaline_engine::Track*, fervaline_engine::SelectionManager&);
    ~AutomationCurveEditor() override;

    /** The corner buttons; null without a track ("-" only on automation tracks). */
    AutomationButton* getAutomationButton() const noexcept                  { return automationButton.get(); }
    AutomationTrackButton* getAutomationTrackButton() const noexcept        { return automationTrackButton.get(); }
    RemoveAutomationTrackButton* getRemoveButton() const noexcept           { return removeButton.get(); }

    /** The parameter shown, or null. */
    fervaline_engine::AutomatableParameter* getParameter() const noexcept   { return parameter.get(); }

    /** "Sine" .. "8 Steps Down", translated: the names of an LFO's waves 0 to 8. */
    static juce::StringArray getLFOShapeNames();

    /** The scheme's green, darkened on light containers: the colour of automated parameters. */
    static juce::Colour getAutomationColour();

    //==============================================================================
    // The automation menu of the "A" button and the automation track's panel: which parameter a
    // track's lane shows. Parameter items carry their index in the Edit's list + 1.
    enum AutomationMenuID
    {
        hideCurvesID = 1000000,
        selectOwnerID = 1000001,
        dragHintID = 1879048191
    };

    /** The menu for a track; ownerTrack is the track whose parameters are offered first (for an
        automation track, the track it belongs to), null for none. */
    static juce::PopupMenu createAutomationMenu (fervaline_engine::Track&, fervaline_engine::SelectionManager*,
                                                 fervaline_engine::Track* ownerTrack, bool showDragHint);

    /** Carries out a result of that menu; ids it does not know (0, the hint, past the list) do nothing. */
    static void applyAutomationMenuResult (fervaline_engine::Track&, fervaline_engine::SelectionManager*, int result);

    /** Shows the menu modally and carries out the choice. */
    static void showAutomationMenu (fervaline_engine::Track&, fervaline_engine::SelectionManager*,
                                    fervaline_engine::Track* ownerTrack, bool showDragHint);

    /** Adds an element's parameter tree: groups become sub-menus, parameters of `all` items. */
    static void addParameterTreeToMenu (juce::PopupMenu&, const juce::Array<fervaline_engine::AutomatableParameter*>& all,
                                        int currentIndex,
                                        const fervaline_engine::AutomatableEditElement::AutomatableParameterTree::TreeNode&);

    //==============================================================================
    fervaline_engine::Track* getTrack() override            { return track; }
    float getValueAt (double time) override;
    double getPointTime (int index) override;
    float getPointValue (int index) override;
    float getPointCurve (int index) override;
    void removePoint (int index) override;
    int addPoint (double time, float value, float curve) override;
    int getNumPoints() override;
    CurvePoint getBezierPoint (int index) override;
    CurvePoint getBezierHandle (int index) override;
    int nextIndexAfter (double time) override;
    void getBezierEnds (int index, double& startTime, float& startValue, double& endTime, float& endValue) override;
    int movePoint (int index, double time, float value, bool removeInterveningPoints) override;
    void setValueWithoutPoints (float value) override;
    fervaline_engine::CurveEditorPoint* createPoint (int index) override;
    void setPointCurve (int index, float curve) override;
    juce::String getCurveName() override;
    int getLabelRightEdge() override;
    fervaline_engine::Selectable* getCurveSelectable() override;
    bool hasCurve() override                                { return parameter != nullptr; }
    void updateFromModel() override;
    juce::Colour getCurrentLineColour() override;
    juce::Colour getLineColour() override;
    juce::Colour getSelectedLineColour() override;
    juce::Colour getPointFillColour() override;
    juce::Colour getLabelBackgroundColour() override;
    juce::Colour getPointOutlineColour() override;
    void showBubbleForPointUnderMouse() override;
    void hideBubble() override;

    /** The parameter to show: the track's current automation parameter (null without a track). */
    virtual fervaline_engine::AutomatableParameter* getParameterToShow();

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    bool hitTest (int x, int y) override;
    juce::String getTooltip() override;

    void valueTreeChanged() override                        { repaint(); }
    void curveHasChanged() override                         { repaint(); }

private:
    //==============================================================================
    fervaline_engine::Track* track;
    std::unique_ptr<AutomationButton> automationButton;
    std::unique_ptr<AutomationTrackButton> automationTrackButton;
    std::unique_ptr<RemoveAutomationTrackButton> removeButton;
    fervaline_engine::AutomatableParameter::Ptr parameter;
    juce::ValueTree curveState;

    bool hasParameter() const;
    fervaline_engine::AutomationCurve* getCurve() const;
    void stopFollowingParameter();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationCurveEditor)
};
