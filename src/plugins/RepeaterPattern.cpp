/*
 * Turns held keys into repeated notes that the delayed-message queue times. Each message-thread
 * setter copies the settings, changes one field and hands the copy to apply, which clamps it,
 * stores it, publishes the engine-side atomics and tells the listeners. processMessage swallows a
 * key's Note On, records the key as held and queues a first Note Off and Note On. Each queued Note
 * On comes back through onRepeatTick, which plays it when its step is on and queues the next
 * repetition one step later, until the key is released. The sounding counts record started notes
 * so the destructor can end them.
 */
#include "plugins/RepeaterPattern.h"

#include "plugins/ParamText.h"

#include <algorithm>
#include <cmath>

namespace
{
// Parallel tables indexed by the NoteValue and Modifier enum order: the preset text and the
// step-length factor of each value. Eighth triplets, for example, scale a beat by 0.5 × 2/3.
const char* const noteValueParams[] = { "4", "8", "16" };
constexpr double modifierParams[] = { 0.0, 3.0, 1.5 };
constexpr double noteValueFactors[] = { 1.0, 0.5, 0.25 };
constexpr double modifierFactors[] = { 1.0, 2.0 / 3.0, 1.5 };
constexpr juce::uint8 repetitionNoteOffVelocity = 114;

/** A controller field's text as a number: empty text, and "0" as presets write an empty
    field, are no number. */
std::optional<int> controllerFrom (const juce::String& text)
{
    // Both empty text and "0" mean no controller, so the 0 that getParams writes for none reads
    // back as none.
    if (text.isEmpty() || text == "0")
        return std::nullopt;
    return ParamText::toInt (text);
}

// Replaces NaN and infinities so the jlimit calls in apply get a finite value to clamp.
double finiteOr (double value, double fallback) { return std::isfinite (value) ? value : fallback; }
} // namespace

//==============================================================================
bool RepeaterSettings::isTempoText (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Accepts only digits with at most one dot: "120.5" passes, "-5" fails containsOnly, and
    // "1.2.3" fails because its first and last dot differ.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.") || trimmed.indexOfChar ('.') != trimmed.lastIndexOfChar ('.'))
        return false;
    const auto bpm = ParamText::toDouble (trimmed);
    // Inclusive range, so "0" and "1000" are refused while "1" and "999" run.
    return bpm >= minTempo && bpm <= maxTempo;
}

//==============================================================================
RepeaterPattern::RepeaterPattern (int row, int tempo, DelayedMessageQueue& t) : RowPlugin (typeNameText, row), timer (t)
{
    // Room for every note number, since a key is stored at most once.
    heldKeys.reserve (128);
    // An out-of-range initial tempo keeps the default "120".
    if (RepeaterSettings::isTempoText (juce::String (tempo)))
        settings.tempo = juce::String (tempo);
    // Fills the mirror and numSteps, which starts at 0, before the queue can call back.
    publish();
    timer.addUser (*this, [this] (juce::MidiMessage& m, int r) { onRepeatTick (m, r); });
}

RepeaterPattern::~RepeaterPattern()
{
    // From here on the queue no longer calls back, and what it still holds for this
    // pattern is dropped, Note Offs included: end the notes it left sounding.
    timer.removeUser (*this);
    // Index channel × 128 + note matches onRepeatTick's (MIDI channel − 1) × 128 + note. One Note
    // Off goes out per sounding note, whatever its count.
    for (int channel = 0; channel < 16; ++channel)
    {
        for (int note = 0; note < 128; ++note)
        {
            if (sounding[(size_t) (channel * 128 + note)] > 0)
            {
                auto off = juce::MidiMessage::noteOff (channel + 1, note, repetitionNoteOffVelocity);
                emit (off);
            }
        }
    }
}

//==============================================================================
void RepeaterPattern::setSettings (const RepeaterSettings& newSettings)
{
    apply (newSettings, true);
}

// apply runs with reportChange false, so onChanged fires only once, from settingsChanged, after
// onTempoChanged has heard the integer tempo. Listeners hear of the change twice.
bool RepeaterPattern::setTempo (const juce::String& text)
{
    if (! RepeaterSettings::isTempoText (text))
        return false;

    auto next = settings;
    next.tempo = text;
    apply (next, false);
    if (onTempoChanged != nullptr)
        onTempoChanged (ParamText::toInt (text));
    settingsChanged();
    return true;
}

// Same validation as setTempo, but it calls neither onTempoChanged nor onChanged; listeners still
// hear of it through apply.
bool RepeaterPattern::applySharedTempo (const juce::String& text)
{
    if (! RepeaterSettings::isTempoText (text))
        return false;
    auto next = settings;
    next.tempo = text;
    apply (next, false);
    return true;
}

void RepeaterPattern::resizeSteps (RepeaterSettings& s, int n)
{
    n = juce::jlimit (1, maxSteps, n);
    // A step that comes back is on; one that goes keeps its velocity (at the precision it
    // always had while put aside).
    for (int i = s.numSteps; i < n; ++i)
        s.steps[(size_t) i].on = true;
    for (int i = n; i < s.numSteps; ++i)
        s.steps[(size_t) i].velocity = (double) (float) s.steps[(size_t) i].velocity;
    // Assigned last, because both loops above read the old count.
    s.numSteps = n;
}

void RepeaterPattern::setNumSteps (int n)
{
    auto next = settings;
    resizeSteps (next, n);
    apply (next, true);
}

void RepeaterPattern::setStepOn (int step, bool on)
{
    // Checked against maxSteps rather than numSteps, so a step that is not playing can still be
    // edited.
    if (! juce::isPositiveAndBelow (step, maxSteps))
        return;
    auto next = settings;
    next.steps[(size_t) step].on = on;
    apply (next, true);
}

void RepeaterPattern::setStepVelocity (int step, double velocity)
{
    if (! juce::isPositiveAndBelow (step, maxSteps))
        return;
    auto next = settings;
    next.steps[(size_t) step].velocity = velocity;
    apply (next, true);
}

void RepeaterPattern::setNoteValue (RepeaterSettings::NoteValue value)
{
    auto next = settings;
    next.noteValue = value;
    apply (next, true);
}

void RepeaterPattern::setModifier (RepeaterSettings::Modifier modifier)
{
    auto next = settings;
    next.modifier = modifier;
    apply (next, true);
}

void RepeaterPattern::setNoteLength (double length)
{
    auto next = settings;
    next.noteLength = length;
    apply (next, true);
}

void RepeaterPattern::setVelocityMode (bool byController)
{
    auto next = settings;
    // Both flags are set together, so they never end up both on from this setter.
    next.velocityByKey = ! byController;
    next.velocityByController = byController;
    apply (next, true);
}

void RepeaterPattern::setStepOutput (bool on)
{
    auto next = settings;
    next.stepOutput = on;
    apply (next, true);
}

void RepeaterPattern::setVelocityController (std::optional<int> number)
{
    auto next = settings;
    next.velocityController = number;
    apply (next, true);
}

void RepeaterPattern::setOutputController (std::optional<int> number)
{
    auto next = settings;
    next.outputController = number;
    apply (next, true);
}

void RepeaterPattern::apply (RepeaterSettings next, bool reportChange)
{
    // A refused tempo keeps the current one, as setSettings promises.
    if (! RepeaterSettings::isTempoText (next.tempo))
        next.tempo = settings.tempo;
    next.numSteps = juce::jlimit (1, maxSteps, next.numSteps);
    // All 32 steps are clamped, including ones not playing; a NaN velocity becomes 0.
    for (auto& step : next.steps)
        step.velocity = juce::jlimit (0.0, 1.0, finiteOr (step.velocity, 0.0));
    // A NaN length becomes the minimum; 1.5 becomes 0.99.
    next.noteLength = juce::jlimit (RepeaterSettings::minNoteLength, RepeaterSettings::maxNoteLength,
                                    finiteOr (next.noteLength, RepeaterSettings::minNoteLength));

    settings = std::move (next);
    // Published before the listeners hear of the change, so engine and editor see the same values.
    publish();
    settingsChanged (reportChange);
}

void RepeaterPattern::publish()
{
    // Parsed trimmed, matching the trimmed text isTempoText accepted, while settings keep the text
    // as typed.
    mirror.tempo.store (ParamText::toDouble (settings.tempo.trim()));
    mirror.noteValue.store ((int) settings.noteValue);
    mirror.modifier.store ((int) settings.modifier);
    mirror.noteLength.store (settings.noteLength);
    mirror.velocityByKey.store (settings.velocityByKey);
    mirror.velocityByController.store (settings.velocityByController);
    mirror.stepOutput.store (settings.stepOutput);
    // noNumber is the int64 minimum, which no int controller number can equal.
    auto numberOf = [] (const std::optional<int>& n) { return n.has_value() ? (juce::int64) *n : noNumber; };
    mirror.velocityController.store (numberOf (settings.velocityController));
    mirror.outputController.store (numberOf (settings.outputController));

    // The engine sees a new step only once its settings are in place.
    for (size_t i = 0; i < (size_t) maxSteps; ++i)
    {
        // All 32 steps are published, so a step that comes back already has its values on the
        // engine side.
        mirror.stepOn[i].store (settings.steps[i].on);
        mirror.stepVelocity[i].store ((float) settings.steps[i].velocity);
    }

    // A shrinking sequence must not leave the pattern on a step that is gone.
    const std::lock_guard<std::mutex> guard (playLock);
    const auto n = settings.numSteps;
    numSteps.store (n);
    if (currentStep >= n)
        currentStep %= n;
}

//==============================================================================
ParamList RepeaterPattern::getParams() const
{
    ParamList list;
    const auto n = settings.numSteps;
    // Two entries per playing step plus the fixed entries.
    list.reserve ((size_t) (2 * n + 12));

    list.emplace_back ("BPM", settings.tempo);
    list.emplace_back ("NumSteps", juce::String (n));
    // Only the playing steps are written; the velocities kept for hidden steps stay out of
    // presets.
    for (int i = 0; i < n; ++i)
    {
        const auto& step = settings.steps[(size_t) i];
        const auto prefix = "Step_" + juce::String (i);
        list.emplace_back (prefix + "_State", step.on ? "1" : "0");
        list.emplace_back (prefix + "_Velocity", ParamText::format (step.velocity));
    }
    // The enum value indexes the text table, so quarter is saved as "4".
    list.emplace_back ("Division", noteValueParams[(int) settings.noteValue]);
    // Saved as a number: 0 straight, 3 triplets, 1.5 dotted.
    list.emplace_back ("DivisionMod", ParamText::format (modifierParams[(int) settings.modifier]));
    list.emplace_back ("NoteLength", ParamText::format (settings.noteLength));
    list.emplace_back ("VelViaVelButton", settings.velocityByKey ? "1" : "0");
    list.emplace_back ("VelViaCCButton", settings.velocityByController ? "1" : "0");
    list.emplace_back ("CCVelOutButton", settings.stepOutput ? "1" : "0");
    // An empty controller is saved as "0".
    list.emplace_back ("VelViaCCEditor", juce::String (settings.velocityController.value_or (0)));
    list.emplace_back ("CCVelOutEditor", juce::String (settings.outputController.value_or (0)));
    return list;
}

void RepeaterPattern::setParams (const ParamList& list)
{
    // Read by position; what the list does not reach reads as empty text.
    size_t position = 0;
    // Each call returns the next value and advances, whatever its name.
    auto next = [&list, &position] {
        const auto i = position++;
        return i < list.size() ? list[i].second : juce::String();
    };

    auto s = settings;
    s.tempo = next(); // a tempo that cannot run keeps the current one

    // The step count read here decides how many step entries follow. A list whose NumSteps
    // disagrees with its step entries therefore shifts every later field.
    resizeSteps (s, ParamText::toInt (next()));
    for (int i = 0; i < s.numSteps; ++i)
    {
        s.steps[(size_t) i].on = ParamText::toInt (next()) != 0;
        // Out-of-range velocities are clamped later in apply.
        s.steps[(size_t) i].velocity = ParamText::toDouble (next());
    }

    // An unknown note value keeps the current one; an unknown modifier is straight.
    const auto division = ParamText::toDouble (next());
    // Compared as numbers, so "16" and "16.0" both give sixteenths.
    if (division == 16.0)
        s.noteValue = RepeaterSettings::NoteValue::sixteenth;
    else if (division == 8.0)
        s.noteValue = RepeaterSettings::NoteValue::eighth;
    else if (division == 4.0)
        s.noteValue = RepeaterSettings::NoteValue::quarter;

    const auto modifier = ParamText::toDouble (next());
    s.modifier = modifier == 3.0   ? RepeaterSettings::Modifier::triplets
                 : modifier == 1.5 ? RepeaterSettings::Modifier::dotted
                                   : RepeaterSettings::Modifier::straight;

    // Clamped in apply.
    s.noteLength = ParamText::toDouble (next());

    // The controller mode wins when a list turns both velocity modes on.
    const auto byKey = ParamText::toInt (next()) != 0;
    const auto byController = ParamText::toInt (next()) != 0;
    s.velocityByController = byController;
    // With both off, neither mode is on and velocityFor leaves the velocity as it came.
    s.velocityByKey = byKey && ! byController;
    s.stepOutput = ParamText::toInt (next()) != 0;

    s.velocityController = controllerFrom (next());
    s.outputController = controllerFrom (next());
    apply (s, true);
}

//==============================================================================
float RepeaterPattern::updateStepLength()
{
    const auto tempo = mirror.tempo.load();
    // Written as a negation, so a NaN tempo also takes this path.
    if (! (tempo > 0.0))
        return stepLengthMs.load(); // never happens with a refused tempo, but never divide by it

    // Clamped so a stray value cannot index past the three-entry tables.
    const auto noteValue = juce::jlimit (0, 2, mirror.noteValue.load());
    const auto modifier = juce::jlimit (0, 2, mirror.modifier.load());
    // At 120 bpm: 60000 / 120 = 500 ms a beat. Eighth triplets give 500 × 0.5 × 2/3 ≈ 166.7 ms,
    // and a dotted quarter gives 750 ms.
    const auto length = 60000.0 / tempo * noteValueFactors[noteValue] * modifierFactors[modifier];
    stepLengthMs.store ((float) length);
    return (float) length;
}

int RepeaterPattern::getCurrentStep()
{
    const std::lock_guard<std::mutex> guard (playLock);
    return currentStep;
}

int RepeaterPattern::truncatedMs (double ms)
{
    // Whole milliseconds, truncated; the small allowance keeps 0.7 × 500 at 350 rather
    // than 349.99999 → 349.
    return (int) juce::jlimit (0.0, 1.0e7, ms + 1.0e-6);
}

int RepeaterPattern::velocityFor (int note, float stepVelocity, int unchanged) const
{
    double v = 0.0;
    // Key mode shifts the key's 0..1 velocity by the step velocity minus 0.5. A key at 100
    // (≈0.787) with a step at 0.75 gives 1.037, capped at 1.0, so 127.
    if (mirror.velocityByKey.load())
        v = juce::jmin ((double) keyVelocities[(size_t) (note & 0x7f)].load() + ((double) stepVelocity - 0.5), 1.0);
    else if (mirror.velocityByController.load())
        v = juce::jmin (2.0 * stepVelocity * controllerVelocityValue.load() / 127.0, 1.0);
    else
        return unchanged;

    // The floor gives at least 0.01 × 127 = 1.27, rounding to 1, so a repetition's Note On never
    // carries velocity 0.
    v = juce::jmax (v, 0.01);
    // nearbyint in the default rounding mode rounds halves to even.
    return juce::jlimit (0, 127, (int) std::nearbyint (v * 127.0));
}

void RepeaterPattern::queue (const juce::MidiMessage& message, int delayMs)
{
    timer.addMessage (message, rowIndex, delayMs, *this);
}

bool RepeaterPattern::processMessage (juce::MidiMessage& message)
{
    // Messages shorter than three bytes pass through unchanged.
    if (message.getRawDataSize() < 3)
        return true;

    if (message.isNoteOn())
    {
        const auto note = message.getNoteNumber();
        const auto channel = message.getChannel();
        // Computed before taking the lock, so no queue work happens under it.
        const auto step = (double) updateStepLength();
        {
            const std::lock_guard<std::mutex> guard (playLock);
            // The first key pressed after all were released starts the pattern from step 0.
            if (heldKeys.empty())
                currentStep = 0;
            // A repeated Note On for a held note is not added twice. The front of heldKeys is the
            // oldest held key, the one that advances the steps.
            if (std::find (heldKeys.begin(), heldKeys.end(), note) == heldKeys.end())
                heldKeys.push_back (note);
        }
        keyVelocities[(size_t) note].store ((float) message.getVelocity() / 127.0f);

        // The first repetition always takes step 0's velocity, wherever the pattern stands.
        const auto velocity = velocityFor (note, mirror.stepVelocity[0].load(), message.getVelocity());
        const auto noteOn = juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
        if (mirror.stepOutput.load())
            sendStepCC (noteOn);

        // Queued before the Note On, with the note-length share of a step: at 500 ms and 0.8 that
        // is 400 ms. It carries the same velocity byte as the Note On.
        queue (juce::MidiMessage::noteOff (channel, note, (juce::uint8) velocity), truncatedMs (step * mirror.noteLength.load()));
        // In step with the repetitions already running, or on the next tick when none are.
        queue (noteOn, -1);
        // The key's own Note On is swallowed; only the queued copy sounds.
        return false;
    }

    // isNoteOff (true) also takes a Note On of velocity 0, which isNoteOn above does not.
    if (message.isNoteOff (true))
    {
        const auto note = message.getNoteNumber();
        {
            const std::lock_guard<std::mutex> guard (playLock);
            // Once the key is gone, the pending repetition finds no held key in onRepeatTick and
            // the chain stops.
            heldKeys.erase (std::remove (heldKeys.begin(), heldKeys.end(), note), heldKeys.end());
        }
        keyVelocities[(size_t) note].store (0.0f);
        // A Note Off echoes as controller value 0.
        if (mirror.stepOutput.load())
            sendStepCC (message);
        return false;
    }

    if (message.isController())
    {
        if (! mirror.velocityByController.load())
        {
            // Outside controller mode the captured value is reset to 0 and the message passes.
            controllerVelocityValue.store (0);
            return true;
        }

        const auto captured = mirror.velocityController.load();
        if (captured == noNumber)
            return true;
        // The captured controller still passes on, unless the check below swallows it.
        if (message.getControllerNumber() == captured)
            controllerVelocityValue.store (message.getControllerValue());

        // While both numbers are the same, the controller drives the velocity and the
        // output echoes the steps; nothing else passes this slot.
        const auto output = mirror.outputController.load();
        if (mirror.stepOutput.load() && output != noNumber && output == captured)
            return false;
        return true;
    }

    return true;
}

void RepeaterPattern::onRepeatTick (juce::MidiMessage& message, int row)
{
    if (message.getRawDataSize() < 3)
        return;

    if (message.isNoteOn())
    {
        const auto note = message.getNoteNumber();
        const auto channel = message.getChannel();
        int playStep = 0, nextStep = 0;
        {
            const std::lock_guard<std::mutex> guard (playLock);
            // Nothing is played or queued again. The Note Off already queued still arrives on its
            // own.
            if (std::find (heldKeys.begin(), heldKeys.end(), note) == heldKeys.end())
                return; // released: the pattern ends for this key

            // jmax guards the modulo should numSteps still be 0.
            const auto n = juce::jmax (1, numSteps.load());
            currentStep %= n;
            // Only the oldest held key advances the position. Other keys play the step it has just
            // played: with 8 steps and currentStep 0, they play step 7.
            if (heldKeys.front() == note)
            {
                playStep = currentStep;
                currentStep = (currentStep + 1) % n;
            }
            else
            {
                playStep = currentStep == 0 ? n - 1 : currentStep - 1;
            }
            // The step after this one, whose velocity the next queued Note On takes.
            nextStep = currentStep;
        }

        // Recomputed on every tick, so a tempo change takes effect from the next repetition.
        const auto step = (double) updateStepLength();
        // A silent step sends nothing, but the Note Off and next Note On below are still queued,
        // so the pattern keeps its timing.
        if (mirror.stepOn[(size_t) playStep].load())
        {
            auto out = message;
            auto& count = sounding[(size_t) ((channel - 1) * 128 + note)];
            // Saturates at 0xffff instead of wrapping to 0.
            count = (juce::uint16) juce::jmin (0xffff, count + 1);
            if (onOutput != nullptr)
                onOutput (out, row);
        }

        const auto velocity = velocityFor (note, mirror.stepVelocity[(size_t) nextStep].load(), message.getVelocity());
        const auto noteOn = juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
        if (mirror.stepOutput.load())
            sendStepCC (noteOn);

        // Both delays gain 1 ms through queueFromTick. At 500 ms steps and length 0.8, the Note
        // Off is queued at 401 and the next Note On at 501.
        queueFromTick (juce::MidiMessage::noteOff (channel, note, repetitionNoteOffVelocity),
                       truncatedMs (step * mirror.noteLength.load()));
        queueFromTick (noteOn, truncatedMs (step));
        return;
    }

    if (message.isNoteOff (true))
    {
        // The count never goes below zero, and the Note Off is forwarded either way.
        auto& count = sounding[(size_t) ((message.getChannel() - 1) * 128 + message.getNoteNumber())];
        if (count > 0)
            --count;
        if (onOutput != nullptr)
            onOutput (message, row);
    }
}

void RepeaterPattern::sendStepCC (const juce::MidiMessage& message)
{
    const auto number = mirror.outputController.load();
    // Also skips controller numbers of 0 or below.
    if (number == noNumber || number <= 0)
        return;

    const auto value = message.isNoteOn() ? (message.getVelocity() & 0x7f) : 0;
    // A message reporting channel 0 is sent on channel 1.
    const auto channel = message.getChannel() > 0 ? message.getChannel() : 1;
    // Numbers above 127 are reduced by the mask, so 130 becomes 2.
    auto controller = juce::MidiMessage::controllerEvent (channel, (int) (number & 0x7f), value);
    emit (controller);
}
