#include "scenes/EventTimer.h"

#include <algorithm>

const EventRecord* CEventTimer::Find(std::int32_t id) const {
    for (const EventRecord& record : events)
        if (record.id == id) return &record;
    return nullptr;
}

void CEventTimer::Schedule(std::int32_t id, double delay, std::int32_t argument) {
    if (Find(id) != nullptr) return;
    events.push_back(EventRecord{id, delay, delay, argument});
}

void CEventTimer::Update(double elapsed) {
    // The handler may append while we walk: the size is read on every pass
    // and records are reached by index, never by a kept reference.
    // An id fires at most once per pass. A handler that renews its own id
    // with a delay shorter than a very long frame (after the process was
    // stopped for a while, say) would otherwise fire forever within the pass;
    // the renewed record just loses the frame's time and fires next frame.
    std::vector<std::int32_t> firedThisPass;
    std::size_t i = 0;
    while (i < events.size()) {
        const bool firedBefore =
            std::find(firedThisPass.begin(), firedThisPass.end(), events[i].id) != firedThisPass.end();
        if (events[i].remaining < elapsed && !firedBefore) {
            const std::int32_t id = events[i].id;
            const std::int32_t argument = events[i].argument;
            events.erase(events.begin() + static_cast<std::ptrdiff_t>(i));
            firedThisPass.push_back(id);
            OnEvent(id, argument);
        } else {
            events[i].remaining -= elapsed;
            ++i;
        }
    }
}

double CEventTimer::Remaining(std::int32_t id) const {
    const EventRecord* record = Find(id);
    return record != nullptr ? record->remaining : -1.0;
}

// A countdown scheduled with delay 0 has not started until the first frame
// with time in it fires it; until then it reads as not in progress.
double CEventTimer::RemainingFraction(std::int32_t id) const {
    const EventRecord* record = Find(id);
    if (record == nullptr) return -1.0;
    return record->total > 0 ? record->remaining / record->total : 1.0;
}

double CEventTimer::Elapsed(std::int32_t id) const {
    const EventRecord* record = Find(id);
    return record != nullptr ? record->total - record->remaining : -1.0;
}

double CEventTimer::ElapsedFraction(std::int32_t id) const {
    const EventRecord* record = Find(id);
    if (record == nullptr) return -1.0;
    return record->total > 0 ? (record->total - record->remaining) / record->total : 0.0;
}
