# Changes to the framework so that an idle program does not wake up for nothing. The
# two modules are copied into the build folder, changed there by exact text replacement, and their
# targets pointed at the copies; a framework whose code differs stops the configuration with
# a message instead of building something half changed.
#
# - gui_basics: the Linux windows flush their repaints from a timer at the display's refresh
#   rate (100 Hz where the display names none), and that timer ran for as long as a window
#   existed. It now runs only while repaints are waiting (or something listens for frames),
#   at most 60 times a second: bursts of repaints are drawn together at that rate at most.
# - gui_basics: the top-level windows' manager asked the window system which window is
#   active every 1.7 s, for ever. Focus changes reach it as events anyway; the question is
#   now repeated at most every 30 s.
# - events: the timer thread woke at least every 100 ms, even with no timer due or none at
#   all. It now sleeps until the first timer is due, and with no timer until one is started
#   (starting a timer wakes it).
# - events: the Linux message loop woke every 2 s with nothing to do, only to look at the flag
#   that the framework's own Ctrl-C handler sets. The program catches SIGINT and SIGTERM
#   itself through a pipe that the loop watches (app/QuitSignals), and a flag set before that
#   is still seen as the loop starts; the loop now sleeps until something comes. It sleeps
#   holding the lock that guards its list of watched descriptors, so descriptors are watched
#   and unwatched on the message thread only, as everywhere in this program.

# Replaces one exact piece of text in the variable, which must hold it.
function(_partivox_replace_once variable file before after)
    string(FIND "${${variable}}" "${before}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "QuietFramework: ${file} is not the framework version these changes were written for")
    endif()
    string(REPLACE "${before}" "${after}" result "${${variable}}")
    set(${variable} "${result}" PARENT_SCOPE)
endfunction()

# Copies a module's folder into the build folder (once, or again when this file changed),
# sets `changed` in the caller to whether it was copied just now, `file_prefix` to the
# copy, and points the module's target at the copy.
function(_partivox_copy_module module copy_dir_var fresh_var)
    get_target_property(sources ${module} INTERFACE_SOURCES)
    set(unity ${sources})
    list(FILTER unity INCLUDE REGEX "/${module}\\.cpp$")
    list(GET unity 0 unity_source)
    get_filename_component(module_dir "${unity_source}" DIRECTORY)
    set(copy_root "${CMAKE_BINARY_DIR}/juce-quiet/${module}")
    set(copy_dir "${copy_root}/${module}")
    set(stamp "${copy_root}/changed.stamp")

    set(fresh FALSE)
    if(NOT EXISTS "${stamp}" OR "${CMAKE_CURRENT_FUNCTION_LIST_FILE}" IS_NEWER_THAN "${stamp}")
        file(REMOVE_RECURSE "${copy_root}")
        file(COPY "${module_dir}" DESTINATION "${copy_root}")
        set(fresh TRUE)
    endif()

    list(TRANSFORM sources REPLACE "^${module_dir}/" "${copy_dir}/")
    set_target_properties(${module} PROPERTIES INTERFACE_SOURCES "${sources}")
    set(${copy_dir_var} "${copy_dir}" PARENT_SCOPE)
    set(${fresh_var} ${fresh} PARENT_SCOPE)
endfunction()

function(partivox_quiet_framework)
    _partivox_copy_module(juce_gui_basics gui_dir fresh)
    if(fresh)
        set(file "${gui_dir}/native/juce_linux_Windowing.cpp")
        file(READ "${file}" text)
        # The repaint manager tells whether it has anything left to do.
        _partivox_replace_once (text "${file}"
            "        void repaint (Rectangle<int> area)\n        {\n            regionsNeedingRepaint.add (area * peer.currentScaleFactor);\n        }\n"
            "        void repaint (Rectangle<int> area)\n        {\n            regionsNeedingRepaint.add (area * peer.currentScaleFactor);\n        }\n\n        bool isIdle() const\n        {\n            return regionsNeedingRepaint.isEmpty()\n                   && XWindowSystem::getInstance()->getNumPaintsPendingForWindow (peer.windowH) == 0;\n        }\n")
        # A repaint starts the frame timer.
        _partivox_replace_once (text "${file}"
            "        if (repainter != nullptr)\n            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));\n"
            "        if (repainter != nullptr)\n            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));\n\n        if (! vBlankManager.isTimerRunning())\n            vBlankManager.startTimerHz (vBlankHz);\n")
        # The timer stops once everything is painted and nobody listens for frames.
        _partivox_replace_once (text "${file}"
            "        if (repainter != nullptr)\n            repainter->dispatchDeferredRepaints();\n    }\n"
            "        if (repainter != nullptr)\n            repainter->dispatchDeferredRepaints();\n\n        if (vBlankListeners.size() == 0 && (repainter == nullptr || repainter->isIdle()))\n            vBlankManager.stopTimer();\n    }\n")
        # A change of display only changes the rate; it does not start the timer.
        _partivox_replace_once (text "${file}"
            "            if (vBlankManager.getTimerInterval() != frequencyToUse)\n                vBlankManager.startTimerHz (frequencyToUse);\n"
            "            vBlankHz = jmin (60, frequencyToUse);\n\n            if (vBlankManager.isTimerRunning())\n                vBlankManager.startTimerHz (vBlankHz);\n")
        _partivox_replace_once (text "${file}"
            "    LinuxVBlankManager vBlankManager { [this]() { onVBlank(); } };\n"
            "    LinuxVBlankManager vBlankManager { [this]() { onVBlank(); } };\n    int vBlankHz = 60;\n")
        file(WRITE "${file}" "${text}")

        set(file "${gui_dir}/windows/juce_TopLevelWindow.cpp")
        file(READ "${file}" text)
        _partivox_replace_once (text "${file}"
            "        startTimer (jmin (1731, getTimerInterval() * 2));\n"
            "        startTimer (jmin (30000, getTimerInterval() * 2));\n")
        file(WRITE "${file}" "${text}")
        file(WRITE "${gui_dir}/../changed.stamp" "changed\n")
    endif()

    _partivox_copy_module(juce_events events_dir fresh)
    if(fresh)
        set(file "${events_dir}/timers/juce_Timer.cpp")
        file(READ "${file}" text)
        # With no timer at all, the thread waits until one is added (adding notifies it).
        _partivox_replace_once (text "${file}"
            "        if (timers.empty())\n            return 1000;\n"
            "        if (timers.empty())\n            return std::numeric_limits<int>::max();\n")
        # Otherwise it sleeps until the first timer is due, however long that is.
        _partivox_replace_once (text "${file}"
            "            wait (jlimit (1, 100, timeUntilFirstTimer));\n"
            "            wait (timeUntilFirstTimer == std::numeric_limits<int>::max() ? -1 : jmax (1, timeUntilFirstTimer));\n")
        file(WRITE "${file}" "${text}")

        set(file "${events_dir}/native/juce_linux_Messaging.cpp")
        file(READ "${file}" text)
        _partivox_replace_once (text "${file}"
            "            runLoop->sleepUntilNextEvent (2000);\n"
            "            runLoop->sleepUntilNextEvent (-1);\n")
        file(WRITE "${file}" "${text}")
        file(WRITE "${events_dir}/../changed.stamp" "changed\n")
    endif()
endfunction()
