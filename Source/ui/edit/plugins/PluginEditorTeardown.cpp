#include "PluginEditorTeardown.h"

#include <fervaline_engine/plugins/vst/fervaline_AsyncPluginDeleter.h>

void deleteEditorThenPlugin (std::unique_ptr<juce::AudioProcessorEditor> editor,
                             std::unique_ptr<juce::AudioPluginInstance> plugin)
{
    editor = nullptr;
    fervaline_engine::AsyncPluginDeleter::getInstance()->deleteLater (std::move (plugin));
}
