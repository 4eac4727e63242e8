#pragma once

#include "fervaline_GrooveTemplate.h"
#include "../clips/fervaline_MidiClip.h"
#include "../../utilities/fervaline_SingletonHolder.h"

#include <juce_events/juce_events.h>

namespace fervaline_engine
{

//==============================================================================
/**
    The process's list of groove templates, kept in the user setting "GrooveTemplates" and filled
    from the built-in set while that holds none. MIDI clips map their notes through it (it is the
    clips' default groove host); the groove window edits the list through updateTemplate and
    deleteTemplate, which save it and restart every transport so that playing clips hear the change.

    Process-wide, re-creatable; message thread.
*/
class GrooveTemplateManager  : public juce::DeletedAtShutdown,
                               public MidiClip::GrooveTemplateHost
{
public:
    /** Loads the user setting, or the built-in set when it holds no template. */
    GrooveTemplateManager();
    ~GrooveTemplateManager() override;

    FERVALINE_DECLARE_SINGLETON (GrooveTemplateManager, SingletonPolicy::recreatable)

    static constexpr int maxNameLength = 32;

    //==============================================================================
    int getNumTemplates() const noexcept                { return templates.size(); }
    const GrooveTemplate* getTemplate (int index) const noexcept    { return templates[index]; }

    /** Empty when there is no template at the index. */
    juce::String getTemplateName (int index) const;
    juce::StringArray getTemplateNames() const;

    /** The first template with exactly that name, or null. */
    const GrooveTemplate* getTemplateByName (const juce::String& name) const;

    //==============================================================================
    /** Replaces the list with the GROOVETEMPLATE children of a GROOVETEMPLATES element; any other
        element (or none) leaves the list empty. */
    void useTemplates (const juce::XmlElement*);

    /** useTemplates with the user setting. */
    void reload();

    /** Stores the list as the user setting. */
    void save() const;

    /** Puts a copy of the template at the index (replacing the one there), named after the
        template's trimmed name (at most 32 characters, "Unnamed" when empty, an old " (n)" dropped)
        and numbered " (2)", " (3)", ... while another template has that name; then saves and
        restarts the transports. */
    void updateTemplate (int index, const GrooveTemplate&);

    /** Deletes the template at the index, saves and restarts the transports. */
    void deleteTemplate (int index);

    //==============================================================================
    /** The 176 built-in templates in their stored form. */
    static std::unique_ptr<juce::XmlElement> createBuiltInTemplatesXml();

    //==============================================================================
    // MidiClip::GrooveTemplateHost
    bool hasTemplate (const juce::String& name) const override;
    void adoptStoredTemplate (const juce::ValueTree& storedTemplate) override;
    double applyGroove (const juce::String& name, double editTime, const TempoSequence&) const override;

private:
    juce::OwnedArray<GrooveTemplate> templates;

    static juce::String withoutNumberSuffix (const juce::String&);
    static void restartTransports();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrooveTemplateManager)
};

} // namespace fervaline_engine
