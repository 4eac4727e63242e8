#pragma once

#include "TagManager.h"
#include "TagSelectorButton.h"

namespace fervaline_engine { class TrackManager; }

//==============================================================================
/**
    What a tag cloud needs of its model, one specialisation per model: the vocabulary, the
    selection, the partial tags, and the select-only, toggle and remove-everywhere operations.
*/
template <typename ModelType>
struct TagModelTraits;

template <>
struct TagModelTraits<TagManager>
{
    static void update (TagManager& m)                                  { m.updateIfNeeded(); }
    static juce::StringArray getAllTags (TagManager& m)                 { return m.getAllTags(); }
    static juce::StringArray getSelectedTags (TagManager& m)            { return m.getSelectedTags(); }
    static juce::StringArray getPartialTags (TagManager& m)             { return m.getExtraTags(); }
    static void selectOnly (TagManager& m, const juce::String& tag)     { m.selectTag (tag, true); }
    static void toggle (TagManager& m, const juce::String& tag)         { m.toggleTag (tag); }
    static void removeEverywhere (TagManager& m, const juce::String& t) { m.removeTagEverywhere (t); }
    static juce::String getRemovalMessage()                             { return TagManager::getRemovalMessage(); }
};

template <>
struct TagModelTraits<fervaline_engine::TrackManager>
{
    static void update (fervaline_engine::TrackManager&);
    static juce::StringArray getAllTags (fervaline_engine::TrackManager&);
    static juce::StringArray getSelectedTags (fervaline_engine::TrackManager&);
    static juce::StringArray getPartialTags (fervaline_engine::TrackManager&)   { return {}; }
    static void selectOnly (fervaline_engine::TrackManager&, const juce::String& tag);
    static void toggle (fervaline_engine::TrackManager&, const juce::String& tag);
    static void removeEverywhere (fervaline_engine::TrackManager&, const juce::String& tag);
    static juce::String getRemovalMessage();
};

//==============================================================================
/**
    A scrollable cloud of tag buttons over a model's tags (a TagManager, or an Edit's track
    manager): a click toggles a tag, a Ctrl click selects only it, and a right click offers to
    remove it everywhere (when allowRemoval). Partial tags are drawn half-transparent. The
    buttons flow left to right in rows 18 pixels apart; an optional 12-pixel header folds the
    cloud away.

    The owner calls updateTags after changing the model from outside. Holds a reference to the
    model, which must outlive it. Message thread only.
*/
template <typename ModelType>
class TagComponent  : public juce::Component
{
public:
    explicit TagComponent (ModelType& model);
    ~TagComponent() override;

    //==============================================================================
    /** The inner component that holds the buttons and lays them out. */
    class TagContent  : public juce::Component,
                        private juce::Button::Listener
    {
    public:
        explicit TagContent (TagComponent& owner);
        ~TagContent() override;

        /** Makes one button per vocabulary tag, showing selection and partial state, and lays out. */
        void updateTags();

        /** Refreshes each button's toggle state and opacity from the model, without rebuilding. */
        void updateButtonStates();

        /** Rows of buttons for that width: the height they take (2 with no buttons). */
        int getHeightForWidth (int width) const;

        /** Where the flow layout puts buttons of these widths in a content of that width. */
        static juce::Array<juce::Rectangle<int>> layOut (const juce::Array<int>& buttonWidths, int width);

        int getNumButtons() const noexcept                      { return buttons.size(); }
        TagSelectorButton* getButton (int index) const          { return buttons[index]; }
        TagSelectorButton* findButton (const juce::String& tag) const;

        /** @internal */
        void resized() override;

    private:
        void buttonClicked (juce::Button*) override;
        void askToRemove (const juce::String& tag);
        juce::Array<int> getButtonWidths() const;

        TagComponent& owner;
        juce::OwnedArray<TagSelectorButton> buttons;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagContent)
    };

    //==============================================================================
    TagContent& getContent() noexcept                           { return content; }
    ModelType& getModel() noexcept                              { return model; }

    /** Rebuilds the buttons from the model. */
    void updateTags()                                           { content.updateTags(); resized(); repaint(); }

    bool open = true, showHeader = false, allowRemoval = true;

    static constexpr int headerHeight = 12, scrollBarThickness = 10, rowSpacing = 18;

    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;

private:
    ModelType& model;
    juce::Viewport viewport;
    TagContent content { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagComponent)
};

extern template class TagComponent<TagManager>;
extern template class TagComponent<fervaline_engine::TrackManager>;
