#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/QuitSignals.h"

class MainComponent;

/** The application object: owns the one main window and routes every quit request
    through the confirmation dialog. */
class PartivoxApplication : public juce::JUCEApplication
{
public:
    PartivoxApplication() = default;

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
        explicit MainWindow (const juce::String& name);
        void closeButtonPressed() override;
        /** The content takes the focus whenever the window gets it, so the shortcuts work
            from the moment the window is shown. */
        void focusGained (FocusChangeType) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }
    bool isQuitConfirmed() const noexcept { return quitConfirmed; }

private:
    MainComponent* getMainComponent() const;

    bool quitConfirmed = false;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<QuitSignals> quitSignals;
};
