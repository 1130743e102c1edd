// A count of the messages the program sends to its office processes (requests and reference
// releases), for the benchmarks that hold the office link to a per-call budget. Off by default:
// when it is on, each office started afterwards gets its connection wrapped, and every message
// written to that connection is counted (the bridge writes each message whole, in one write).
#pragma once

#include <QtGlobal>

namespace office {

// Counts the messages of the offices started from now on (true), or of none started from now on.
void setMessageCounting(bool on);
bool messageCounting();

// Messages sent so far to the counted offices.
quint64 messagesSent();

}   // namespace office
