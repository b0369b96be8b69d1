#pragma once
// One-shot countdowns identified by a small id. Running out removes the
// countdown and calls the handler, which usually schedules the id again, so
// most events are self-renewing cycles. Scenes only ask how far a countdown
// has come.
#include <cstdint>
#include <vector>

struct EventRecord {
    std::int32_t id = 0;
    double remaining = 0;
    double total = 0;
    std::int32_t argument = 0;
};

class CEventTimer {
public:
    virtual ~CEventTimer() = default;
    virtual void OnEvent(std::int32_t id, std::int32_t argument) = 0;

    // Does nothing while the id is pending.
    void Schedule(std::int32_t id, double delay, std::int32_t argument = 0);
    void Update(double elapsed);

    // Each answers -1 for an id that is not pending.
    double Remaining(std::int32_t id) const;
    double RemainingFraction(std::int32_t id) const;
    double Elapsed(std::int32_t id) const;
    double ElapsedFraction(std::int32_t id) const;

    std::vector<EventRecord> events;

private:
    const EventRecord* Find(std::int32_t id) const;
};
