// The office link's side of the message count (see counter.h): wraps a new office's connection
// when counting is on.
#pragma once

#include "platform/office/uno.h"

#include <com/sun/star/connection/XConnection.hpp>

namespace office {

Reference<css::connection::XConnection> countedConnection(const Reference<css::connection::XConnection>& connection);

}   // namespace office
