/*
 * Picks an editor by the plugin's dynamic type.
 */
#include "plugins/PluginEditors.h"

#include "plugins/OnLoadEditor.h"
#include "plugins/RepeaterEditor.h"
#include "plugins/TransposerEditor.h"

namespace PluginEditors
{
std::unique_ptr<PluginEditor> create (RowPlugin& plugin)
{
    // Checked in order, first match wins; a plugin of none of these kinds yields nullptr.
    if (auto* transposer = dynamic_cast<Transposer*> (&plugin))
        return std::make_unique<TransposerEditor> (*transposer);
    if (auto* pattern = dynamic_cast<RepeaterPattern*> (&plugin))
        return std::make_unique<RepeaterEditor> (*pattern);
    if (auto* trigger = dynamic_cast<OnLoadTrigger*> (&plugin))
        return std::make_unique<OnLoadEditor> (*trigger);
    return nullptr;
}
} // namespace PluginEditors
