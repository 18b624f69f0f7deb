/*
 * Builds the settings page: a dimmed background with a centred panel. The panel holds the input
 * device list, the loopback row and its notice, seven sliders each with an editable value label,
 * the browser remote row, a close button, three links and the remote setup overlay on top. The
 * page keeps no setting values of its own. Sliders and labels pass edits to the settings model,
 * and the model's listener calls bring both back to the stored value through showValue. resized
 * sizes the panel from the height given to the constructor, not from the page's own height. paint
 * and the area helpers read panelBounds, so they rely on resized having run first. Opening files
 * and URLs and showing the loopback warning go through function members set in the constructor.
 */
#include "settings/SettingsPage.h"

#include "PartivoxVersion.h"
#include "looks/Palette.h"
#include "settings/LoopbackWarningDialog.h"
#include "settings/ManualFile.h"
#include "update/UpdateChecker.h"

#include <cmath>

namespace
{
using Value = SettingsModel::Value;

// Indexed by SettingsModel::Value, so the order here must follow the enum's order.
constexpr const char* sliderNames[SettingsModel::numValues] = {"NoteTiming",   "NoteVelocity",  "CCTiming", "CCValue",
                                                               "PolyWaitTime", "PolyResetTime", "Zoom"};

/** The values with a default that a double-click or an Alt-click returns to. */
bool hasDefault (Value v)
{
    // Only the two poly times and the zoom have a reset; the four humanizer sliders have none.
    return v == Value::waitTime || v == Value::memoryResetTime || v == Value::zoom;
}

/** Where the parts of the panel lie, as fractions of its height (h) and width (w). */
namespace Rows
{
constexpr float titleTop = 0.015f, titleHeight = 0.07f;
constexpr float headingHeight = 0.04f;
constexpr float inputsHeading = 0.085f;
constexpr float listX = 0.035f, listY = 0.13f, listWidth = 0.933f, listHeight = 0.2f;
constexpr float noticeHeight = 0.032f;
constexpr float firstSeparator = 0.43f, humanizationHeading = 0.44f, humanizerSliders = 0.5f;
constexpr float secondSeparator = 0.695f, generalHeading = 0.703f, generalSliders = 0.765f;
constexpr float browserRemoteRow = 0.896f, checkRowHeight = 0.04f;
constexpr float thirdSeparator = 0.943f;
constexpr float sliderSpacing = 0.052f, sliderCentreX = 0.54f, sliderWidth = 0.58f, sliderHeight = 0.024f;
constexpr float valueLabelWidth = 0.123f;
constexpr float linksY = 0.957f, linksHeight = 0.028f;
} // namespace Rows

// Counts the decimals needed to show a step exactly. It raises the power of ten until the scaled
// step is within 1e-9 of a whole number, stopping at 6. For 0.01 that is 2 (0.1 is not whole, 1
// is), for 0.001 it is 3 and for 1 it is 0.
int decimalsOf (double step)
{
    int decimals = 0;
    while (decimals < 6 && std::abs (step * std::pow (10.0, decimals) - std::round (step * std::pow (10.0, decimals))) > 1e-9)
        ++decimals;
    return decimals;
}
} // namespace

SettingsPage::SettingsPage (SettingsModel& s, InputDeviceListModel& inputs, int height) :
    settings (s), referenceHeight (height), inputList (inputs)
{
    setName ("SettingsPage");
    setInterceptsMouseClicks (true, true);

    showLoopbackWarning = [this]
    {
        // After the click's handling, so the switch is already on when the dialog shows.
        juce::Component::SafePointer<SettingsPage> safe (this);
        // The SafePointer makes the queued call do nothing if the page has been deleted before it
        // runs.
        juce::MessageManager::callAsync (
            [safe]
            {
                if (safe != nullptr)
                    LoopbackWarningDialog::show (safe->getTopLevelComponent());
            });
    };
    // Default openers; every use checks them for null first, so they can be cleared or replaced.
    openFile = [] (const juce::File& file) { file.startAsProcess(); };
    openUrl = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };

    addAndMakeVisible (inputList);
    loopbackRow.onClicked = [this] { clickLoopback(); };
    // The row starts from the model's state; later changes arrive through loopbackChanged.
    loopbackRow.setTicked (settings.isLoopbackOn());
    addAndMakeVisible (loopbackRow);

    for (int i = 0; i < SettingsModel::numValues; ++i)
    {
        const auto v = (Value) i;
        const auto& range = SettingsModel::rangeOf (v);
        auto& slider = sliders[(size_t) i];
        slider.setName (sliderNames[i]);
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (range.minimum, range.maximum, range.step);
        slider.setLookAndFeel (&sliderLook);
        slider.setWantsKeyboardFocus (false);
        if (hasDefault (v))
            slider.setDoubleClickReturnValue (true, range.start, juce::ModifierKeys::altModifier);
        // The value is set before onValueChange is installed, and without notification, so
        // building the page writes nothing back to the model.
        slider.setValue (settings.get (v), juce::dontSendNotification);
        // The model keeps the value; the slider only asks for it.
        slider.onValueChange = [this, v, &slider] { settings.set (v, slider.getValue()); };
        addAndMakeVisible (slider);

        auto& label = valueLabels[(size_t) i];
        label.setName (juce::String (range.label) + " Value");
        label.setLookAndFeel (&editorLook);
        // A single click starts editing, and leaving the field keeps what was typed.
        label.setEditable (true, false, false);
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
        label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
        label.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
        label.setColour (juce::TextEditor::highlightColourId, Palette::accent.withAlpha (0.6f));
        label.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
        label.onTextChange = [this, v, &label]
        {
            // A text that is not a number reads as 0; the model keeps the value in range,
            // and the label then shows what the model took.
            settings.set (v, label.getText().trim().getDoubleValue());
            // Runs even when the model kept its old value and told no listener, so a rejected text
            // is replaced by the stored value.
            showValue (v);
        };
        addAndMakeVisible (label);
        // Fills the label once, before any listener call has arrived.
        showValue (v);
    }

    closeButton.onClick = [this] { requestClose(); };
    addAndMakeVisible (closeButton);

    manual = ManualFile::location();
    // The manual is written here if needed. The result isn't checked, and the help link checks
    // that the file exists before opening it.
    ManualFile::refresh (manual);
    helpLink.onClick = [this]
    {
        if (manual.existsAsFile() && openFile != nullptr)
            openFile (manual);
    };
    remoteLink.onClick = [this] { remoteOverlay.open(); };
    siteLink.onClick = [this]
    {
        if (openUrl != nullptr)
            openUrl (juce::URL (UpdateChecker::defaultSite));
    };
    for (auto* link : {&helpLink, &remoteLink, &siteLink})
        addAndMakeVisible (*link);

    // The badge leads to the browser remote's own page; while that is off, to the manual,
    // whose chapter on the remotes tells how to connect them.
    remoteOverlay.onBadgeClicked = [this] { openBrowserRemotePage(); };
    browserRemoteRow.onClicked = [this] { clickBrowserRemote(); };
    // Both start hidden: the row until setBrowserRemote finds a connected remote, and the overlay
    // until the remote link opens it.
    addChildComponent (browserRemoteRow);
    addChildComponent (remoteOverlay);

    // Registered last, after every view that the listener calls update already exists.
    settings.addListener (this);
}

SettingsPage::~SettingsPage()
{
    // Unregistered first, so no model change reaches the page while its members are being
    // destroyed; the looks are cleared before the look members go.
    settings.removeListener (this);
    for (auto& slider : sliders)
        slider.setLookAndFeel (nullptr);
    for (auto& label : valueLabels)
        label.setLookAndFeel (nullptr);
}

juce::String SettingsPage::helpLinkText()
{
    return juce::String ("Partivox ") + PartivoxVersion::text + " Help";
}

juce::String SettingsPage::valueText (Value v, double value)
{
    // Example: the zoom step 0.001 gives 3 decimals, so 1.5 prints as "1.500" and is trimmed to
    // "1.5", and 1.0 trims to "1". With a step of 1 no point appears, so nothing is trimmed. A
    // value printed as "-0" becomes "0".
    auto text = juce::String (value, decimalsOf (SettingsModel::rangeOf (v).step));
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text == "-0" ? juce::String ("0") : text;
}

void SettingsPage::showValue (Value v)
{
    // Both slider and label are set without notification, so showing a value never calls set
    // again.
    sliders[(size_t) v].setValue (settings.get (v), juce::dontSendNotification);
    valueLabels[(size_t) v].setText (valueText (v, settings.get (v)), juce::dontSendNotification);
}

void SettingsPage::settingChanged (Value v)
{
    showValue (v);
}

void SettingsPage::loopbackChanged()
{
    loopbackRow.setTicked (settings.isLoopbackOn());
    // Only the notice strip under the row is repainted, because the page itself paints the notice
    // text.
    repaint (noticeArea().getSmallestIntegerContainer());
}

void SettingsPage::clickLoopback()
{
    const bool on = !settings.isLoopbackOn();
    // The warning belongs to the user's tick; a row without a size is not on screen.
    if (on && loopbackRow.getWidth() >= 1 && showLoopbackWarning != nullptr)
        showLoopbackWarning();
    // Switching off never shows the warning.
    settings.setLoopbackOn (on);
}

void SettingsPage::setBrowserRemote (BrowserRemoteLink link)
{
    // The link is kept by value, and the row shows only while the remote is connected.
    browserRemote = std::move (link);
    browserRemoteRow.setVisible (browserRemote.isConnected());
    browserRemoteRow.setTicked (browserRemote.isConnected() && browserRemote.isEnabled());
    // The address list asks the link for the browser addresses through this same function.
    remoteOverlay.getAddressList().findBrowserAddresses = browserRemote.addressesToOpen;
}

void SettingsPage::clickBrowserRemote()
{
    // When no remote is connected, a click on the row does nothing.
    if (!browserRemote.isConnected())
        return;
    browserRemote.setEnabled (!browserRemote.isEnabled());
    // The row shows what the remote took, not what was asked.
    browserRemoteRow.setTicked (browserRemote.isEnabled());
}

void SettingsPage::openBrowserRemotePage()
{
    // When there is no address function or no address, the manual opens instead; otherwise only
    // the first address is opened.
    const auto addresses =
        browserRemote.addressesToOpen != nullptr ? browserRemote.addressesToOpen() : std::vector<BrowserRemoteLink::Address>();
    if (!addresses.empty())
    {
        if (openUrl != nullptr)
            openUrl (juce::URL (addresses.front().url));
    }
    else if (manual.existsAsFile() && openFile != nullptr)
    {
        openFile (manual);
    }
}

void SettingsPage::visibilityChanged()
{
    // The settings file may have switched the remote since the page last showed.
    if (isVisible() && browserRemote.isConnected())
        browserRemoteRow.setTicked (browserRemote.isEnabled());
}

void SettingsPage::requestClose()
{
    if (onCloseRequest != nullptr)
        onCloseRequest();
}

void SettingsPage::mouseUp (const juce::MouseEvent& e)
{
    // A release on the dimmed area outside the panel asks the owner to close the page.
    if (!panelBounds.contains (e.getPosition()))
        requestClose();
}

juce::Rectangle<float> SettingsPage::sliderArea (int index) const
{
    const auto p = panelBounds.toFloat();
    const auto w = p.getWidth(), h = p.getHeight();
    // Indices 0 to 3 are the humanizer sliders, and 4 onward are the general ones, each row 0.052
    // of the panel height below the one before. Example: index 5 centres at 0.765 + 0.052 = 0.817
    // of the height.
    const auto centreY = index < 4 ? Rows::humanizerSliders + (float) index * Rows::sliderSpacing
                                   : Rows::generalSliders + (float) (index - 4) * Rows::sliderSpacing;
    return juce::Rectangle<float> (Rows::sliderWidth * w, Rows::sliderHeight * h)
        .withCentre ({p.getX() + Rows::sliderCentreX * w, p.getY() + centreY * h});
}

juce::Rectangle<float> SettingsPage::valueLabelArea (int index) const
{
    const auto w = (float) panelBounds.getWidth();
    const auto width = Rows::valueLabelWidth * w;
    // Each label ends 2 pixels past the input list's right edge, so the input list must be placed
    // before this is used. The box is 0.4 times as high as it is wide.
    const auto right = (float) inputList.getRight() + 2.0f;
    return juce::Rectangle<float> (width, 0.4f * width).withCentre ({right - 0.5f * width, sliderArea (index).getCentreY()});
}

juce::Rectangle<float> SettingsPage::noticeArea() const
{
    const auto row = loopbackRow.getBounds().toFloat();
    // The notice sits 2 pixels under the loopback row and is as wide as the row.
    return {row.getX(), row.getBottom() + 2.0f, row.getWidth(), Rows::noticeHeight * (float) panelBounds.getHeight()};
}

SettingsPage::Layout SettingsPage::layoutFor (juce::Rectangle<int> pageBounds, int height)
{
    // Example: a reference height of 800 gives a panel 720 high and 763.2 wide, centred on the
    // page. The input list then starts 0.035 * 763.2 = 26.7 right of the panel's corner and 0.13 *
    // 720 = 93.6 below it.
    const auto h = 0.9f * (float) height;
    const auto w = 1.06f * h;
    Layout layout;
    layout.panel = juce::Rectangle<float> (w, h).withCentre (pageBounds.toFloat().getCentre()).toNearestInt();
    const auto p = layout.panel.toFloat();
    const auto list = juce::Rectangle<float> (p.getX() + Rows::listX * w, p.getY() + Rows::listY * h, Rows::listWidth * w,
                                              Rows::listHeight * h);
    layout.inputList = list.toNearestInt();
    // The loopback row is 10 pixels below the list and a fifth of its height.
    layout.loopbackRow =
        juce::Rectangle<float> (list.getX(), list.getBottom() + 10.0f, list.getWidth(), 0.2f * list.getHeight()).toNearestInt();
    return layout;
}

void SettingsPage::resized()
{
    const auto layout = layoutFor (getLocalBounds(), referenceHeight);
    panelBounds = layout.panel;
    const auto p = panelBounds.toFloat();
    const auto w = p.getWidth(), h = p.getHeight();
    inputList.setBounds (layout.inputList);
    loopbackRow.setBounds (layout.loopbackRow);
    browserRemoteRow.setBounds (juce::Rectangle<float> ((float) layout.inputList.getX(), p.getY() + Rows::browserRemoteRow * h,
                                                        (float) layout.inputList.getWidth(), Rows::checkRowHeight * h)
                                    .toNearestInt());

    for (int i = 0; i < SettingsModel::numValues; ++i)
    {
        sliders[(size_t) i].setBounds (sliderArea (i).toNearestInt());
        const auto labelArea = valueLabelArea (i);
        valueLabels[(size_t) i].setBounds (labelArea.toNearestInt());
        // The value text's font follows the label box, at 60% of its height.
        valueLabels[(size_t) i].setFont (Fonts::regular (0.6f * labelArea.getHeight()));
    }

    const auto closeSize = 0.06f * h;
    closeButton.setBounds (juce::Rectangle<float> (p.getX() + 0.944f * w, p.getY(), closeSize, closeSize).toNearestInt());

    const auto linkY = p.getY() + Rows::linksY * h;
    const auto linkHeight = Rows::linksHeight * h;
    helpLink.setBounds (juce::Rectangle<float> (p.getX() + 0.03f * w, linkY, 0.22f * w, linkHeight).toNearestInt());
    remoteLink.setBounds (juce::Rectangle<float> (p.getX() + 0.34f * w, linkY, 0.15f * w, linkHeight).toNearestInt());
    siteLink.setBounds (juce::Rectangle<float> (p.getX() + 0.605f * w, linkY, 0.09f * w, linkHeight).toNearestInt());

    // The overlay covers the whole page and holds panelBounds by reference. Its resized is also
    // called directly, so it reads the new panel even when setBounds leaves its size unchanged and
    // would not call it.
    remoteOverlay.setBounds (getLocalBounds());
    remoteOverlay.resized();
}

void SettingsPage::paint (juce::Graphics& g)
{
    g.fillAll (Palette::overlay);

    const auto p = panelBounds.toFloat();
    const auto w = p.getWidth(), h = p.getHeight();
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (p, 0.02f * h);

    const auto left = p.getX() + Rows::listX * w;
    const auto innerWidth = Rows::listWidth * w;

    g.setColour (juce::Colours::white);
    g.setFont (Fonts::bold (0.045f * h));
    g.drawText ("Settings", juce::Rectangle<float> (p.getX(), p.getY() + Rows::titleTop * h, w, Rows::titleHeight * h),
                juce::Justification::centred, false);

    const auto heading = [&] (const char* text, float top)
    {
        g.setColour (juce::Colours::white);
        g.setFont (Fonts::bold (0.034f * h));
        g.drawText (text, juce::Rectangle<float> (left, p.getY() + top * h, innerWidth, Rows::headingHeight * h),
                    juce::Justification::centredLeft, false);
    };
    heading ("Input Devices", Rows::inputsHeading);
    heading ("Humanization", Rows::humanizationHeading);
    heading ("General", Rows::generalHeading);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xb3));
    for (auto y : {Rows::firstSeparator, Rows::secondSeparator, Rows::thirdSeparator})
        g.fillRect (juce::Rectangle<float> (left, p.getY() + y * h, innerWidth, 1.0f));

    const auto list = inputList.getBounds().toFloat();
    g.setColour (Palette::bar);
    g.fillRoundedRectangle (list, 0.04f * list.getHeight());
    g.setColour (Palette::section);
    // The page draws the backs of the check rows, and only for visible rows, so the hidden browser
    // row leaves no strip.
    for (auto* checkRow : {&loopbackRow, &browserRemoteRow})
        if (checkRow->isVisible())
        {
            const auto row = checkRow->getBounds().toFloat();
            g.fillRoundedRectangle (row, 0.25f * row.getHeight());
        }

    const auto& notice = settings.getLoopbackNotice();
    if (notice.isNotEmpty())
    {
        g.setColour (Palette::melody);
        g.setFont (Fonts::regular (0.8f * noticeArea().getHeight()));
        // Drawn only while the model holds a notice; the final true lets text that is too long end
        // in an ellipsis.
        g.drawText (notice, noticeArea(), juce::Justification::centredLeft, true);
    }

    g.setFont (Fonts::regular (0.032f * h));
    for (int i = 0; i < SettingsModel::numValues; ++i)
    {
        const auto slider = sliderArea (i);
        g.setColour (Palette::dimText);
        // Each caption is right-aligned, ends 2% of the panel width left of its slider, and is
        // twice the slider's height, centred on it.
        g.drawText (SettingsModel::rangeOf ((Value) i).label,
                    juce::Rectangle<float> (left, slider.getY() - 0.5f * slider.getHeight(), slider.getX() - 0.02f * w - left,
                                            2.0f * slider.getHeight()),
                    juce::Justification::centredRight, false);
        const auto box = valueLabelArea (i);
        g.setColour (Palette::sliderLabel);
        // The label's rounded back is painted here because the labels' own background is
        // transparent.
        g.fillRoundedRectangle (box, 0.3f * box.getHeight());
    }
}
