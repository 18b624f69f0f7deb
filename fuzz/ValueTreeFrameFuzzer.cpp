// Fuzzes what the remote server does with the bytes a peer sends: the frame decoder cuts the
// stream into frames, the tree check decides, and only what it accepts reaches the
// framework's value-tree reader. The oracle: an accepted tree is read whole and writes back
// to exactly the bytes it came from, so the check never lets through bytes that the reader
// would take differently from how they read. Hangs, overflows, huge allocations and
// undefined behaviour are caught by the fuzzer and its sanitizers.

#include "remote/RemoteFrameDecoder.h"
#include "remote/ValueTreeStreamCheck.h"

#include <cstdlib>
#include <cstring>

namespace
{
void checkTreeBytes (const void* data, size_t size)
{
    if (! ValueTreeStreamCheck::isValid (data, size))
        return;

    juce::MemoryInputStream in (data, size, false);
    const auto tree = juce::ValueTree::readFromStream (in);
    if (! tree.isValid() || ! in.isExhausted())
        __builtin_trap();

    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    if (out.getDataSize() != size || std::memcmp (out.getData(), data, size) != 0)
        __builtin_trap();
}

/** The input as a stream from a peer, arriving in pieces whose size its first byte sets. */
void decodeStream (const juce::uint8* data, size_t size)
{
    if (size < 1)
        return;

    const size_t piece = 1 + data[0] % 64;
    RemoteFrameDecoder decoder;
    size_t pos = 1;

    while (pos < size)
    {
        const auto chunk = juce::jmin (piece, size - pos);
        size_t used = 0;

        while (used < chunk)
        {
            auto status = RemoteFrameDecoder::Status::needMore;
            const auto took = decoder.feed (data + pos + used, chunk - used, status);
            used += took;

            if (status == RemoteFrameDecoder::Status::frameReady)
            {
                const auto frame = decoder.takeFrame();
                if (frame.getSize() > RemoteFraming::maxBodySize)
                    __builtin_trap();
                checkTreeBytes (frame.getData(), frame.getSize());
            }
            else if (status != RemoteFrameDecoder::Status::needMore)
            {
                return; // the connection would be closed here
            }
            else if (took == 0)
            {
                __builtin_trap(); // a decoder that wants bytes must take them
            }
        }
        pos += chunk;
    }
}

void writeSeed (const juce::File& folder, const juce::String& name, const juce::MemoryBlock& bytes)
{
    folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
}

/** Real trees of the protocol as starting points: framed as a stream, and bare. */
void writeSeeds (const juce::File& folder)
{
    juce::ValueTree ping ("PingTree");
    ping.setProperty ("ActionID", "Ping", nullptr);

    juce::ValueTree request ("PresetRequestTree");
    request.setProperty ("ActionID", "PresetRequest", nullptr);
    request.setProperty ("index", 12, nullptr);

    juce::ValueTree power ("PowerTree");
    power.setProperty ("ActionID", "PowerSyncFromHost", nullptr);
    power.setProperty ("state", true, nullptr);

    juce::ValueTree slots ("PerformSyncTree");
    slots.setProperty ("ActionID", "SyncPerform", nullptr);
    for (int i = 0; i < 5; ++i)
    {
        juce::ValueTree child ("QLP_" + juce::String (i) + "_Tree");
        child.setProperty ("Name", "Strings", nullptr);
        child.setProperty ("Inst", "Violins, Violas", nullptr);
        child.setProperty ("Desc", "L | 3 | M", nullptr);
        slots.appendChild (child, nullptr);
    }

    juce::ValueTree rich ("Rich");
    rich.setProperty ("ActionID", "Ping", nullptr);
    rich.setProperty ("big", (juce::int64) 1 << 40, nullptr);
    rich.setProperty ("real", 0.5, nullptr);
    rich.setProperty ("off", false, nullptr);
    rich.setProperty ("blob", juce::var (juce::MemoryBlock (5, true)), nullptr);
    rich.setProperty ("list", juce::Array<juce::var>{ 1, "two", juce::Array<juce::var>{ 3.0 } }, nullptr);
    rich.setProperty ("none", juce::var(), nullptr);

    juce::MemoryOutputStream stream;
    stream.writeByte (7); // pieces of 8 bytes
    int n = 0;
    for (const auto& tree : { ping, request, power, slots, rich })
    {
        juce::MemoryOutputStream body;
        tree.writeToStream (body);
        writeSeed (folder, "tree-" + juce::String (n++), body.getMemoryBlock());
        stream << RemoteFraming::frame (body.getData(), body.getDataSize());
    }
    writeSeed (folder, "stream", stream.getMemoryBlock());
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // `make fuzz-remote` asks for the starting corpus through this variable.
    if (const auto* seeds = std::getenv ("PARTIVOX_FUZZ_SEEDS"))
        writeSeeds (juce::File::getCurrentWorkingDirectory().getChildFile (seeds));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    checkTreeBytes (data, size);
    decodeStream (data, size);
    return 0;
}
