#pragma once

#include "plugins/PluginEditor.h"

#include <memory>

/** Makes the editor for a plugin when its editor opens. */
namespace PluginEditors
{
/** The editor of the plugin's kind, showing its current settings; nullptr for a kind that
    has no editor. The editor must be destroyed before the plugin. Message thread. */
std::unique_ptr<PluginEditor> create (RowPlugin& plugin);
} // namespace PluginEditors
