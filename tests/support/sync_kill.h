// A program killed at a chosen disk sync, as a power cut or a kill would stop it: the test runs
// one of its own cases again in a child process of the same test program, whose Nth call to
// fsync/fdatasync (the file layer's, the database engine's and the office-free parts of Qt's)
// kills the child with SIGKILL before the sync is made. Everything written before that point is
// in the file system, nothing after it is: what the parent then finds on disk is what a user
// finds after the crash.
//
// The child case skips itself unless it runs inside such a run (kxtest::inSyncRun()); it reads
// what it needs from the environment the parent gave (kxtest::syncRunArgument()).
//
// Link kx_testsynckill: it holds the fsync/fdatasync of the test program.
#pragma once

#include <QString>
#include <QStringList>

namespace kxtest {

struct SyncRun {
    bool killed = false;  // the child died of the kill at the chosen sync
    int exitCode = -1;    // when it was not killed: its exit code (0: its case passed)
    int syncs = 0;        // syncs the child made (when not killed), the planned kill excluded
};

// Runs the case `testName` ("Suite.Case") of this test program in a child process, killed at its
// sync number `killAt` (1 for the first; 0: never killed, the syncs are counted). `argument` is
// handed to the child (kxtest::syncRunArgument()).
SyncRun runKilledAtSync(const char* testName, int killAt, const QString& argument = {});

// In the child: true when this process is a run of runKilledAtSync, and the argument it was given.
bool inSyncRun();
QString syncRunArgument();

}  // namespace kxtest
