#include "web/WebAction.h"

#include "perform/QuickLoadSlots.h"

// The JSON reader still includes the old bind header, which otherwise asks at every build
// for this choice; nothing here uses the placeholders.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <sstream>

// The framework's JSON reader turns every property name into a pooled identifier that
// lives on for a while after use, so a stream of bodies with made-up names would fill
// memory; Boost's reader keeps names as plain strings that go with the request.

namespace
{
namespace pt = boost::property_tree;

/** A whole number in decimal digits within [low, high]. */
std::optional<int> wholeNumber (const pt::ptree& tree, const char* name, int low, int high)
{
    const auto child = tree.get_child_optional (name);
    if (!child || !child->empty())
        return std::nullopt;
    const juce::String text (child->data());
    if (text.isEmpty() || text.length() > 6 || !text.containsOnly ("0123456789"))
        return std::nullopt;
    const auto n = text.getIntValue();
    if (n < low || n > high)
        return std::nullopt;
    return n;
}

std::optional<bool> flag (const pt::ptree& tree, const char* name)
{
    const auto child = tree.get_child_optional (name);
    if (!child || !child->empty())
        return std::nullopt;
    if (child->data() == "true")
        return true;
    if (child->data() == "false")
        return false;
    return std::nullopt;
}
} // namespace

std::optional<WebAction> WebAction::parse (const juce::String& body)
{
    pt::ptree tree;
    try
    {
        std::istringstream in (body.toStdString());
        pt::read_json (in, tree);
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }

    // An object: its children have names (an array's have none).
    if (tree.empty() || tree.front().first.empty())
        return std::nullopt;
    const auto action = tree.get_child_optional ("action");
    if (!action || !action->empty())
        return std::nullopt;
    const auto& name = action->data();

    if (name == "load")
    {
        if (const auto slot = wholeNumber (tree, "slot", 0, QuickLoadSlots::numSlots - 1))
            return WebAction{Kind::loadSlot, *slot};
    }
    else if (name == "page")
    {
        if (const auto page = wholeNumber (tree, "page", 0, QuickLoadSlots::numPages - 1))
            return WebAction{Kind::page, *page};
    }
    else if (name == "power" || name == "bypass")
    {
        if (const auto on = flag (tree, "on"))
            return WebAction{name == "power" ? Kind::power : Kind::bypass, *on ? 1 : 0};
    }
    return std::nullopt;
}
