#include "app/PartivoxApplication.h"

#include "PartivoxVersion.h"
#include "app/QuitDialog.h"
#include "files/DataFolder.h"
#include "looks/Palette.h"
#include "presets/GlobalSettingsStore.h"
#include "web/WebPage.h"

namespace
{
/** The program's icon (the one the desktop entry names and the browser remote's page
    shows), drawn at the size window managers like to scale down from. */
juce::Image makeWindowIcon()
{
    const auto svg = WebPage::find ("/icon.svg");
    if (! svg.has_value())
        return {};
    const auto xml = juce::parseXML (juce::String::fromUTF8 (svg->data, (int) svg->size));
    const auto drawable = xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
    if (drawable == nullptr)
        return {};
    juce::Image icon (juce::Image::ARGB, 128, 128, true);
    juce::Graphics g (icon);
    drawable->drawWithin (g, icon.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    return icon;
}
} // namespace

PartivoxApplication::PartivoxApplication (StartOptions options) : startOptions (options) {}

MainComponent::Options PartivoxApplication::programOptionsFor (const StartOptions& options)
{
    MainComponent::Options program;
    if (options.remotePort > 0)
        program.core.remote.port = options.remotePort;
    program.core.web.portOverride = options.webPort;
    if (! options.checkForUpdates)
        program.updateSite = juce::URL();
    return program;
}

const juce::String PartivoxApplication::getApplicationName() { return "Partivox"; }
const juce::String PartivoxApplication::getApplicationVersion() { return PartivoxVersion::text; }
bool PartivoxApplication::moreThanOneInstanceAllowed() { return true; }

void PartivoxApplication::initialise (const juce::String&)
{
    // A termination signal quits as a confirmed quit does, without asking. Caught from the
    // start: one that comes while the folder moves or the window opens is acted on once the
    // message loop runs, instead of killing the program half-way.
    quitSignals = std::make_unique<QuitSignals> ([this] { quit(); });
    // Before anything reads the data folder: an earlier build's folder moves to its place.
    DataFolder::moveFromEarlierPlace (GlobalSettingsStore::rewriteSlotPaths);
    auto program = programOptionsFor (startOptions);
    if (startOptions.showWindow)
        mainWindow = std::make_unique<MainWindow> (getApplicationName(), std::move (program));
    else
        windowless = std::make_unique<WindowlessProgram> (std::move (program.core), program.updateSite);
}

void PartivoxApplication::shutdown()
{
    quitSignals = nullptr;
    mainWindow = nullptr;
    windowless = nullptr;
}

void PartivoxApplication::anotherInstanceStarted (const juce::String&) {}
void PartivoxApplication::memoryWarningReceived() {}
bool PartivoxApplication::backButtonPressed() { return false; }

MainComponent* PartivoxApplication::getMainComponent() const
{
    return mainWindow != nullptr ? dynamic_cast<MainComponent*> (mainWindow->getContentComponent()) : nullptr;
}

void PartivoxApplication::systemRequestedQuit()
{
    // Without a window there is nobody to ask (the framework's own requests end here too).
    if (windowless != nullptr)
    {
        quit();
        return;
    }

    if (auto* open = quitQuestion.getComponent())
    {
        if (auto* window = open->getTopLevelComponent())
            window->toFront (true);
        return;
    }

    auto* dialog = new QuitDialog();
    quitQuestion = dialog;
    dialog->setSize (300, 150);
    dialog->onYes = [this] { quitConfirmed = true; };

    auto* main = getMainComponent();
    if (main != nullptr)
        main->setCoverMaskVisible (true);

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (dialog);
    options.dialogTitle = "Quit Partivox?";
    options.dialogBackgroundColour = Palette::background;
    options.componentToCentreAround = mainWindow.get();
    options.useNativeTitleBar = true;
    options.escapeKeyTriggersCloseButton = true;
    options.resizable = false;
    options.runModal();

    // The main component may have gone while the modal loop ran (a second quit path).
    if ((main = getMainComponent()) != nullptr)
        main->setCoverMaskVisible (false);

    if (quitConfirmed)
        quit();
}

PartivoxApplication::MainWindow::MainWindow (const juce::String& name, MainComponent::Options options)
    : DocumentWindow (name,
                      juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::allButtons)
{
    // Every change of a native window's style makes the framework replace the window with a
    // new one, so the style is complete before the content (which takes a moment to build)
    // goes in: the window that appears is the one that stays.
    setUsingNativeTitleBar (true);
    setResizeLimits (MainComponent::minimumWidth, MainComponent::minimumHeight, MainComponent::maximumSize,
                     MainComponent::maximumSize);
    setResizable (true, true);
    setContentOwned (new MainComponent (std::move (options)), true);
    setTopLeftPosition (getX(), getY() - getTitleBarHeight());
    setVisible (true);
    if (auto* peer = getPeer())
        peer->setIcon (makeWindowIcon());
}

void PartivoxApplication::MainWindow::focusGained (FocusChangeType)
{
    if (auto* content = getContentComponent())
        content->grabKeyboardFocus();
}

void PartivoxApplication::MainWindow::closeButtonPressed()
{
    if (auto* app = JUCEApplication::getInstance())
        app->systemRequestedQuit();
}
