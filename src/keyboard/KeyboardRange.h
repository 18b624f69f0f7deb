#pragma once

/** The notes of the on-screen keyboard: 89 keys, from note 21 up to note 109 (C#7). */
namespace KeyboardRange
{
constexpr int lowestNote = 21;
constexpr int numKeys = 89;
constexpr int highestNote = lowestNote + numKeys - 1;

constexpr bool isBlackKey (int note)
{
    const int pitchClass = note % 12;
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

constexpr int countWhiteKeys()
{
    int count = 0;
    for (int note = lowestNote; note <= highestNote; ++note)
        count += isBlackKey (note) ? 0 : 1;
    return count;
}

/** Every white key gets a whole number of pixels from this count (52). */
constexpr int whiteKeyCount = countWhiteKeys();
} // namespace KeyboardRange
