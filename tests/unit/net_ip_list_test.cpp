/*
 * Tests the adapter helpers. ConnectionTypeFor chooses between Wired and Wireless from the adapter
 * type, an XP flag, a media subtype flag and the description. ChooseOwnAddress picks one address
 * from the adapter list. FindOwnAddress runs against the real adapters of the test PC.
 */
#include <gtest/gtest.h>

#include <iphlpapi.h>

#include "pages/connect/ip_list.h"

namespace {

TEST(IPList, ConnectionTypes) {
    // As the cases show, only Ethernet can be Wired; on XP with the media subtype set, a
    // description holding wireless, WiFi in any case, or 802 found from the fourth character on
    // makes it Wireless, and every non-Ethernet type counts as Wireless.
    const struct {
        const char* what;
        UINT type;
        bool xp;
        bool mediaSubType;
        const wchar_t* description;
        const wchar_t* expected;
    } cases[] = {
        {"Ethernet", MIB_IF_TYPE_ETHERNET, false, false, L"Intel Gigabit", L"Wired"},
        {"Ethernet named wireless, not XP", MIB_IF_TYPE_ETHERNET, false, true, L"Wireless LAN", L"Wired"},
        {"XP, wireless description with media subtype", MIB_IF_TYPE_ETHERNET, true, true, L"Dell Wireless 1390", L"Wireless"},
        {"XP, WiFi in any case", MIB_IF_TYPE_ETHERNET, true, true, L"Acme WIFI card", L"Wireless"},
        {"XP, 802 from the fourth character", MIB_IF_TYPE_ETHERNET, true, true, L"Abc802.11g", L"Wireless"},
        {"XP, 802 at the start does not count", MIB_IF_TYPE_ETHERNET, true, true, L"802 Adapter", L"Wired"},
        {"XP, wireless description without media subtype", MIB_IF_TYPE_ETHERNET, true, false, L"Wireless", L"Wired"},
        {"802.11 adapter type", IF_TYPE_IEEE80211, false, false, L"Adapter", L"Wireless"},
        {"any other type", MIB_IF_TYPE_PPP, false, false, L"Modem", L"Wireless"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectionTypeFor(c.type, c.xp, c.mediaSubType, c.description), c.expected) << c.what;
}

TEST(IPList, OwnAddressPrefersTheFirstWiredAdapter) {
    std::vector<st_IPInfo> adapters = {{L"192.168.0.7", L"Wireless", L"{a}", L"w"},
                                       {L"10.0.0.5", L"Wired", L"{b}", L"e1"},
                                       {L"10.0.0.6", L"Wired", L"{c}", L"e2"}};
    EXPECT_EQ(ChooseOwnAddress(adapters), L"10.0.0.5");
    // With only the wireless adapter left, the first adapter is used when no wired one exists, and
    // an empty list gives an empty text.
    adapters.erase(adapters.begin() + 1, adapters.end());
    EXPECT_EQ(ChooseOwnAddress(adapters), L"192.168.0.7");
    EXPECT_EQ(ChooseOwnAddress({}), L"");
}

TEST(IPList, APcWithoutAdapterAddressesHasNoOwnAddress) {
    // The unit-test PC lives in a network namespace with nothing but loopback.
    CIPList list;
    list.chosenAddress = L"unchanged";
    // With no adapter addresses FindOwnAddress returns 1, fills no list and leaves chosenAddress
    // as it was.
    EXPECT_EQ(list.FindOwnAddress(), 1);
    EXPECT_TRUE(list.adapters.empty());
    EXPECT_EQ(list.chosenAddress, L"unchanged");
}

}  // namespace
