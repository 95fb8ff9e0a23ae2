#pragma once
// Whether the machine has a network: some interface other than loopback is up and holds an
// IP address. Hosts without a platform answer (the desktop) use it for the network state.

struct ifaddrs;

namespace quibo {

// Over a list as getifaddrs gives it (null: an empty list).
bool hasUsableInterface(const ifaddrs* list);
// Over the machine's own interfaces; false when they cannot be listed.
bool hasNetworkInterfaceUp();

}  // namespace quibo
