#pragma once
// A process-wide tally of named events (attach, detach, ...) kept outside the test modules,
// so that what a module did is still readable after it has been unloaded.
extern "C" {
void QxtLedgerNote(const char* event);
int QxtLedgerCount(const char* event);
}
