#pragma once

#include "trackitems/TransparentToMouseInTrackItemComp.h"
#include "EmptyShapeButton.h"

#include <fervaline_engine/audio_files/fervaline_SmartThumbnail.h>
#include <fervaline_engine/model/clips/fervaline_ClipEffects.h>

namespace fervaline_engine { class AudioClipBase; class EditViewState; class SelectionManager; }

class HoverWatcher;

//==============================================================================
/**
    One row of the clip-effects editor: the waveform of its effect's rendered output (the previous
    render's waveform stays until the new one has data), the effect's number and kind while the
    mouse is over it, and a column of four buttons beside it in the edit window (add an effect
    after this one, move it, remove it, show its properties).

    Made by createClipEffectEditor; owned by the ClipEffectsEditor. Message thread only.
*/
class ClipEffectEditor  : public juce::Component,
                          public TransparentToMouseInTrackItemComp
{
public:
    explicit ClipEffectEditor (fervaline_engine::ClipEffect&);
    ~ClipEffectEditor() override;

    fervaline_engine::ClipEffect& getEffect() const noexcept     { return effect; }

    virtual bool shouldDrawThumbnail()                          { return true; }

    /** Stores a new range of source time shown across the width, then lays out and repaints. */
    virtual void setSourceTimeRange (juce::Range<double>);

    /** Called after updateThumbnail replaced the thumbnail. */
    virtual void thumbnailChanged()                             {}

    /** Follows the effect's rendered file: a new file gets a new thumbnail. */
    void updateThumbnail();

    /** Shows the button column while the mouse is over the row or the column, else drops it. */
    void updateEditorButtons();

    /** The same for a given component under the mouse (null: none). */
    void updateEditorButtonsFor (juce::Component* underMouse);

    juce::Range<double> getSourceRange() const noexcept         { return sourceRange; }
    double getSecondsPerPixel() const noexcept                  { return secondsPerPixel; }
    fervaline_engine::SmartThumbnail* getThumbnail() const noexcept         { return thumbnail.get(); }
    fervaline_engine::SmartThumbnail* getPreviousThumbnail() const noexcept { return previousThumbnail.get(); }

    /** True when the row shows "(File missing)": no file to show, or its file has gone from the
        disk (with no earlier render to show instead) and no render of the chain is on its way. */
    bool isShowingFileMissing() const;

    /** "2. Volume", with ": " and the plug-in's name for a plug-in effect. */
    juce::String getLabelText() const;

    /** Where the name label is drawn (its text in labelFont). */
    juce::Rectangle<int> getLabelBounds() const;

    //==============================================================================
    /** The menus of the buttons, and what their answers do to the chain (with undo). */
    juce::PopupMenu createMoveMenu() const;
    void applyAddResult (int result);
    void applyMoveResult (int result);
    void applyRemoveResult (int result);

    void showAddMenu();
    void showMoveMenu();
    void removeEffect();

    /** Selects the effect in the nearest selection manager, for its property panel. */
    void showProperties();

    static constexpr int moveBeforeBase = 9999, moveAfterBase = 19999;

    //==============================================================================
    class EditorButtons;
    EditorButtons* getEditorButtons() const noexcept            { return buttons.get(); }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void moved() override;

protected:
    fervaline_engine::ClipEffect& effect;
    fervaline_engine::AudioClipBase& clip;
    juce::ValueTree state;
    juce::Range<double> sourceRange;
    double secondsPerPixel = 1.0;

private:
    //==============================================================================
    /** Holds back the chain's re-render while a mouse button is down in the row. */
    class MouseDownWatcher  : public juce::MouseListener
    {
    public:
        explicit MouseDownWatcher (ClipEffectEditor& r)  : row (r) {}
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        bool isHolding() const noexcept     { return hold != nullptr; }

    private:
        ClipEffectEditor& row;
        std::unique_ptr<fervaline_engine::ClipEffects::RenderHold> hold;
    };

    std::unique_ptr<fervaline_engine::SmartThumbnail> thumbnail, previousThumbnail;
    juce::Font labelFont { 13.0f, juce::Font::plain };
    std::unique_ptr<MouseDownWatcher> mouseDownWatcher;
    std::unique_ptr<HoverWatcher> hoverWatcher;
    std::unique_ptr<EditorButtons> buttons;
    bool mouseIsOver = false;

    /** The menu answer runs from the message loop; the row may be gone by then. */
    void showMenuLater (juce::PopupMenu, std::function<void (ClipEffectEditor&, int)>);
    void releasePreviousThumbnail();

    JUCE_DECLARE_WEAK_REFERENCEABLE (ClipEffectEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClipEffectEditor)
};

//==============================================================================
/** The button column of a row: add, move, remove and (for effects with settings) properties,
    stacked as squares. A child of the edit window, not of the row. */
class ClipEffectEditor::EditorButtons  : public juce::Component,
                                         public TransparentToMouseInTrackItemComp,
                                         private juce::Button::Listener
{
public:
    explicit EditorButtons (ClipEffectEditor&);
    ~EditorButtons() override;

    class EditorButton  : public EmptyShapeButton
    {
    public:
        EditorButton (const juce::String& name, const juce::Path&);
        void paintButton (juce::Graphics&, bool over, bool down) override;
    };

    enum Index { add = 0, move, remove, properties };
    EditorButton& getButton (Index i) const     { return *buttonList[(int) i]; }

    void resized() override;
    void lookAndFeelChanged() override;

    static constexpr int width = 20, height = 80;

private:
    ClipEffectEditor& row;
    juce::OwnedArray<EditorButton> buttonList;

    void buttonClicked (juce::Button*) override;

    JUCE_DECLARE_NON_COPYABLE (EditorButtons)
};

//==============================================================================
/** The row for the effect's kind (none for kind none); the curve kinds (volume, pitch shift,
    plug-in) get the view state and the selection manager. Kinds without settings of their own
    on the clip (normalise, mono, reverse, phase invert) get the plain row. */
std::unique_ptr<ClipEffectEditor> createClipEffectEditor (fervaline_engine::EditViewState&,
                                                          fervaline_engine::SelectionManager&,
                                                          fervaline_engine::ClipEffect&);
