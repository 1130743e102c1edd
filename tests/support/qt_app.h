// The one QApplication of a test program (made on first use, on the platform the test runner
// sets: offscreen). Call kxtest::application() at the start of any test that uses widgets,
// events or the screen. Keys sent during a test and not delivered are dropped when it ends.
#pragma once

class QApplication;

namespace kxtest {

QApplication& application();

// Runs the pending events (posted keys, deferred deletes) until none is left.
void processEvents();

}  // namespace kxtest
