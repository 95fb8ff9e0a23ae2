/*
 * Checks hasUsableInterface on interface lists built by hand, so the results do not depend on the
 * network of the machine running the tests. InterfaceList gathers entries through add and chains
 * them when head is called; a table then varies the flags, family and address of one interface
 * placed after a loopback one.
 */
#include "network_interfaces.hpp"

#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <vector>

namespace quibo {
namespace {

// A hand-made interface list in getifaddrs' shape.
class InterfaceList {
  public:
    // Adds one element to each of the three vectors, which share an index. The name is not copied,
    // so it must outlive the list, as a literal does.
    InterfaceList& add(const char* name, unsigned flags, sa_family_t family, bool address = true) {
        ifaddrs entry{};
        entry.ifa_name = const_cast<char*>(name);
        entry.ifa_flags = flags;
        entries_.push_back(entry);
        sockaddr_storage storage{};
        storage.ss_family = family;
        addresses_.push_back(storage);
        hasAddress_.push_back(address);
        return *this;
    }
    // Links the entries once they no longer move.
    const ifaddrs* head() {
        // Growing a vector can move its elements, so a chain from an earlier head() must not be
        // used after another add; calling head() again relinks everything.
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            // An interface without an address has a null ifa_addr in a real list as well, so the
            // check must test the pointer before reading the family.
            entries_[i].ifa_addr =
                hasAddress_[i] ? reinterpret_cast<sockaddr*>(&addresses_[i]) : nullptr;
            entries_[i].ifa_next = i + 1 < entries_.size() ? &entries_[i + 1] : nullptr;
        }
        return entries_.empty() ? nullptr : entries_.data();
    }

  private:
    std::vector<ifaddrs> entries_;
    std::vector<sockaddr_storage> addresses_;
    std::vector<bool> hasAddress_;
};

TEST(NetworkInterfacesTest, OnlyAnUpNonLoopbackInterfaceWithAnIpAddressCounts) {
    const struct {
        const char* what;
        unsigned flags;
        sa_family_t family;
        bool address;
        bool counts;
    } cases[] = {
        {"up, IPv4", IFF_UP, AF_INET, true, true},
        {"up, IPv6", IFF_UP | IFF_RUNNING, AF_INET6, true, true},
        {"down", 0U, AF_INET, true, false},
        {"loopback", IFF_UP | IFF_LOOPBACK, AF_INET, true, false},
        {"link layer only", IFF_UP, AF_PACKET, true, false},
        {"no address", IFF_UP, AF_INET, false, false},
    };
    for (const auto& c : cases) {
        InterfaceList list;
        // The loopback entry comes first and never counts, so a positive result requires walking
        // on to the second entry.
        list.add("lo", IFF_UP | IFF_LOOPBACK, AF_INET).add("eth0", c.flags, c.family, c.address);
        EXPECT_EQ(hasUsableInterface(list.head()), c.counts) << c.what;
    }
}

TEST(NetworkInterfacesTest, AnEmptyListHasNoNetwork) {
    // A null head is also what InterfaceList gives when nothing was added.
    EXPECT_FALSE(hasUsableInterface(nullptr));
}

}  // namespace
}  // namespace quibo
