#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CommandLine.h"
#include "app/MainComponent.h"
#include "app/QuitSignals.h"
#include "app/WindowlessProgram.h"

/** The application object: owns the one main window and routes every quit request
    through the confirmation dialog. Started with --no-window it owns the program without a
    window instead, which only a termination signal ends. */
class PartivoxApplication : public juce::JUCEApplication
{
public:
    /** The options are those the command line gave (the defaults: a windowed start). */
    explicit PartivoxApplication (StartOptions options = {});

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void memoryWarningReceived() override;
    bool backButtonPressed() override;

    /** The top-level window; its close button takes the same path as a system quit. */
    class MainWindow : public juce::DocumentWindow
    {
    public:
        MainWindow (const juce::String& name, MainComponent::Options options);
        void closeButtonPressed() override;
        /** The content takes the focus whenever the window gets it, so the shortcuts work
            from the moment the window is shown. */
        void focusGained (FocusChangeType) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }
    bool isQuitConfirmed() const noexcept { return quitConfirmed; }

    /** What the options ask of the core and the update check, with or without a window. */
    static MainComponent::Options programOptionsFor (const StartOptions& options);

private:
    MainComponent* getMainComponent() const;

    const StartOptions startOptions;
    bool quitConfirmed = false;
    // The quit question while it is open: a second request (a second click on the close
    // button, a repeated request of the window manager) brings it forward instead of
    // opening another one beneath it that would keep the program running.
    juce::Component::SafePointer<juce::Component> quitQuestion;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<WindowlessProgram> windowless;
    std::unique_ptr<QuitSignals> quitSignals;
};
