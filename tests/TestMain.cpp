#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "TestSupport.h"
#include "app/WindowManagerAtoms.h"

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    // Every test gets a home of its own so nothing touches the user's files.
    const auto home = partivox::test::useFreshHome();
    ensureWindowManagerAtoms();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
