// The desktop keyring through the Secret Service; each job is waited for in a local event loop.
#include "platform/mail/mail.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace mail {

namespace {

// Makes asynchronous keyring jobs look like plain calls: each function prepares a job on its
// stack, and runJob() starts it and blocks until it has finished.
KeyringResult runJob(QKeychain::Job& job)
{
    // The job belongs to the caller's stack and is read after it finishes, so it must not delete
    // itself.
    job.setAutoDelete(false);
    QEventLoop loop;
    // Connected before the start, so the end of the job cannot be missed.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    KeyringResult r;
    r.ok = job.error() == QKeychain::NoError;
    if (!r.ok)
        r.text = job.errorString();
    return r;
}

}  // namespace

KeyringResult keyringRead(const QString& service, const QString& key)
{
    QKeychain::ReadPasswordJob job(service);
    job.setKey(key);
    KeyringResult r = runJob(job);
    // On failure, text keeps the error that runJob() put there.
    if (r.ok)
        r.text = job.textData();
    return r;
}

KeyringResult keyringWrite(const QString& service, const QString& key, const QString& secret)
{
    QKeychain::WritePasswordJob job(service);
    job.setKey(key);
    job.setTextData(secret);
    return runJob(job);
}

KeyringResult keyringDelete(const QString& service, const QString& key)
{
    QKeychain::DeletePasswordJob job(service);
    job.setKey(key);
    return runJob(job);
}

}  // namespace mail
