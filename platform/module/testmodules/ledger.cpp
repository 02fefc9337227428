/*
 * Counts events by name behind one mutex, for the test modules to write and the tests to read.
 */
#include "platform/module/testmodules/ledger.h"

#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex& LedgerMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, int>& Tally()
{
    // Created on first use, so a module constructor can note events at any time.
    static std::map<std::string, int> tally;
    return tally;
}

} // namespace

extern "C" void QxtLedgerNote(const char* event)
{
    std::lock_guard lock(LedgerMutex());
    ++Tally()[event];
}

extern "C" int QxtLedgerCount(const char* event)
{
    std::lock_guard lock(LedgerMutex());
    // Uses find because operator[] would add the event.
    auto it = Tally().find(event);
    return it == Tally().end() ? 0 : it->second;
}
