#pragma once

/** What the engine needs of the quick-load slots: controller 31 requests a slot, and a
    load that had to wait for the keys is carried out once they are all up. */
class QuickLoadTarget
{
public:
    virtual ~QuickLoadTarget() = default;

    /** Loads slot `index` now, or marks it waiting while notes are held; ignores an index
        that names no slot. Message thread. */
    virtual void requestLoad (int index) = 0;

    /** Takes the first slot whose load is waiting, clears its waiting flag and loads it.
        Returns false when no slot was waiting. Message thread. */
    virtual bool loadFirstWaitingSlot() = 0;

    /** Whether any slot waits; read on engine threads to skip posting needless jobs. */
    virtual bool hasWaitingSlot() const = 0;
};
