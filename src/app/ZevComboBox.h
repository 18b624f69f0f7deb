#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's combo box: the framework's, under the component name the rest of the
    program (and the remote protocol's component paths) know it by. */
class ZevComboBox : public juce::ComboBox
{
public:
    ZevComboBox() : juce::ComboBox ("ZevComboBox") {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZevComboBox)
};
