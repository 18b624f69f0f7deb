#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "TestSupport.h"
#include "app/WindowManagerAtoms.h"

#if defined(__linux__)
 #include <X11/Xlib.h>
#endif

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    // Every test gets a home of its own so nothing touches the user's files.
    const auto home = partivox::test::useFreshHome();
    ensureWindowManagerAtoms();
#if defined(__linux__)
    // The program runs as an application, for which the framework ignores X errors such as
    // a window that is gone by the time it is asked about. The tests are no application and
    // share one display: without this, another test's window closing at the wrong moment
    // would end the whole run here.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
#endif
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
