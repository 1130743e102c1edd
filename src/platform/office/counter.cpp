/*
 * Tallies the writes made to office connections. countedConnection returns either the connection
 * it was given or a wrapper that forwards each call and adds one to a shared total on each write.
 * The switch matters only at the moment of wrapping: a wrapped connection goes on counting after
 * the switch is turned off. The total is not reset, so a measurement is the difference between two
 * readings.
 */
#include "platform/office/counter.h"
#include "platform/office/counting.h"

#include <com/sun/star/connection/XConnection.hpp>
#include <cppuhelper/implbase1.hxx>

#include <atomic>

namespace office {

namespace {

std::atomic<bool> counting{false};
std::atomic<quint64> sent{0};

// Passes everything through to the office's connection and counts what the bridge writes.
class CountingConnection : public cppu::WeakImplHelper1<css::connection::XConnection> {
public:
    explicit CountingConnection(const Reference<css::connection::XConnection>& inner) : inner_(inner) {}
    sal_Int32 SAL_CALL read(Sequence<sal_Int8>& data, sal_Int32 bytes) override { return inner_->read(data, bytes); }
    void SAL_CALL write(const Sequence<sal_Int8>& data) override
    {
        // Relaxed order is enough because the total guards no other data. It goes up before the
        // write, so a write that throws is counted too.
        sent.fetch_add(1, std::memory_order_relaxed);
        inner_->write(data);
    }
    void SAL_CALL flush() override { inner_->flush(); }
    void SAL_CALL close() override { inner_->close(); }
    OUString SAL_CALL getDescription() override { return inner_->getDescription(); }

private:
    Reference<css::connection::XConnection> inner_;
};

}   // namespace

void setMessageCounting(bool on) { counting.store(on); }
bool messageCounting() { return counting.load(); }
quint64 messagesSent() { return sent.load(std::memory_order_relaxed); }

Reference<css::connection::XConnection> countedConnection(const Reference<css::connection::XConnection>& connection)
{
    if (!counting.load() || !connection.is())
        return connection;
    return new CountingConnection(connection);
}

}   // namespace office
