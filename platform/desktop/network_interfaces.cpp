/*
 * Walks the system's interface list afresh on each call, with nothing cached, and stops at the
 * first entry that qualifies.
 */
#include "network_interfaces.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <memory>

#include "kite/base/log.hpp"

namespace quibo {

namespace {

struct IfaddrsFree {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

bool isUsable(const ifaddrs& entry) {
    // An interface without an address can be listed with a null ifa_addr, so test it before
    // reading sa_family.
    if (entry.ifa_addr == nullptr) {
        return false;
    }
    const int family = entry.ifa_addr->sa_family;
    const bool ip = family == AF_INET || family == AF_INET6;
    // One interface has an entry per address: its AF_PACKET entry fails here, its AF_INET one can
    // still pass.
    return ip && (entry.ifa_flags & IFF_UP) != 0U && (entry.ifa_flags & IFF_LOOPBACK) == 0U;
}

}  // namespace

bool hasUsableInterface(const ifaddrs* list) {
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (isUsable(*entry)) {
            return true;
        }
    }
    return false;
}

bool hasNetworkInterfaceUp() {
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0) {
        kite::log("the network interfaces cannot be listed");
        return false;
    }
    // Frees the whole list on return, after the scan has finished reading it.
    const std::unique_ptr<ifaddrs, IfaddrsFree> list(raw);
    return hasUsableInterface(list.get());
}

}  // namespace quibo
